// What every pelkam-code command promises scripts: values within their ranges, each flag once,
// an output that cannot be written told, and standard input read no further than a code needs.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "tests/support/ports_away.h"
#include "tests/tools/pelkam_code_run.h"

namespace {

using pelkam::testing::CChildProcess;
using pelkam::testing::ChildExit;
using pelkam::testing::ChildStream;
using pelkam::testing::Concat;
using pelkam::testing::RunResult;
using CliContractTest = pelkam::testing::CPelkamCodeTest;

// A whole ENTRY that the cases put behind the command and the flag under test by means of Concat.
// It leaves out --variant, --ab-code, --weeks-ahead and --target-day so that a case can add one
// without giving it twice. A case that adds a flag already here, such as --day 4, is thereby a
// case of the flag given twice.
const std::vector<std::string> kEntry = {"--day",          "3",  "--start-hour", "21",
                                         "--start-minute", "0",  "--end-hour",   "21",
                                         "--end-minute",   "54", "--channel",    "4"};

// Counts newline characters, so text after the last newline is not counted: "a\nb" gives 1.
int Lines(const std::string& sz) {
    return static_cast<int>(std::count(sz.begin(), sz.end(), '\n'));
}

// One row, numbered 0, so that cases with --list or --rows 0 name something real and the repeated
// flag is all that is left to refuse.
constexpr char kListFile[] = "[Pelkam List]\r\nTimer0=月[毎],21:00,22:54,12,標準,ﾋﾞｸﾀｰ1[A],\r\n";

TEST_F(CliContractTest, ValueOutOfRangeOrFlagGivenTwiceIsAUsageErrorAndExit2) {
    WriteFile("Pelkam.Dat", kListFile);
    // The refused values lie one step outside what the next test accepts: 2 and -1 for --variant,
    // where 0 and 1 are taken. --target-day has a gap, as -1 is taken but 0 and -2 are not. Some
    // cases also lack most of ENTRY, such as check --row --variant 7; the bad value must be
    // reported there, not the missing flags. A flag repeated with the same value is refused like
    // one with two different values.
    const struct {
        std::vector<std::string> args;
        // For the positional argument this is the word FILE, as that is how the error line names
        // it.
        const char* szFlag;  // named in the line
    } kCases[] = {
        {Concat({"encode", "--variant", "2"}, kEntry), "--variant"},
        {Concat({"encode", "--variant", "-1"}, kEntry), "--variant"},
        {Concat({"encode", "--ab-code", "5"}, kEntry), "--ab-code"},
        {Concat({"encode", "--ab-code", "-1"}, kEntry), "--ab-code"},
        {Concat({"encode", "--weeks-ahead", "4"}, kEntry), "--weeks-ahead"},
        {Concat({"encode", "--weeks-ahead", "-1"}, kEntry), "--weeks-ahead"},
        {Concat({"encode", "--target-day", "32"}, kEntry), "--target-day"},
        {Concat({"encode", "--target-day", "0"}, kEntry), "--target-day"},
        {Concat({"encode", "--target-day", "-2"}, kEntry), "--target-day"},
        {{"encode", "--day", "10", "--start-hour", "21"}, "--day"},
        {{"check", "--day", "-1"}, "--day"},
        {{"check", "--row", "--variant", "7"}, "--variant"},
        {Concat({"send", "--speed", "7"}, kEntry), "--speed"},
        {Concat({"send", "--speed", "-1"}, kEntry), "--speed"},
        {Concat({"send", "--day", "12"}, kEntry), "--day"},
        {{"probe", "--port", "0"}, "--port"},
        {Concat({"encode", "--day", "4"}, kEntry), "--day"},
        {Concat({"encode", "--channel", "5"}, kEntry), "--channel"},
        {Concat({"encode", "--bs", "--bs"}, kEntry), "--bs"},
        {Concat({"check", "--row", "--row"}, kEntry), "--row"},
        {Concat({"check", "--now", "2026-12-23T10:30", "--now", "2026-12-24T10:30"}, kEntry),
         "--now"},
        {{"list", "Pelkam.Dat", "--save-to", "a.dat", "--save-to", "b.dat"}, "--save-to"},
        {{"list", "Pelkam.Dat", "--now", "2026-12-23T10:30", "--now", "2026-12-23T10:30"}, "--now"},
        {Concat({"send", "--port", "1", "--port", "2"}, kEntry), "--port"},
        {Concat({"send", "--speed", "0", "--speed", "0"}, kEntry), "--speed"},
        {{"send", "--list", "Pelkam.Dat", "--list", "Pelkam.Dat"}, "--list"},
        {{"send", "--list", "Pelkam.Dat", "--rows", "0", "--rows", "0"}, "--rows"},
        {{"probe", "--port", "1", "--port", "1"}, "--port"},
        // An empty name names no file, also beside --help.
        {{"list", "Pelkam.Dat", "--save-to", ""}, "--save-to"},
        {{"list", "Pelkam.Dat", "--save-to="}, "--save-to"},
        {{"encode", "--list", ""}, "--list"},
        {{"send", "--list="}, "--list"},
        {{"list", ""}, "FILE"},
        {{"plan", "", "--help"}, "FILE"},
        {{"encode", "--help", "--list", ""}, "--list"},
    };
    for (const auto& c : kCases) {
        const RunResult r = Run(c.args);
        const std::string szCase = c.args[0] + " " + c.szFlag;
        EXPECT_EQ(r.nExit, 2) << szCase;
        // The line that names the flag, and the one that says where the help is.
        EXPECT_EQ(Lines(r.szErr), 2) << szCase << ": " << r.szErr;
        // rfind with position 0 can match only at the start, so this is a prefix test: the text
        // must begin with, say, "pelkam-code encode: --variant".
        EXPECT_EQ(r.szErr.rfind("pelkam-code " + c.args[0] + ": " + c.szFlag, 0), 0)
            << szCase << ": " << r.szErr;
        // The two newlines in this pattern are the two counted above, which makes the hint the
        // second line and leaves one line for the error.
        EXPECT_NE(r.szErr.find("\nTry 'pelkam-code --help'.\n"), std::string::npos) << r.szErr;
        EXPECT_EQ(r.szOut, "") << szCase;
    }
    // a.dat is the first of the two names in the --save-to case. Its absence shows that the first
    // value was not acted on before the second was refused.
    EXPECT_FALSE(std::filesystem::exists(m_dir / "a.dat"));
}

// The accepting side of the table above: a limit moved inwards by one fails here, one moved
// outwards fails there.
TEST_F(CliContractTest, ValuesAtTheEndsOfTheirRangesAndFreeTimesAreTaken) {
    // Exit 0 in the last case does not mean that the entry is valid. The verdict of check is in
    // its output, so hour 99 and minute -5 must get past the reading of the arguments, as must a
    // channel of 2147483647, the largest 32-bit signed value.
    const std::vector<std::vector<std::string>> kCases = {
        Concat({"encode", "--variant", "1", "--ab-code", "1", "--weeks-ahead", "3"}, kEntry),
        Concat({"encode", "--variant", "0", "--ab-code", "0", "--weeks-ahead", "0"}, kEntry),
        Concat({"encode", "--target-day", "31"}, kEntry),
        Concat({"encode", "--target-day", "1"}, kEntry),
        Concat({"encode", "--target-day", "-1"}, kEntry),
        {"check", "--day", "9"},
        {"check", "--day", "0"},
        // Times and channels are judged by the check, not refused.
        {"check", "--row", "--day", "3", "--start-hour", "99", "--start-minute", "-5", "--end-hour",
         "25", "--end-minute", "60", "--channel", "2147483647"},
    };
    for (const auto& args : kCases) {
        const RunResult r = Run(args);
        EXPECT_EQ(r.nExit, 0) << args[0] << " " << args[1] << ": " << r.szErr;
    }
    // Taken, then the port (nowhere) cannot be opened.
    for (const char* szSpeed : {"0", "2"}) {
        // Exit 1 tells the two kinds of failure apart. A refused speed would give 2 before any
        // port is tried, while the message about COM1 proves that the arguments were accepted and
        // the opening was reached.
        const RunResult r = Run(Concat({"send", "--speed", szSpeed, "--port", "1"}, kEntry));
        EXPECT_EQ(r.nExit, 1) << szSpeed;
        EXPECT_NE(r.szErr.find("cannot open COM1:"), std::string::npos) << r.szErr;
    }
}

// Every write to /dev/full fails with ENOSPC, which gives the fixed reason in the expected text.
// Small outputs are in the table as well as large ones, because their failure may show only when
// the buffer is flushed at the end.
TEST_F(CliContractTest, OutputThatCannotBeWrittenIsOneLineAndExit1) {
    // Enough rows that list fills the output buffer many times over.
    std::string szList = "[Pelkam List]\r\n";
    for (int i = 0; i < 2000; ++i) {
        szList += "Timer" + std::to_string(i) + "=月[毎],21:00,22:54,12,標準,ﾋﾞｸﾀｰ1[A],\r\n";
    }
    WriteFile("Pelkam.Dat", szList);
    // Made with a working output first, so that decode below gets a valid code and has only the
    // writing left to fail.
    RunResult code = Run(Concat({"encode"}, kEntry));
    ASSERT_EQ(code.nExit, 0);
    const struct {
        std::vector<std::string> args;
        std::string szStdin;
    } kCases[] = {
        {{"list", "Pelkam.Dat", "--save-to", "out.dat"}, ""},
        {{"plan", "Pelkam.Dat", "--format", "ics"}, ""},
        {Concat({"encode"}, kEntry), ""},
        {{"decode"}, code.szOut},
        {Concat({"check", "--row"}, kEntry), ""},
        {{"check", "--help"}, ""},
        {{"--help"}, ""},
    };
    for (const auto& c : kCases) {
        const RunResult r = Run(c.args, c.szStdin, "/dev/full");
        // With --help in first place there is no command to name, so the line starts "pelkam-code:
        // " and not "pelkam-code list: ".
        const std::string szName = c.args[0] == "--help" ? "" : " " + c.args[0];
        EXPECT_EQ(r.nExit, 1) << c.args[0];
        // Equality over the whole text also rules out a second line, such as a usage hint.
        EXPECT_EQ(r.szErr,
                  "pelkam-code" + szName + ": cannot write output: No space left on device\n");
    }
    // list gave up at the first failed write: nothing was saved.
    EXPECT_FALSE(std::filesystem::exists(m_dir / "out.dat"));

    // Probe stands apart from the table because its error text is only searched: other text around
    // the message and any reason after the colon are accepted.
    const RunResult probe = Run({"probe"}, "", "/dev/full");
    EXPECT_EQ(probe.nExit, 1);
    EXPECT_NE(probe.szErr.find("pelkam-code probe: cannot write output: "), std::string::npos)
        << probe.szErr;
}

// Writes szPattern into fd over and over, as a child does: 0 when the reader went away (the pipe
// broke) before 4 MiB were written, 1 when 64 MiB were written and it gave up.
int WriteEndlessly(int fd, const std::string& szPattern) {
    ::signal(SIGPIPE, SIG_IGN);
    // Whole copies only, so the pattern runs on unbroken from one block to the next: the six bytes
    // of "85 EB " are repeated 10923 times, giving 65538 bytes. szPattern must not be empty, or
    // this loop would never end.
    std::string szBlock;
    while (szBlock.size() < 65536) szBlock += szPattern;
    // Counts what the pipe accepted, not what the reader consumed. Bytes left in the pipe's buffer
    // are included, which is why the limit for success is as generous as 4 MiB.
    long long nWritten = 0;
    // The cap ends the child even if the reader takes everything, so a reader that never stops
    // shows up as exit code 1 and not as a hang.
    while (nWritten < (64LL << 20)) {
        const ssize_t n = ::write(fd, szBlock.data(), szBlock.size());
        // With SIGPIPE ignored, a broken pipe arrives here as -1. Under the default action the
        // signal would kill the child before it could return its verdict.
        if (n < 0) return nWritten < (4LL << 20) ? 0 : 1;
        nWritten += n;
    }
    return 1;
}

// The writer runs as a separate process beside decode, and its exit code tells how far decode
// read. The error text alone could not show that, since decode might report the right offset after
// reading far too much.
TEST_F(CliContractTest, DecodeStopsReadingAnEndlessStream) {
    RunResult code = Run(Concat({"encode"}, kEntry));
    ASSERT_EQ(code.nExit, 0);
    const struct {
        std::string szHead;     // written once
        std::string szPattern;  // then written for ever
        // Offsets count code bytes, not characters. The NUL fails at once; "85 EB " passes the two
        // lead-in bytes and fails on the next 85, at offset 2. Blanks never make a byte, so only
        // the bound of 65536 stops them. After a full code of 290 bytes, numbered 0 to 289, the
        // first surplus byte is at 290.
        const char* szError;
    } kCases[] = {
        {"", std::string(1, '\0'), "malformed timer code at offset 0: character 0x00"},
        {"", "85 EB ", "malformed timer code at offset 2: frame 0 mark: byte 0x85"},
        {"", " \n", "at offset 0: the input goes on past 65536 bytes"},
        {code.szOut, "00 ", "at offset 290: "},
    };
    for (const auto& c : kCases) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        // The head fits the pipe's buffer, so this write does not wait for the reader.
        ASSERT_EQ(::write(fds[1], c.szHead.data(), c.szHead.size()),
                  static_cast<ssize_t>(c.szHead.size()));
        CChildProcess writer;
        // The fork copies both ends of the pipe. The child must close its read end, or it would
        // itself keep the pipe from breaking, and its writes would block once the buffer is full.
        ASSERT_TRUE(writer.Fork(
            [&] {
                ::close(fds[0]);
                return WriteEndlessly(fds[1], c.szPattern);
            },
            {.out = ChildStream::kInherit, .err = ChildStream::kInherit}));
        ::close(fds[1]);
        // This process must have closed its own write end by now and must close its read end
        // before it waits for the writer. A read end still open here would keep the pipe whole
        // after decode has exited, and the wait would run into its limit.
        const RunResult r = RunFrom(fds[0], {"decode"});
        ::close(fds[0]);
        const ChildExit end = writer.Wait(std::chrono::seconds(60));
        ASSERT_TRUE(end.bEnded) << c.szError << ": the writer did not end";
        // This is the return value of WriteEndlessly: 0 only if the pipe broke before 4 MiB had
        // gone in.
        EXPECT_EQ(end.nExit, 0) << c.szError << ": decode read far past what a code needs";
        EXPECT_EQ(r.nExit, 1) << c.szError;
        // Bad data is no usage error, so no hint about --help follows the line.
        EXPECT_EQ(Lines(r.szErr), 1) << r.szErr;
        EXPECT_NE(r.szErr.find(c.szError), std::string::npos) << r.szErr;
        EXPECT_EQ(r.szOut, "");
    }
}

