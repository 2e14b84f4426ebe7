// pelkam-code encode, decode and check as scripts see them: output, error text, exit code.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/example_entries.h"
#include "tests/support/scoped_tz.h"
#include "tests/timer/pelkam_code_run.h"
#include "timer/timer_code.h"

namespace {

using pelkam::testing::RunResult;
using PelkamCodeCliTest = pelkam::testing::CPelkamCodeTest;

// The flag form of pelkam::testing::kWedCh4: day 3, 21:00 to 21:54, channel 4. The encode test
// compares the output for both, so a change to one needs the same change to the other.
const std::vector<std::string> kWedCh4 = {
    "--variant",  "0",  "--day",        "3",  "--start-hour", "21", "--start-minute", "0",
    "--end-hour", "21", "--end-minute", "54", "--channel",    "4",  "--ab-code",      "0"};

// Takes a by value and appends to that copy, so the shared flag lists stay unchanged for later
// cases.
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The arguments with the value of szFlag replaced (each flag may be given only once).
std::vector<std::string> With(std::vector<std::string> args, const std::string& szFlag,
                              const std::string& szValue) {
    // The bound i + 1 < args.size() keeps args[i + 1] inside the vector and, unlike size() - 1,
    // does not wrap round for an empty list. A flag that is not there leaves the arguments as they
    // were.
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == szFlag) args[i + 1] = szValue;
    }
    return args;
}

TEST_F(PelkamCodeCliTest, EncodePrintsTheCodeAsOneHexLine) {
    std::uint8_t code[pelkam::kTimerCodeLength];
    pelkam::EncodeTimerCode(code, pelkam::testing::kWedCh4);
    std::string szExpected;
    for (std::uint8_t b : code) {
        // Two hex digits, a space and the terminating zero fill the four characters exactly.
        char sz[4];
        std::snprintf(sz, sizeof sz, "%02X ", b);
        szExpected += sz;
    }
    // The loop leaves a space after the last byte; the command ends its line there instead.
    szExpected.back() = '\n';

    RunResult r = Run(Concat({"encode"}, kWedCh4));
    ASSERT_EQ(r.nExit, 0) << r.szErr;
    EXPECT_EQ(r.szOut, szExpected);
    // Eighteen bytes of three characters each make 54: the two lead-in bytes and the 16-byte mark
    // of frame 0. The expected text above comes from the encoder itself, so these literals tie it
    // to fixed values.
    EXPECT_EQ(r.szOut.substr(0, 54), "85 EB 25 50 25 50 25 50 25 15 25 15 25 50 25 50 25 50 ");
    EXPECT_TRUE(r.szErr.empty());
}

TEST_F(PelkamCodeCliTest, DecodeReadsStandardInputAndGivesEntry) {
    RunResult code = Run(Concat({"encode"}, kWedCh4));
    ASSERT_EQ(code.nExit, 0);
    // The text goes in just as encode printed it, so decode has to take the spaces and the final
    // newline.
    RunResult r = Run({"decode"}, code.szOut);
    ASSERT_EQ(r.nExit, 0) << r.szErr;
    // Looks for the entry object inside the output, so fields around it are free to change. The
    // target day is null because a variant 0 code does not carry one.
    EXPECT_NE(
        r.szOut.find("\"entry\":{\"variant\":0,\"day\":3,\"start_hour\":21,\"start_minute\":0,"
                     "\"end_hour\":21,\"end_minute\":54,\"channel\":4,\"bs\":false,"
                     "\"triple\":false,\"weekly\":false,\"weeks_ahead\":0,\"ab_code\":0,"
                     "\"target_day\":null}"),
        std::string::npos)
        << r.szOut;
}

TEST_F(PelkamCodeCliTest, MalformedDecodeNamesOffsetAndExits1) {
    RunResult code = Run(Concat({"encode"}, kWedCh4));
    ASSERT_EQ(code.nExit, 0);
    std::string szHex = code.szOut;
    // Each byte takes three characters, so byte 36 starts at character 108.
    szHex.replace(3 * 36, 2, "07");  // the first separator
    RunResult r = Run({"decode", szHex});
    EXPECT_EQ(r.nExit, 1);
    EXPECT_TRUE(r.szOut.empty());
    EXPECT_NE(r.szErr.find("offset 36"), std::string::npos) << r.szErr;
    // An empty text would pass this comparison too, as both sides would be npos; the search for
    // the offset before it rules that out.
    EXPECT_EQ(r.szErr.find('\n'), r.szErr.size() - 1) << "one line";

    // The offset counts bytes, not characters: 2G is byte 2 although it starts at character 6.
    RunResult notHex = Run({"decode"}, "85 EB 2G");
    EXPECT_EQ(notHex.nExit, 1);
    EXPECT_NE(notHex.szErr.find("offset 2"), std::string::npos) << notHex.szErr;
}

