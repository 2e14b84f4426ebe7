// Target dates, the editor check and the row check.
#include "timer/timer_entry.h"

#include <gtest/gtest.h>

#include <climits>
#include <ctime>
#include <string>

#include "platform/clock.h"
#include "tests/support/scoped_tz.h"

namespace pelkam {
namespace {

using pelkam::testing::CScopedTz;

// A fixed clock at a local time of the given zone.
class TimerEntryTest : public ::testing::Test {
  protected:
    // The clock that SetNow hands over is a member and dies with the fixture, so the pointer to it
    // is taken back here. This also runs after a failed assertion, so the next test does not
    // inherit a dangling clock.
    void TearDown() override { SetClock(nullptr); }

    // The five numbers are local time in the zone in force at the call, so a test makes its
    // CScopedTz first. In the other order the moment would be worked out in the machine's own
    // zone. Calling it again moves the same clock, which the table loop relies on.
    void SetNow(int nYear, int nMonth, int nDay, int nHour, int nMinute) {
        m_clock.SetNow(MakeLocalTime(nYear, nMonth, nDay, nHour, nMinute));
        SetClock(&m_clock);
    }

    // A member and not a local of SetNow, because SetClock gets its address and the checks read it
    // after SetNow has returned.
    CFakeClock m_clock;
};

// One moment, one weekly start time and the date expected from them.
struct TargetCase {
    const char* szName;
    const char* szTz;
    int nNow[5];  // year, month, day, hour, minute (local)
    // nDay counts weekdays from Sunday as 0 to Saturday as 6.
    int nDay, nStartHour, nStartMinute, nWeeksAhead;
    // The year is not compared; a step over the year end shows as month 1.
    int nMonth, nDayOfMonth;
};

// Worked dates: three weeks ahead from 23 December is day 44, less 31 is 13 January. In
// LocalWeekdayCounts it is Thursday 5:00 in Tokyo but still Wednesday 20:00 in UTC. By the local
// weekday 4:00 has just passed, giving 31 December; by the UTC weekday Thursday would be tomorrow,
// the 24th.
const TargetCase kTargetCases[] = {
    // Wednesday 23 December 2026, 10:30.
    {"WedLaterMinuteIsToday", "UTC", {2026, 12, 23, 10, 30}, 3, 10, 31, 0, 12, 23},
    {"WedLaterHourIsToday", "UTC", {2026, 12, 23, 10, 30}, 3, 11, 0, 0, 12, 23},
    {"WedSameMinuteIsNextWeek", "UTC", {2026, 12, 23, 10, 30}, 3, 10, 30, 0, 12, 30},
    {"WedEarlierMinuteIsNextWeek", "UTC", {2026, 12, 23, 10, 30}, 3, 10, 29, 0, 12, 30},
    {"WedEarlierHourIsNextWeek", "UTC", {2026, 12, 23, 10, 30}, 3, 9, 59, 0, 12, 30},
    {"SaturdayToSundayIsOneDay", "UTC", {2026, 12, 26, 12, 0}, 0, 8, 0, 0, 12, 27},
    {"SundayToSaturdayIsSixDays", "UTC", {2026, 12, 27, 12, 0}, 6, 8, 0, 0, 1, 2},
    {"ThreeWeeksAheadAdds21Days", "UTC", {2026, 12, 23, 10, 30}, 3, 11, 0, 3, 1, 13},
    {"YearEndByCalendar", "UTC", {2026, 12, 31, 20, 0}, 5, 8, 0, 0, 1, 1},
    {"LocalWeekdayCounts", "Asia/Tokyo", {2026, 12, 24, 5, 0}, 4, 4, 0, 0, 12, 31},
    // A 23-hour day: one day after Saturday 23:30 is Sunday, not Monday 00:30.
    {"SpringForwardNearMidnight", "America/New_York", {2026, 3, 7, 23, 30}, 0, 21, 0, 0, 3, 8},
    // A 25-hour day: one day after Sunday 00:30 is Monday, not Sunday 23:30.
    {"FallBackAfterMidnight", "America/New_York", {2026, 11, 1, 0, 30}, 1, 21, 0, 0, 11, 2},
};

TEST_F(TimerEntryTest, TargetDateTable) {
    for (const TargetCase& c : kTargetCases) {
        SCOPED_TRACE(c.szName);
        // Made anew for each case and before SetNow, so that both the fixed moment and the
        // computed date use this case's zone.
        CScopedTz tz(c.szTz);
        SetNow(c.nNow[0], c.nNow[1], c.nNow[2], c.nNow[3], c.nNow[4]);
        // The current time is not an argument; it comes from the clock SetNow installed.
        TargetDate date = ComputeTargetDate(c.nDay, c.nStartHour, c.nStartMinute, c.nWeeksAhead);
        EXPECT_EQ(date.nMonth, c.nMonth);
        EXPECT_EQ(date.nDay, c.nDayOfMonth);
    }
}

// The hits agree with (channel - 1) / 2: 11 gives 5 and 15 gives 7.
TEST(FindBsChannelTest, IndexOfTableOnly) {
    EXPECT_EQ(FindBsChannel(1), 0);
    EXPECT_EQ(FindBsChannel(11), 5);
    EXPECT_EQ(FindBsChannel(15), 7);
    // A miss must be -1, since 0 is the index of channel 1. The values try a gap in the table,
    // both sides of its ends and a negative number.
    for (int nChannel : {0, 2, 16, -1}) EXPECT_EQ(FindBsChannel(nChannel), -1) << nChannel;
}

// Validity and target day are expected separately, because a refused row can still have a date.
struct RowCase {
    const char* szName;
    int nDay, nStartHour, nStartMinute, nEndHour, nEndMinute, nChannel;
    bool bBs;
    // -1 stands for no code; 0 and 1 both pass.
    int nAbCode;
    int nValid;
    bool bHasTargetDay;
};

// The date depends on the day and the times alone: a bad channel or a lacking code fails the row
// but leaves its date, while a bad end hour takes the date away too. An end may go up to 24:59, a
// start only to 23:59. Channel 0 passes as an ordinary channel but not as a BS one.
const RowCase kRowCases[] = {
    {"Plain", 3, 21, 0, 21, 54, 4, false, 0, 1, true},
    {"EndHour24Passes", 3, 21, 0, 24, 0, 4, false, 0, 1, true},
    {"UpperLimitsPass", 3, 23, 59, 24, 59, 99, false, 1, 1, true},
    {"EndHour25Fails", 3, 21, 0, 25, 0, 4, false, 0, 0, false},
    {"StartHour24Fails", 3, 24, 0, 24, 0, 4, false, 0, 0, false},
    {"StartMinute60Fails", 3, 21, 60, 22, 0, 4, false, 0, 0, false},
    {"EndMinute60Fails", 3, 21, 0, 22, 60, 4, false, 0, 0, false},
    {"NegativeStartHourFails", 3, -1, 30, 22, 0, 4, false, 0, 0, false},
    {"NegativeEndMinuteFails", 3, 21, 0, 22, -5, 4, false, 0, 0, false},
    {"Channel0Passes", 3, 21, 0, 22, 0, 0, false, 0, 1, true},
    {"Channel100Fails", 3, 21, 0, 22, 0, 100, false, 0, 0, true},
    {"NegativeChannelFails", 3, 21, 0, 22, 0, -1, false, 0, 0, true},
    {"Bs15Passes", 3, 21, 0, 22, 0, 15, true, 0, 1, true},
    {"Bs2Fails", 3, 21, 0, 22, 0, 2, true, 0, 0, true},
    {"Bs16Fails", 3, 21, 0, 22, 0, 16, true, 0, 0, true},
    {"Bs0Fails", 3, 21, 0, 22, 0, 0, true, 0, 0, true},
    {"NoAbCodeFails", 3, 21, 0, 22, 0, 4, false, -1, 0, true},
    {"NoDayFails", -1, 21, 0, 22, 0, 4, false, 0, 0, false},
    {"DayPatternFails", 8, 21, 0, 22, 0, 4, false, 0, 0, false},
};

TEST_F(TimerEntryTest, RowCheckTable) {
    CScopedTz tz("UTC");
    SetNow(2026, 12, 23, 10, 30);  // Wednesday
    for (const RowCase& c : kRowCases) {
        SCOPED_TRACE(c.szName);
        // 99 is neither a day of the month nor -1, so a check that left the output unwritten would
        // fail in both kinds of case.
        int nTargetDay = 99;
        const TimerEntry row{.nVariant = 0,
                             .nDay = c.nDay,
                             .nStartHour = c.nStartHour,
                             .nStartMinute = c.nStartMinute,
                             .nEndHour = c.nEndHour,
                             .nEndMinute = c.nEndMinute,
                             .nChannel = c.nChannel,
                             .bTriple = false,
                             .bBs = c.bBs,
                             .bWeekly = false,
                             .nWeeksAhead = 0,
                             .nAbCode = c.nAbCode};
        EXPECT_EQ(CheckListRow(row, &nTargetDay), c.nValid);
        // Every dated row starts at 21:00 or later on Wednesday, after the 10:30 of now, so the
        // day is today's, the 23rd.
        EXPECT_EQ(nTargetDay, c.bHasTargetDay ? 23 : -1);
    }
}

// The row's own weeks ahead give the date; a ビクター１ code says one week for two and three, so
// such a row would record on another date than it shows and is refused.
TEST_F(TimerEntryTest, RowCheckUsesTheRowsWeeksAheadWhereTheCodeCarriesThem) {
    CScopedTz tz("UTC");
    SetNow(2026, 12, 23, 10, 30);  // Wednesday
    // From the 23rd, one week gives 30, two give 37 - 31 = 6 and three give 44 - 31 = 13. The
    // weekly mark does not change the date. A refused row here gets -1, unlike one refused for its
    // channel.
    const struct {
        int nVariant, nWeeksAhead;
        bool bWeekly;
        int nValid, nTargetDay;
    } kCases[] = {
        {1, 0, false, 1, 23}, {1, 1, true, 1, 30},  {1, 2, false, 1, 6},
        {1, 3, true, 1, 13},  {0, 0, true, 1, 23},  {0, 1, false, 1, 30},
        {0, 2, false, 0, -1}, {0, 3, false, 0, -1}, {0, 3, true, 0, -1},
    };
    for (const auto& c : kCases) {
        // These cases have no names, so the trace is put together from the fields that tell them
        // apart.
        SCOPED_TRACE(::testing::Message() << "variant " << c.nVariant << " weeks " << c.nWeeksAhead
                                          << (c.bWeekly ? " weekly" : ""));
        int nTargetDay = 99;
        const TimerEntry row{.nVariant = c.nVariant,
                             .nDay = 3,
                             .nStartHour = 21,
                             .nStartMinute = 0,
                             .nEndHour = 22,
                             .nEndMinute = 0,
                             .nChannel = 4,
                             .bTriple = false,
                             .bBs = false,
                             .bWeekly = c.bWeekly,
                             .nWeeksAhead = c.nWeeksAhead,
                             .nAbCode = 0};
        EXPECT_EQ(CheckListRow(row, &nTargetDay), c.nValid);
        EXPECT_EQ(nTargetDay, c.nTargetDay);
    }
}

struct EditorCase {
    const char* szName;
    int nDay;
    // Kept as text because an empty edit must be told from a typed 0: read as a number it would be
    // 0, a valid start hour.
    const char* szStartHour;
    const char* szChannel;
    bool bBs;
    int nAbCode;
    bool bValid;
    int nTargetMonth, nTargetDay;
};

// A day pattern such as 9 is valid here without a date, whereas the row check refuses one. The
// dated cases are Thursday seen from Wednesday the 23rd, hence the 24th.
const EditorCase kEditorCases[] = {
    {"Plain", 4, "21", "4", false, 0, true, 12, 24},
    {"EmptyStartHourHasNoDateAndFails", 4, "", "4", false, 0, false, -1, -1},
    {"EmptyChannelFailsButHasDate", 4, "21", "", false, 0, false, 12, 24},
    {"DayPatternIsValidWithoutDate", 9, "21", "4", false, 0, true, -1, -1},
    {"NoDayFails", -1, "21", "4", false, 0, false, -1, -1},
    {"NoAbCodeFails", 4, "21", "4", false, -1, false, 12, 24},
    {"BsOutsideTableFails", 4, "21", "2", true, 0, false, 12, 24},
    {"Bs1Passes", 4, "21", "1", true, 1, true, 12, 24},
    {"StartHour24Fails", 4, "24", "4", false, 0, false, -1, -1},
    // The day the window holds while it starts, and a value no button gives.
    {"DayNotReadyFails", DayCode::kNotReady, "21", "4", false, 0, false, -1, -1},
    {"DayCode10Fails", 10, "21", "4", false, 0, false, -1, -1},
};

TEST_F(TimerEntryTest, EditorCheckTable) {
    CScopedTz tz("UTC");
    SetNow(2026, 12, 23, 10, 30);  // Wednesday
    for (const EditorCase& c : kEditorCases) {
        SCOPED_TRACE(c.szName);
        EditorEntry entry;
        entry.nDay = c.nDay;
        entry.szStartHour = c.szStartHour;
        entry.szStartMinute = "0";
        // The end stays at 22:30 throughout, so a failing case fails by the field its row varies.
        entry.szEndHour = "22";
        entry.szEndMinute = "30";
        entry.szChannel = c.szChannel;
        entry.bBs = c.bBs;
        entry.nAbCode = c.nAbCode;
        entry.nTargetMonth = 5;  // stale values from an earlier check must go
        entry.nTargetDay = 5;
        // The check writes the target date into the entry, even when it returns false, so it has
        // to run before the two comparisons below.
        EXPECT_EQ(CheckEditorEntry(entry), c.bValid);
        EXPECT_EQ(entry.nTargetMonth, c.nTargetMonth);
        EXPECT_EQ(entry.nTargetDay, c.nTargetDay);
    }
}

// No clock is set here: the target date is carried over from the editor, not worked out again. The
// minute "05" is read as decimal 5.
TEST(ToTimerEntryTest, TextsBecomeNumbersAndEveryOtherFieldStays) {
    const EditorEntry editor{.nVariant = 1,
                             .nDay = 6,
                             .szStartHour = "7",
                             .szStartMinute = "05",
                             .szEndHour = "",  // an empty edit is 0
                             .szEndMinute = "30",
                             .szChannel = "15",
                             .bTriple = true,
                             .bBs = true,
                             .bWeekly = true,
                             .nWeeksAhead = 2,
                             .nAbCode = 0,
                             .nTargetMonth = 12,
                             .nTargetDay = 26};
    const TimerEntry e = ToTimerEntry(editor);
    EXPECT_EQ(e.nVariant, 1);
    EXPECT_EQ(e.nDay, 6);
    EXPECT_EQ(e.nStartHour, 7);
    EXPECT_EQ(e.nStartMinute, 5);
    EXPECT_EQ(e.nEndHour, 0);
    EXPECT_EQ(e.nEndMinute, 30);
    EXPECT_EQ(e.nChannel, 15);
    EXPECT_TRUE(e.bTriple);
    EXPECT_TRUE(e.bBs);
    EXPECT_TRUE(e.bWeekly);
    EXPECT_EQ(e.nWeeksAhead, 2);
    EXPECT_EQ(e.nAbCode, 0);
    EXPECT_EQ(e.nTargetMonth, 12);
    EXPECT_EQ(e.nTargetDay, 26);
}

// Reading stops at the first character that is not part of the number, and too large a value is
// held at the int limit instead of wrapping. The result alone cannot tell "ab" or an empty text
// from "0", nor an overflow from the limit itself.
TEST(TextToIntTest, LeadingNumberOfText) {
    struct {
        const char* sz;
        int n;
    } const kCases[] = {
        {"12", 12},
        {"  7", 7},
        {"-3", -3},
        {"+4", 4},
        {"12ab", 12},
        {"ab", 0},
        {"", 0},
        {"-", 0},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
    };
    // The quotes in the message keep empty text and leading blanks visible.
    for (const auto& c : kCases) EXPECT_EQ(TextToInt(c.sz), c.n) << '"' << c.sz << '"';
}

}  // namespace
}  // namespace pelkam
