// The JSON writer, the argument parsers and the hex reader that the pelkam-code commands share.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "tests/support/scoped_tz.h"
#include "timer/timer_code.h"
#include "tools/pelkam-code/command_line.h"
#include "tools/pelkam-code/entry_args.h"
#include "tools/pelkam-code/hex_code_input.h"
#include "tools/pelkam-code/json.h"

namespace pelkam::tools {
namespace {

// Checks the shared parts of the pelkam-code commands in the test's own process, without starting
// the program. The JSON writer and the number and time parsers are tried on single values. Command
// lines are then passed through CCommandLine, which takes the flags allowed to a command, keeps
// their values for typed access and reports a mistake as one line of text. The hex reader takes
// its text in pieces and must reach the same result however it was cut. Time tests set the zone
// themselves for as long as they run.
TEST(JsonWriterTest, NestingAndCommas) {
    CJsonWriter w;
    w.BeginObject().Int("a", -1).Key("b").BeginArray();
    w.BeginObject().EndObject().Int(2).Null().BeginArray().EndArray();
    w.EndArray().Bool("c", false).OptionalInt("d", std::nullopt).EndObject();
    EXPECT_EQ(w.Text(), R"({"a":-1,"b":[{},2,null,[]],"c":false,"d":null})");
}

TEST(JsonWriterTest, StringsAreEscapedAndAlwaysValidUtf8) {
    // Each byte that is not part of valid UTF-8 becomes one U+FFFD of its own: two for the
    // overlong NUL, three for the surrogate. In the cp932 pair only 0x83 is invalid; 0x5B is a
    // plain '[' and stays. The last input gives its length, since a literal taken alone would end
    // at the NUL.
    struct {
        std::string szIn;
        std::string szOut;
    } const kCases[] = {
        {"ﾋﾞｸﾀｰ1[A]", "\"ﾋﾞｸﾀｰ1[A]\""},
        {"a\"b\\c", R"("a\"b\\c")"},
        {"\n\r\t\x01\x1f", R"("\n\r\t\u0001\u001F")"},
        {"\x83\x5B", "\"\xEF\xBF\xBD[\""},                             // a cp932 byte pair
        {"\xC0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},                  // overlong NUL
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // a surrogate
        {"\xE3\x81", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},                  // cut short
        {"\xEF\x9E\x83", "\"\xEF\x9E\x83\""},                          // U+F783 passes
        {std::string("a\0b", 3), R"("a\u0000b")"},
    };
    for (const auto& c : kCases) EXPECT_EQ(JsonQuote(c.szIn), c.szOut) << c.szIn;
}

TEST(EntryArgsTest, DecimalNumbersOnly) {
    int n = 7;
    EXPECT_TRUE(ParseDecimal("-2147483648", &n));
    // The lowest int is written as a difference because 2147483648 does not fit an int, so its
    // negation would have a wider type.
    EXPECT_EQ(n, -2147483647 - 1);
    // Leading zeros are accepted and do not make the number octal. As n holds the lowest int by
    // now, the 7 must come from this call.
    EXPECT_TRUE(ParseDecimal("007", &n));
    EXPECT_EQ(n, 7);
    // 2147483648 is one more than the largest int. Signs other than a minus, spaces and trailing
    // letters are refused too, so the whole text has to be the number.
    for (const char* sz : {"", "-", "+1", " 1", "1 ", "12a", "2147483648", "0x10"}) {
        EXPECT_FALSE(ParseDecimal(sz, &n)) << '"' << sz << '"';
    }
}

TEST(EntryArgsTest, LocalTimeMustExistOnTheCalendar) {
    pelkam::testing::CScopedTz tz("America/New_York");
    std::time_t t = 0;
    // 23:30 is still before the clocks change that night, so the offset is five hours and the UTC
    // time is 04:30 on the next day.
    EXPECT_TRUE(ParseLocalTime("2026-03-07T23:30", &t));
    EXPECT_EQ(t, 1772944200);                   // 2026-03-08 04:30 UTC
    // Apart from the skipped hour, 2026 has no 29 February, 24:00 is not taken as a time, and the
    // T, the two-digit month and the absence of seconds are all required.
    for (const char* sz : {"2026-03-08T02:30",  // skipped by the change to summer time
                           "2026-02-29T10:00", "2026-12-23T24:00", "2026-12-23 10:30",
                           "2026-1-23T10:30", "2026-12-23T10:30:00"}) {
        EXPECT_FALSE(ParseLocalTime(sz, &t)) << sz;
    }
}

TEST(CommandLineTest, TakesTheCommandsFlagsAndGivesTheEntry) {
    const char* kArgv[] = {"send", "--port=2", "--bs",  "--channel", "",      "--day",
                           "9",    "--rows",   "0,2,5", "--weekly",  "--now", "2026-12-23T10:30"};
    CCommandLine line;
    std::string szError;
    // The count of 10 ends the line after --weekly, so --now and its value at places 10 and 11 are
    // not seen. The cast is needed because Parse takes arguments as main does; these are literals,
    // so they must not be written to.
    ASSERT_TRUE(line.Parse(10, const_cast<char**>(kArgv), WithEntryFlags({"--port", "--rows"}),
                           Positionals::kNone, &szError))
        << szError;
    EXPECT_EQ(line.Number("--port"), 2);
    EXPECT_EQ(line.Rows("--rows"), (std::vector<int>{0, 2, 5}));
    EXPECT_FALSE(line.Has("--speed"));
    EXPECT_FALSE(line.IsHelp());
    EXPECT_TRUE(HasEntryFlag(line));
    EntryArgs args = GetEntryArgs(line);
    EXPECT_TRUE(args.bBs);
    EXPECT_TRUE(args.bWeekly);
    // An empty channel is accepted as a value, although the argument after the flag holds no text.
    EXPECT_EQ(args.szChannel, "");
    EXPECT_EQ(args.nDay, 9);
    EXPECT_EQ(args.nAbCode, 0);  // the default

    EditorEntry e = ToEditorEntry(args);
    EXPECT_EQ(e.szChannel, "");
    EXPECT_EQ(e.szStartHour, "");
    TimerEntry entry;
    // Arguments that leave the hours open can still fill an editor entry with blanks, but they are
    // not enough for a timer entry.
    EXPECT_FALSE(ToTimerEntry(args, &entry, &szError));

    // --now is a flag of check and list, not of send.
    CCommandLine withNow;
    // The same array is read again with its full count of 12, which brings --now into view.
    EXPECT_FALSE(withNow.Parse(12, const_cast<char**>(kArgv), WithEntryFlags({"--port", "--rows"}),
                               Positionals::kNone, &szError));
    EXPECT_EQ(szError, "unknown argument '--now'");
}

TEST(CommandLineTest, AValueJoinedByEqualsIsTheSameValue) {
    const char* kJoined[] = {"check",
                             "--day=3",
                             "--channel=",
                             "--start-hour=-5",
                             "--now=2026-12-23T10:30",
                             "--target-day=-1",
                             "--save-to=a=b.dat"};
    CCommandLine line;
    std::string szError;
    ASSERT_TRUE(line.Parse(7, const_cast<char**>(kJoined), WithEntryFlags({"--now", "--save-to"}),
                           Positionals::kNone, &szError))
        << szError;
    // Joined values may be empty or begin with a minus sign. Here -5 is taken for --start-hour
    // because only its form is checked at this stage, while -1 is one of the values --target-day
    // allows.
    EXPECT_EQ(line.Number("--day"), 3);
    EXPECT_EQ(line.Text("--channel"), "");
    EXPECT_EQ(line.Text("--start-hour"), "-5");
    EXPECT_EQ(line.Number("--target-day"), -1);
    EXPECT_EQ(line.Text("--save-to"), "a=b.dat");  // only the first '=' joins
    // The zone is fixed before the time is asked for, since 10:30 local time is a single moment
    // only within a known zone.
    pelkam::testing::CScopedTz tz("UTC");
    EXPECT_EQ(line.Time("--now"), 1798021800);
}

TEST(CommandLineTest, EveryMistakeIsOneLineThatNamesIt) {
    // Both ways of writing a value give the same message, and a flag counts as given twice even
    // when the two ways are mixed or the first value was empty. With one file allowed, a.dat is
    // accepted and b.dat is too many. An unknown word with a dash is then called a flag, whereas a
    // command that takes no file calls it an argument.
    const struct {
        std::vector<const char*> args;
        const char* szMessage;
    } kCases[] = {
        {{"--day", "10"}, "--day: 10 is out of range (0-9)"},
        {{"--day=10"}, "--day: 10 is out of range (0-9)"},
        {{"--target-day", "0"}, "--target-day: 0 is out of range (1-31, or -1)"},
        {{"--weekly", "--weekly"}, "--weekly is given twice"},
        {{"--channel", "", "--channel=4"}, "--channel is given twice"},
        {{"--weekly=1"}, "--weekly takes no value"},
        {{"--day", "x"}, "--day: 'x' is not a decimal number"},
        {{"--day="}, "--day: '' is not a decimal number"},
        {{"--day", "+3"}, "--day: '+3' is not a decimal number"},
        {{"--start-hour", "7h"}, "--start-hour: '7h' is not a decimal number"},
        {{"--day"}, "--day needs a value"},
        {{"--rows", "1,,2"}, "--rows needs row numbers like 0,2,5"},
        {{"--rows=-1"}, "--rows needs row numbers like 0,2,5"},
        {{"--now", "2026-12-23"}, "--now: '2026-12-23' is not a local time YYYY-MM-DDTHH:MM"},
        {{"-x"}, "unknown flag '-x'"},
        {{"--bogus=1"}, "unknown flag '--bogus=1'"},
        {{"a.dat", "b.dat"}, "unexpected argument 'b.dat'"},
    };
    for (const auto& c : kCases) {
        // The first place holds the command's name, as Parse expects, so the arguments of the case
        // start at place 1.
        std::vector<const char*> argv = {"list"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        CCommandLine line;
        std::string szError;
        EXPECT_FALSE(line.Parse(static_cast<int>(argv.size()), const_cast<char**>(argv.data()),
                                WithEntryFlags({"--rows", "--now"}), Positionals::kOneFile,
                                &szError))
            << c.szMessage;
        EXPECT_EQ(szError, c.szMessage);
    }
}

TEST(CommandLineTest, HelpAnswersOnlyALineThatIsRightBesides) {
    // A request for help does not end the parsing: a mistake is reported whether it stands before
    // or after the help flag, and it wins over the request.
    const struct {
        std::vector<const char*> args;
        const char* szError;  // "" when the line is taken, as a request for help
    } kCases[] = {
        {{"--day", "3", "-h", "--channel", "4"}, ""},
        {{"--help", "--bogus"}, "unknown argument '--bogus'"},
        {{"--day", "3", "-h", "--day", "4"}, "--day is given twice"},
        {{"--bogus", "--help"}, "unknown argument '--bogus'"},
    };
    for (const auto& c : kCases) {
        std::vector<const char*> argv = {"encode"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        CCommandLine line;
        std::string szError;
        // One comparison covers both outcomes: the line must be accepted exactly when the case
        // expects no message.
        EXPECT_EQ(line.Parse(static_cast<int>(argv.size()), const_cast<char**>(argv.data()),
                             WithEntryFlags({}), Positionals::kNone, &szError),
                  *c.szError == '\0')
            << c.args[0];
        EXPECT_EQ(szError, c.szError);
        if (szError.empty()) {
            EXPECT_TRUE(line.IsHelp()) << c.args[0];
        }
    }
}

TEST(HexCodeInputTest, TheResultDoesNotDependOnHowTheTextIsCut) {
    std::uint8_t code[kTimerCodeLength];
    EncodeTimerCode(code, {.nVariant = 1,
                           .nDay = 6,
                           .nStartHour = 7,
                           .nStartMinute = 5,
                           .nEndHour = 7,
                           .nEndMinute = 30,
                           .nChannel = 15,
                           .bTriple = true,
                           .bBs = true,
                           .bWeekly = false,
                           .nWeeksAhead = 2,
                           .nAbCode = 1,
                           .nTargetDay = 26});
    std::string szHex;
    for (std::uint8_t b : code) {
        char sz[8];
        // Each byte takes four characters, two digits with CR and LF, so byte n starts at 4 × n.
        // With the final NUL that fills five of the eight places.
        std::snprintf(sz, sizeof sz, "%02x\r\n", b);
        szHex += sz;
    }
    std::string szBadByte = szHex;
    szBadByte[4 * 100] = '7';  // byte 100 becomes 0x7x
    // The texts are a full code, one with two bytes too many, one with a changed byte, the same
    // with letters that are not hex after it, and one that stops after 4 × 289 + 1 = 1157
    // characters, with a single digit left over.
    const std::string kTexts[] = {szHex, szHex + "00 11", szBadByte, szBadByte + "zz",
                                  szHex.substr(0, 4 * 289 + 1)};
    for (const std::string& szText : kTexts) {
        CHexCodeInput whole;
        whole.Feed(szText);
        DecodedTimerCode want;
        TimerCodeError wantError;
        // The text fed in one piece sets the expected result, whether that is a code or an error.
        const bool bWant = whole.Finish(&want, &wantError);
        // A piece of 1 splits every pair of digits, 3 and 7 drift against the four-character
        // lines, and 64 holds sixteen whole lines.
        for (std::size_t nPiece : {1, 2, 3, 7, 64}) {
            CHexCodeInput input;
            // The loop does all its work in its header and ends early when Feed returns false.
            // Finish must still report the same error, although the rest of the text was never
            // given. The last piece may be shorter, as substr stops at the end.
            for (std::size_t i = 0; i < szText.size() && input.Feed(szText.substr(i, nPiece));
                 i += nPiece) {
            }
            DecodedTimerCode got;
            TimerCodeError gotError;
            EXPECT_EQ(input.Finish(&got, &gotError), bWant) << nPiece;
            // The offset has to refer to the input as a whole; counted from the start of a piece,
            // it would change with the piece size.
            EXPECT_EQ(gotError.nOffset, wantError.nOffset) << nPiece;
            EXPECT_EQ(gotError.szMessage, wantError.szMessage) << nPiece;
            EXPECT_EQ(got.nTargetDay, want.nTargetDay) << nPiece;
        }
    }
}

}  // namespace
}  // namespace pelkam::tools
