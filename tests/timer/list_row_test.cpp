// Row texts: building them, reading them back for sending and for the editor.
#include "timer/list_row.h"

#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "tests/support/scoped_tz.h"

namespace pelkam {
namespace {

// Wednesday 2026-12-16 10:30 in UTC, so the row check's target days are fixed.
class ListRowTest : public ::testing::Test {
  protected:
    // The zone is set before any test reads the clock, because weekday and target day come from
    // local time. 1797417000 is 10:30 in UTC but 19:30 in Tokyo.
    void SetUp() override {
        m_tz.emplace("UTC");
        m_clock.SetNow(1797417000);
        SetClock(&m_clock);
    }
    // SetClock holds a pointer to a member of this fixture, so it has to be taken back before the
    // fixture goes.
    void TearDown() override {
        SetClock(nullptr);
        m_tz.reset();
    }
    CFakeClock m_clock;
    // Optional, so that the zone is set in SetUp and dropped in TearDown instead of lasting from
    // construction to destruction.
    std::optional<pelkam::testing::CScopedTz> m_tz;
};

// Guards what the target days in kRowCases rest on. If this fails, look here before looking at the
// row check. In tm_wday Sunday is 0, so 3 is Wednesday.
TEST_F(ListRowTest, ClockIsWednesdayMorning) {
    std::tm tm = LocalTime(GetClock().Now());
    ASSERT_EQ(tm.tm_wday, 3);
    ASSERT_EQ(tm.tm_mday, 16);
    ASSERT_EQ(tm.tm_hour, 10);
}

struct RowCase {
    TimerEntry entry;
    ListCells cells;  // comment "c"
    // 1 when the row check passes, 0 when the row must not be sent.
    int nValid;
    // Day of the month on which the recording starts, -1 for a day pattern. It is also set for a
    // row refused for another reason: the BS4 row gets 20, the next Sunday.
    int nTargetDay;
};

// Target days count from Wednesday the 16th. Monday is the 21st, and one week ahead the 28th.
// Saturday is the 19th, and three weeks more give 9 January. The Wednesday row starts at 10:30,
// the very minute of the clock, which counts as over: its first day is the 23rd, and two weeks
// more give 6 January. An end at 24:00 is valid, and so is one before the start, as in 23:30 to
// 0:15.
const RowCase kRowCases[] = {
    {TimerEntry{.nVariant = 0,
                .nDay = 1,
                .nStartHour = 21,
                .nStartMinute = 0,
                .nEndHour = 22,
                .nEndMinute = 54,
                .nChannel = 12,
                .bWeekly = true,
                .nAbCode = 0},
     {"月[毎]", "21:00", "22:54", "12", "標準", "ﾋﾞｸﾀｰ1[A]", "c"},
     1,
     21},
    {TimerEntry{.nVariant = 1,
                .nDay = 1,
                .nStartHour = 7,
                .nStartMinute = 5,
                .nEndHour = 24,
                .nEndMinute = 0,
                .nChannel = 5,
                .bTriple = true,
                .bBs = true,
                .bWeekly = true,
                .nWeeksAhead = 1,
                .nAbCode = 1},
     {"月[毎][一週間後]", "7:05", "24:00", "BS5", "３倍", "ﾋﾞｸﾀｰ2[B]", "c"},
     1,
     28},
    {TimerEntry{.nVariant = 1,
                .nDay = 6,
                .nStartHour = 23,
                .nStartMinute = 30,
                .nEndHour = 0,
                .nEndMinute = 15,
                .nChannel = 15,
                .bBs = true,
                .nWeeksAhead = 3,
                .nAbCode = 0},
     {"土[三週間後]", "23:30", "0:15", "BS15", "標準", "ﾋﾞｸﾀｰ2[A]", "c"},
     1,
     9},
    {TimerEntry{.nVariant = 1,
                .nDay = 3,
                .nStartHour = 10,
                .nStartMinute = 30,
                .nEndHour = 11,
                .nEndMinute = 0,
                .nChannel = 99,
                .nWeeksAhead = 2,
                .nAbCode = 1},
     {"水[二週間後]", "10:30", "11:00", "99", "標準", "ﾋﾞｸﾀｰ2[B]", "c"},
     1,
     6},
    // Day patterns read back as patterns (not as Sunday or Monday) and are never sent.
    {TimerEntry{.nVariant = 0,
                .nDay = 7,
                .nStartHour = 0,
                .nStartMinute = 0,
                .nEndHour = 1,
                .nEndMinute = 0,
                .nChannel = 1,
                .nAbCode = 0},
     {"日－土", "0:00", "1:00", "1", "標準", "ﾋﾞｸﾀｰ1[A]", "c"},
     0,
     -1},
    {TimerEntry{.nVariant = 0,
                .nDay = 8,
                .nStartHour = 0,
                .nStartMinute = 0,
                .nEndHour = 1,
                .nEndMinute = 0,
                .nChannel = 1,
                .nAbCode = 1},
     {"月－土", "0:00", "1:00", "1", "標準", "ﾋﾞｸﾀｰ1[B]", "c"},
     0,
     -1},
    {TimerEntry{.nVariant = 0,
                .nDay = 9,
                .nStartHour = 0,
                .nStartMinute = 0,
                .nEndHour = 1,
                .nEndMinute = 0,
                .nChannel = 1,
                .bTriple = true,
                .bWeekly = true,
                .nAbCode = 0},
     {"月－金[毎]", "0:00", "1:00", "1", "３倍", "ﾋﾞｸﾀｰ1[A]", "c"},
     0,
     -1},
    // BS 4 is no BS channel: written as any row, refused by the check.
    {TimerEntry{.nVariant = 0,
                .nDay = 0,
                .nStartHour = 8,
                .nStartMinute = 0,
                .nEndHour = 9,
                .nEndMinute = 0,
                .nChannel = 4,
                .bBs = true,
                .nAbCode = 0},
     {"日", "8:00", "9:00", "BS4", "標準", "ﾋﾞｸﾀｰ1[A]", "c"},
     0,
     20},
};

TEST_F(ListRowTest, FormatsAndReadsBackEveryField) {
    for (const RowCase& c : kRowCases) {
        // The two flags come from nAbCode, so exactly one mark is written and the code can be read
        // back from it.
        ListCells cells = FormatListRow(c.entry, c.entry.nAbCode == 0, c.entry.nAbCode == 1, "c");
        EXPECT_EQ(cells, c.cells) << c.cells[0];
        ListRowValues v = ParseListRow(cells);
        const TimerEntry& e = v.entry;
        EXPECT_FALSE(v.bSeparator);
        EXPECT_EQ(e.nVariant, c.entry.nVariant) << c.cells[0];
        EXPECT_EQ(e.nDay, c.entry.nDay) << c.cells[0];
        EXPECT_EQ(e.nStartHour, c.entry.nStartHour) << c.cells[0];
        EXPECT_EQ(e.nStartMinute, c.entry.nStartMinute) << c.cells[0];
        EXPECT_EQ(e.nEndHour, c.entry.nEndHour) << c.cells[0];
        EXPECT_EQ(e.nEndMinute, c.entry.nEndMinute) << c.cells[0];
        EXPECT_EQ(e.nChannel, c.entry.nChannel) << c.cells[0];
        EXPECT_EQ(e.bTriple, c.entry.bTriple) << c.cells[0];
        EXPECT_EQ(e.bBs, c.entry.bBs) << c.cells[0];
        EXPECT_EQ(e.bWeekly, c.entry.bWeekly) << c.cells[0];
        EXPECT_EQ(e.nWeeksAhead, c.entry.nWeeksAhead) << c.cells[0];
        EXPECT_EQ(e.nAbCode, c.entry.nAbCode) << c.cells[0];
        // Unlike the fields above, the validity and the target day are not in the cells: the
        // parser works them out, the day with the help of the clock.
        EXPECT_EQ(v.nValid, c.nValid) << c.cells[0];
        EXPECT_EQ(e.nTargetDay, c.nTargetDay) << c.cells[0];
    }
}

TEST_F(ListRowTest, FormatWritesBothCheckedCodesAndNoDayTextForNoDay) {
    TimerEntry e{.nVariant = 0,
                 .nDay = DayCode::kNone,
                 .nStartHour = 1,
                 .nStartMinute = 2,
                 .nEndHour = 3,
                 .nEndMinute = 4,
                 .nChannel = 5,
                 .nAbCode = 0};
    // The marks follow the two flags and not e.nAbCode, which is 0 throughout: with both flags
    // off, the last line of this test gets no mark at all. The comma in the comment stays, as a
    // cell is not yet a line of the file.
    ListCells cells = FormatListRow(e, true, true, "x,y");
    EXPECT_EQ(cells[0], "");
    EXPECT_EQ(cells[5], "ﾋﾞｸﾀｰ1[A][B]");
    EXPECT_EQ(cells[6], "x,y");
    EXPECT_EQ(FormatListRow(e, false, false, "")[5], "ﾋﾞｸﾀｰ1");
}

struct ParseCase {
    ListCells cells;
    // The values in the order the table gives them. nValid also depends on things not listed here:
    // the row with an empty end cell has a good day, hour and channel and still gets 0.
    int nDay, nStartHour, nChannel, nAbCode, nVariant, nValid;
};

TEST_F(ListRowTest, ReadsOddRowsByTheCellTests) {
    const ParseCase cases[] = {
        // No day text, no ":" in a time: out-of-range presets, so the row is never sent.
        {{"[毎]", "21:00", "22:00", "1", "", "ﾋﾞｸﾀｰ1[A]", ""}, -1, 21, 1, 0, 0, 0},
        {{"月", "2100", "22:00", "1", "", "ﾋﾞｸﾀｰ1[A]", ""}, 1, kNoTimeValue, 1, 0, 0, 0},
        {{"月", "21:00", "", "1", "", "ﾋﾞｸﾀｰ1[A]", ""}, 1, 21, 1, 0, 0, 0},
        // "ゼ" ends in the byte of "[" in cp932: no A mark here, so B.
        {{"月", "21:00", "22:00", "1", "", "ﾋﾞｸﾀｰ1ゼA]", ""}, 1, 21, 1, 1, 0, 1},
        {{"月", "21:00", "22:00", "1", "", "ﾋﾞｸﾀｰ2[A][B]", ""}, 1, 21, 1, 0, 1, 1},
        {{"月", "21:00", "22:00", "1", "", "", ""}, 1, 21, 1, 1, 1, 1},
        // The channel after the first two characters of a BS cell; a negative time fails.
        {{"火", " 9:5", "10:x", "xBS7", "", "ﾋﾞｸﾀｰ1[A]", ""}, 2, 9, 0, 0, 0, 0},
        {{"金曜", "-1:30", "2:00", "150", "", "ﾋﾞｸﾀｰ1[A]", ""}, 5, -1, 150, 0, 0, 0},
        {{"日－金", "1:00", "2:00", "12", "", "ﾋﾞｸﾀｰ1[A]", ""}, 0, 1, 12, 0, 0, 1},
    };
    // A few results worth knowing. An empty recorder cell reads as variant 1 with code B, since
    // neither mark is found, and the row is valid. "xBS7" counts as BS, so two characters are
    // skipped and "S7" gives channel 0. "日－金" is none of the known patterns and reads as plain
    // Sunday, which is valid, so such a row would be sent.
    for (const ParseCase& c : cases) {
        ListRowValues v = ParseListRow(c.cells);
        SCOPED_TRACE(c.cells[0] + " " + c.cells[1] + " " + c.cells[5]);
        EXPECT_EQ(v.entry.nDay, c.nDay);
        EXPECT_EQ(v.entry.nStartHour, c.nStartHour);
        EXPECT_EQ(v.entry.nChannel, c.nChannel);
        EXPECT_EQ(v.entry.nAbCode, c.nAbCode);
        EXPECT_EQ(v.entry.nVariant, c.nVariant);
        EXPECT_EQ(v.nValid, c.nValid);
    }
}

TEST_F(ListRowTest, SeparatorRowIsNeverValid) {
    CMemoryListModel list;
    list.InsertRow(0);
    // Apart from the "-" every cell is good, so the refusal can come from the separator alone.
    list.SetRow(0, {"-", "21:00", "22:00", "1", "標準", "ﾋﾞｸﾀｰ1[A]", ""});
    ListRowValues v = ParseListRow(list, 0);
    EXPECT_TRUE(v.bSeparator);
    EXPECT_EQ(v.nValid, 0);
    // The day cell has to be exactly "-"; text that merely starts with it makes an ordinary row.
    EXPECT_FALSE(ParseListRow({"-x", "21:00", "22:00", "1", "", "", ""}).bSeparator);
}

// What the list's "送信" does with a row: the plan and pelkam-code give the same reasons.
TEST_F(ListRowTest, TheBatchSendsOnlyRowsThatPassTheRowCheckAndSaysWhyNot) {
    const struct {
        ListCells cells;
        // The reason expected, kNone for a row that is sent. kPattern is given only when the
        // pattern is the one obstacle: "月－金" on channel 4 gets it, while the same days on channel
        // 100 or BS4 get kInvalid. A separator is named as such although its other cells are good.
        BatchSkip skip;
    } kCases[] = {
        {{"木", "21:00", "22:00", "1", "標準", "ﾋﾞｸﾀｰ1[A]", ""}, BatchSkip::kNone},
        {{"-", "21:00", "22:00", "1", "標準", "ﾋﾞｸﾀｰ1[A]", ""}, BatchSkip::kSeparator},
        {{"月－金[毎]", "7:05", "7:30", "4", "標準", "ﾋﾞｸﾀｰ1[A]", ""}, BatchSkip::kPattern},
        {{"日－土", "7:05", "7:30", "BS5", "３倍", "ﾋﾞｸﾀｰ1[B]", ""}, BatchSkip::kPattern},
        // A pattern that would fail even on one day: its start, its BS channel, its channel.
        {{"月－土", "25:00", "26:00", "4", "標準", "ﾋﾞｸﾀｰ1[A]", ""}, BatchSkip::kInvalid},
        {{"月－金", "7:05", "7:30", "BS4", "標準", "ﾋﾞｸﾀｰ1[A]", ""}, BatchSkip::kInvalid},
        {{"月－金", "7:05", "7:30", "100", "標準", "ﾋﾞｸﾀｰ1[A]", ""}, BatchSkip::kInvalid},
        {{"木", "21:00", "22:00", "100", "標準", "ﾋﾞｸﾀｰ1[A]", ""}, BatchSkip::kInvalid},
        {{"no day", "21:00", "22:00", "1", "標準", "ﾋﾞｸﾀｰ1[A]", ""}, BatchSkip::kInvalid},
        // ビクター１'s code says one week for two and three weeks ahead; ビクター2's says each.
        {{"木[一週間後]", "21:00", "22:00", "1", "標準", "ﾋﾞｸﾀｰ1[A]", ""}, BatchSkip::kNone},
        {{"木[二週間後]", "21:00", "22:00", "1", "標準", "ﾋﾞｸﾀｰ1[A]", ""}, BatchSkip::kInvalid},
        {{"木[毎][三週間後]", "21:00", "22:00", "1", "標準", "ﾋﾞｸﾀｰ1[B]", ""}, BatchSkip::kInvalid},
        {{"月－金[二週間後]", "7:05", "7:30", "4", "標準", "ﾋﾞｸﾀｰ1[A]", ""}, BatchSkip::kInvalid},
        {{"木[三週間後]", "21:00", "22:00", "1", "標準", "ﾋﾞｸﾀｰ2[A]", ""}, BatchSkip::kNone},
    };
    for (const auto& c : kCases) {
        const ListRowValues v = ParseListRow(c.cells);
        // The message shows day, start and channel, which do not tell all rows apart: some differ
        // in the recorder cell alone.
        EXPECT_EQ(GetBatchSkip(v), c.skip) << c.cells[0] << " " << c.cells[1] << " " << c.cells[3];
        // Sent exactly when the row check passes.
        EXPECT_EQ(GetBatchSkip(v) == BatchSkip::kNone, v.nValid == 1) << c.cells[0];
    }
    EXPECT_STREQ(BatchSkipReason(BatchSkip::kSeparator), "separator");
    EXPECT_STREQ(BatchSkipReason(BatchSkip::kPattern), "pattern");
    EXPECT_STREQ(BatchSkipReason(BatchSkip::kInvalid), "invalid");
    // An empty text and not a null pointer, which EXPECT_STREQ would tell apart.
    EXPECT_STREQ(BatchSkipReason(BatchSkip::kNone), "");
}

TEST_F(ListRowTest, EditorGetsTheTextsAsTheyAre) {
    EditorEntry e;
    // Day, end hour and comment start with values of their own, so the checks below show which of
    // them the call replaces and which it leaves.
    e.nDay = 4;
    e.szEndHour = "old";
    std::string szComment = "old";
    ASSERT_TRUE(ReadListRowForEditor(
        {"日－土[毎][三週間後]", "07:5", "24", "BS15", "３倍", "ﾋﾞｸﾀｰ2[A]", "ドラマ, 再放送"}, &e,
        &szComment));
    // The day is the pattern's code, 7, with the marks after it read separately.
    EXPECT_EQ(e.nDay, 7);
    EXPECT_TRUE(e.bWeekly);
    EXPECT_EQ(e.nWeeksAhead, 3);
    // The editor gets the characters of the cell and not a number, so "07" keeps its zero and "5"
    // gains none.
    EXPECT_EQ(e.szStartHour, "07");
    EXPECT_EQ(e.szStartMinute, "5");
    EXPECT_EQ(e.szEndHour, "old");  // no ":" in the end cell: that edit keeps its text
    EXPECT_TRUE(e.bBs);
    EXPECT_EQ(e.szChannel, "15");
    EXPECT_TRUE(e.bTriple);
    EXPECT_EQ(e.nVariant, 1);
    EXPECT_EQ(e.nAbCode, 0);
    // Whole, comma included: the text comes from a cell and is not split as a line of the file
    // would be.
    EXPECT_EQ(szComment, "ドラマ, 再放送");

    // A separator has nothing to edit. The call returns false and leaves the earlier values, so a
    // caller must check the result before taking them for this row's.
    EditorEntry before = e;
    EXPECT_FALSE(ReadListRowForEditor({"-", "1:00", "", "", "", "", "x"}, &e, &szComment));
    EXPECT_EQ(e.szStartHour, before.szStartHour);
    EXPECT_EQ(szComment, "ドラマ, 再放送");

    ASSERT_TRUE(ReadListRowForEditor({"", "1:00", "2:00", "3", "", "", ""}, &e, &szComment));
    EXPECT_EQ(e.nDay, 7);  // no day text: the day stays
    // Day and weeks differ here: without a day text the day stays at 7, but the weeks go from 3
    // back to 0.
    EXPECT_EQ(e.nWeeksAhead, 0);
}

TEST(ListModelTest, FindNextSelectedSkipsUnselectedRows) {
    CMemoryListModel list;
    for (int i = 0; i < 5; ++i) list.InsertRow(i);
    list.SetSelected(1, true);
    list.SetSelected(3, true);
    // -1 as the start means from the top; as the result, below, it means that no selected row is
    // left.
    EXPECT_EQ(FindNextSelected(list, -1), 1);
    EXPECT_EQ(FindNextSelected(list, 2), 3);
    EXPECT_EQ(FindNextSelected(list, 4), -1);
    // The selection moves with its rows: 1 and 3 become 2 and 4.
    list.InsertRow(0);  // new rows are unselected and push the others down
    EXPECT_EQ(FindNextSelected(list, 0), 2);
    // Removes a selected row. The other one moves up from 4 to 3 and stays selected, so a loop
    // that removes rows as it goes has to allow for the shift.
    list.RemoveRow(2);
    EXPECT_EQ(FindNextSelected(list, 0), 3);
    // A row past the end reads as empty text, so asking for a cell needs no range check first.
    EXPECT_EQ(list.GetCell(99, 0), "");
}

}  // namespace
}  // namespace pelkam
