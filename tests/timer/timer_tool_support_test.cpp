// The JSON writer and the argument parsers that the pelkam-code commands share.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "tests/support/scoped_tz.h"
#include "tools/pelkam-code/entry_args.h"
#include "tools/pelkam-code/json.h"

namespace pelkam::tools {
namespace {

// Pins down the text that the JSON writer and JsonQuote produce, then what the argument parsers
// accept and refuse. The writer tests compare whole strings, so a misplaced comma or escape shows
// at once. The parser tests go from single values up to TakeEntryFlag, which fills an EntryArgs;
// ToEditorEntry passes its blank channel and missing hour on as empty text, while ToTimerEntry
// refuses the same arguments.
TEST(JsonWriterTest, NestingAndCommas) {
    CJsonWriter w;
    w.BeginObject().Int("a", -1).Key("b").BeginArray();
    w.BeginObject().EndObject().Int(2).Null().BeginArray().EndArray();
    w.EndArray().Bool("c", false).OptionalInt("d", std::nullopt).EndObject();
    EXPECT_EQ(w.Text(), R"({"a":-1,"b":[{},2,null,[]],"c":false,"d":null})");
}

TEST(JsonWriterTest, StringsAreEscapedAndAlwaysValidUtf8) {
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
    // A byte that fits no valid sequence becomes its own U+FFFD (EF BF BD): in 83 5B the 83 is
    // replaced and 5B stays as '[', while the cut-short E3 81 gives two of them, not one.
    for (const auto& c : kCases) EXPECT_EQ(JsonQuote(c.szIn), c.szOut) << c.szIn;
}

TEST(EntryArgsTest, DecimalNumbersOnly) {
    int n = 7;
    EXPECT_TRUE(ParseDecimal("-2147483648", &n));
    // Written as a difference because 2147483648 does not fit an int, so negating that literal
    // would give a wider type.
    EXPECT_EQ(n, -2147483647 - 1);
    EXPECT_TRUE(ParseDecimal("007", &n));
    EXPECT_EQ(n, 7);
    for (const char* sz : {"", "-", "+1", " 1", "1 ", "12a", "2147483648", "0x10"}) {
        EXPECT_FALSE(ParseDecimal(sz, &n)) << '"' << sz << '"';
    }
}

TEST(EntryArgsTest, LocalTimeMustExistOnTheCalendar) {
    pelkam::testing::CScopedTz tz("America/New_York");
    std::time_t t = 0;
    EXPECT_TRUE(ParseLocalTime("2026-03-07T23:30", &t));
    EXPECT_EQ(t, 1772944200);                   // 2026-03-08 04:30 UTC
    // Out-of-range fields must be refused, not carried over as mktime would do, which turns 29
    // February 2026 into 1 March.
    for (const char* sz : {"2026-03-08T02:30",  // skipped by the change to summer time
                           "2026-02-29T10:00", "2026-12-23T24:00", "2026-12-23 10:30",
                           "2026-1-23T10:30", "2026-12-23T10:30:00"}) {
        EXPECT_FALSE(ParseLocalTime(sz, &t)) << sz;
    }
}

TEST(EntryArgsTest, TakesEntryFlagsAndLeavesOthers) {
    const char* kArgv[] = {"send", "--port", "2",  "--bs",     "--channel",
                           "",     "--day",  "-1", "--ab-code"};
    char** argv = const_cast<char**>(kArgv);
    int argc = 9;
    EntryArgs args;
    std::string szError;
    int i = 1;
    EXPECT_EQ(TakeEntryFlag(argc, argv, &i, &args, &szError), 0);  // the command's own flag
    EXPECT_EQ(i, 1);
    // From --bs at index 3 the three calls move i to 4, 6 and 8, past each flag and its value; the
    // fourth finds --ab-code last, with no value to take.
    i = 3;
    EXPECT_EQ(TakeEntryFlag(argc, argv, &i, &args, &szError), 1);
    EXPECT_EQ(TakeEntryFlag(argc, argv, &i, &args, &szError), 1);
    EXPECT_EQ(TakeEntryFlag(argc, argv, &i, &args, &szError), 1);
    EXPECT_EQ(i, 8);
    EXPECT_EQ(TakeEntryFlag(argc, argv, &i, &args, &szError), -1);
    EXPECT_NE(szError.find("--ab-code"), std::string::npos);
    EXPECT_TRUE(args.bBs);
    EXPECT_EQ(args.szChannel, "");
    EXPECT_EQ(args.nDay, -1);

    EditorEntry e = ToEditorEntry(args);
    EXPECT_EQ(e.szChannel, "");
    EXPECT_EQ(e.szStartHour, "");
    TimerEntry entry;
    EXPECT_FALSE(ToTimerEntry(args, &entry, &szError));
}

}  // namespace
}  // namespace pelkam::tools