// Exit code 2 means the command line could not be used, while 1 in the malformed decode test means
// the code itself was bad.
TEST_F(PelkamCodeCliTest, UsageErrorsExit2) {
    const std::vector<std::vector<std::string>> kBad = {
        {"encode", "--day", "3"},                                 // times and channel missing
        Concat({"encode", "--bogus"}, kWedCh4),                   // unknown flag
        Concat({"encode"}, With(kWedCh4, "--channel", "x")),      // non-numeric
        Concat({"encode"}, With(kWedCh4, "--channel", "")),       // empty only for the editor
        Concat({"check", "--now", "2026-13-01T10:00"}, kWedCh4),  // no such month
        Concat({"check", "--row", "--start-hour"}, {}),           // value missing
        {"decode", "--hex"},
        {"frobnicate"},
    };
    for (const auto& args : kBad) {
        RunResult r = Run(args);
        // The remainder makes a one-word command line print its only word twice instead of reading
        // past the end.
        EXPECT_EQ(r.nExit, 2) << args[0] << " " << args[1 % args.size()];
        EXPECT_NE(r.szErr.find("usage: pelkam-code"), std::string::npos);
        EXPECT_TRUE(r.szOut.empty());
    }
}

TEST_F(PelkamCodeCliTest, CheckEditorAndRowAtGivenTime) {
    pelkam::testing::CScopedTz tz("UTC");  // for the child; this process reads no local time here
    const std::vector<std::string> kEntry = {"--day",          "4", "--start-hour", "21",
                                             "--start-minute", "0", "--end-hour",   "22",
                                             "--end-minute",   "0", "--channel",    "12"};
    // 23 December 2026 is a Wednesday, so day 4 falls on the 24th. Day 8 is a day pattern without
    // a date: the editor check accepts it, the row check does not.
    struct {
        std::vector<std::string> args;
        const char* szOut;
    } const kCases[] = {
        {Concat({"check", "--now", "2026-12-23T10:30"}, kEntry),
         "{\"valid\":true,\"target_month\":12,\"target_day\":24}\n"},
        {Concat({"check", "--now", "2026-12-23T10:30"}, With(kEntry, "--channel", "")),
         "{\"valid\":false,\"target_month\":12,\"target_day\":24}\n"},
        {Concat({"check", "--row", "--now", "2026-12-23T10:30"}, kEntry),
         "{\"valid\":true,\"target_day\":24}\n"},
        {Concat({"check", "--row", "--now", "2026-12-23T10:30"}, With(kEntry, "--day", "8")),
         "{\"valid\":false,\"target_day\":-1}\n"},
        {Concat({"check", "--now", "2026-12-23T10:30"}, With(kEntry, "--day", "8")),
         "{\"valid\":true,\"target_month\":-1,\"target_day\":-1}\n"},
    };
    for (const auto& c : kCases) {
        RunResult r = Run(c.args);
        // An entry that fails the check still exits with 0; scripts have to read the verdict from
        // the output.
        EXPECT_EQ(r.nExit, 0) << r.szErr;
        EXPECT_EQ(r.szOut, c.szOut);
    }
}

TEST_F(PelkamCodeCliTest, HelpPrintsUsageOfEveryCommand) {
    // Help that was asked for goes to standard output with exit code 0, whereas usage errors print
    // to standard error.
    RunResult r = Run({"--help"});
    EXPECT_EQ(r.nExit, 0);
    for (const char* sz : {"encode ENTRY", "decode [HEX]", "check [--row]", "list FILE",
                           "send [--port N]", "probe [--port N]", "--target-day N"}) {
        EXPECT_NE(r.szOut.find(sz), std::string::npos) << sz;
    }
}

}  // namespace