TEST_F(CliContractTest, DecodeTakesEveryFormOfHexAlike) {
    RunResult code = Run(Concat({"encode"}, kEntry));
    ASSERT_EQ(code.nExit, 0);
    // Drops the newline that ends the output, so that the text can also serve as a single
    // argument.
    const std::string szHex = code.szOut.substr(0, code.szOut.size() - 1);
    std::vector<std::string> pairs;
    // Each pair and its blank take three characters, so pairs start at 0, 3, 6 and so on. The last
    // has no blank after it, which substr(i, 2) does not mind.
    for (std::size_t i = 0; i < szHex.size(); i += 3) pairs.push_back(szHex.substr(i, 2));
    std::string szDense, szLower, szWide, szLines;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        szDense += pairs[i];
        for (char ch : pairs[i]) szLower += static_cast<char>(std::tolower(ch));
        // Each pair takes 33 characters here, so the 290 pairs make 9570 bytes.
        szWide += "\t" + pairs[i] + std::string(30, ' ');  // well past one read of the input
        // Breaks the line after pairs 15, 31 and so on. As 290 is 18 times 16 plus 2, the text
        // ends in a short line with a blank and no newline.
        szLines += pairs[i] + (i % 16 == 15 ? "\r\n" : " ");
    }
    // Blanks up to the last byte decode reads.
    const std::string szPadded = code.szOut + std::string(65536 - code.szOut.size(), ' ');
    // The reference for all the forms: they are compared with this output, so the test does not
    // depend on what decode prints.
    const RunResult want = Run({"decode"}, code.szOut);
    ASSERT_EQ(want.nExit, 0) << want.szErr;
    const struct {
        std::vector<std::string> args;
        std::string szStdin;
    } kCases[] = {
        {{"decode", szHex}, ""}, {Concat({"decode"}, pairs), ""}, {{"decode"}, szHex},
        {{"decode"}, szDense},   {{"decode"}, szLower + "\n"},    {{"decode"}, szWide},
        {{"decode"}, szLines},   {{"decode"}, szPadded},
    };
    for (const auto& c : kCases) {
        const RunResult r = Run(c.args, c.szStdin);
        EXPECT_EQ(r.nExit, 0) << c.szStdin << ": " << r.szErr;
        EXPECT_EQ(r.szOut, want.szOut) << c.szStdin;
    }
}

// When several things are wrong, the lowest code offset decides, even if the later fault could be
// seen while the text is still being turned into bytes.
TEST_F(CliContractTest, DecodeNamesTheEarliestBadOffset) {
    RunResult code = Run(Concat({"encode"}, kEntry));
    ASSERT_EQ(code.nExit, 0);
    // One byte more than decode reads.
    auto pastBound = [](const std::string& sz) { return sz + std::string(65537 - sz.size(), ' '); };
    // In "85 00 ZZ" the wrong lead-in byte at offset 1 comes before the bad digits at offset 2.
    // Where two faults share an offset, as with a surplus byte and input past the bound at 290,
    // one line tells both.
    const struct {
        std::string szStdin;
        const char* szError;
    } kCases[] = {
        {"85 00 ZZ", "at offset 1: lead-in: byte 0x00 where 0xEB belongs"},
        {"85 00 8", "at offset 1: lead-in: byte 0x00 where 0xEB belongs"},
        {"85 EB 2", "at offset 2: the text ends in the middle of a byte"},
        {"85 EB ZZ", "at offset 2: character 0x5A is not a hexadecimal digit"},
        {"85 EB", "at offset 2: the code ends after 2 bytes; a timer code has 290"},
        {pastBound(code.szOut), "at offset 290: the input goes on past 65536 bytes"},
        {pastBound(code.szOut + "00"),
         "at offset 290: 1 surplus byte(s) follow the closing bytes; the input goes on past "
         "65536 bytes"},
    };
    for (const auto& c : kCases) {
        const RunResult r = Run({"decode"}, c.szStdin);
        EXPECT_EQ(r.nExit, 1) << c.szError;
        EXPECT_EQ(r.szErr,
                  std::string("pelkam-code decode: malformed timer code ") + c.szError + "\n");
    }
}

}  // namespace
