// The recordings plan of a list: dates and repeats, clashes, skipped rows and tape, at fixed
// moments in several time zones.
#include "timer/recording_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/cp932.h"
#include "tests/support/scoped_tz.h"
#include "timer/list_row.h"

namespace pelkam {
namespace {

using pelkam::testing::CScopedTz;

// Local year, month, day, hour and minute.
std::time_t LocalMoment(const int (&nNow)[5]) {
    return pelkam::MakeLocalTime(nNow[0], nNow[1], nNow[2], nNow[3], nNow[4]);
}

ListCells Row(const char* szDay, const char* szStart, const char* szEnd,
              const char* szMode = "標準", const char* szChannel = "12") {
    return {szDay, szStart, szEnd, szChannel, szMode, "ﾋﾞｸﾀｰ1[A]", ""};
}

// The same row in the variant whose code carries two and three weeks ahead.
ListCells Victor2(ListCells cells) {
    cells[5] = "ﾋﾞｸﾀｰ2[A]";
    return cells;
}

const ListCells kSeparator = {"-", "", "", "", "", "", ""};

// "row start end", then " ３倍" and " clashes 1,3" where they apply.
std::vector<std::string> RecordingLines(const RecordingPlan& plan) {
    std::vector<std::string> lines;
    for (const PlannedRecording& r : plan.recordings) {
        std::string sz = std::to_string(r.nRow) + " " + FormatPlanTime(plan, r.nStart) + " " +
                         FormatPlanTime(plan, r.nEnd);
        if (r.bTriple) sz += " ３倍";
        for (std::size_t i = 0; i < r.clashRows.size(); ++i) {
            sz += (i == 0 ? " clashes " : ",") + std::to_string(r.clashRows[i]);
        }
        if (r.nMoreClashRows > 0) sz += " and " + std::to_string(r.nMoreClashRows) + " more";
        lines.push_back(sz);
    }
    return lines;
}

std::vector<std::string> StateNames(const RecordingPlan& plan) {
    std::vector<std::string> names;
    for (const PlanRow& row : plan.rows) {
        std::string sz =
            row.nState == PlanRowState::kPlanned ? "planned" : PlanRowReason(row.nState);
        if (row.nState == PlanRowState::kLater) sz += " " + FormatPlanTime(plan, row.nFirstStart);
        names.push_back(sz);
    }
    return names;
}

// "first-row second-row overlap-start overlap-end"
std::vector<std::string> ClashLines(const RecordingPlan& plan) {
    std::vector<std::string> lines;
    for (const PlanClash& c : FirstPlanClashes(plan, 1000)) {
        lines.push_back(std::to_string(plan.recordings[c.nFirst].nRow) + " " +
                        std::to_string(plan.recordings[c.nSecond].nRow) + " " +
                        FormatPlanTime(plan, c.nOverlapStart) + " " +
                        FormatPlanTime(plan, c.nOverlapEnd));
    }
    return lines;
}

struct PlanCase {
    const char* szName;
    const char* szTz;
    int nNow[5];  // local year, month, day, hour, minute
    int nDays;
    std::vector<ListCells> rows;
    std::vector<std::string> recordings;
    std::vector<std::string> states;
    std::vector<std::string> clashes;
    int nMinutesSp, nMinutesEp;
};

const PlanCase kPlanCases[] = {
    {"WeeklyAcrossMonthEnd",
     "Asia/Tokyo",
     {2026, 11, 20, 12, 0},  // Friday
     21,
     {Row("月[毎]", "21:00", "22:54")},
     {"0 2026-11-23T21:00 2026-11-23T22:54", "0 2026-11-30T21:00 2026-11-30T22:54",
      "0 2026-12-07T21:00 2026-12-07T22:54"},
     {"planned"},
     {},
     342,
     0},
    // The start at the minute of now is next week's; that minute 14 days on is still planned.
    {"WeeklyAcrossYearEnd",
     "Asia/Tokyo",
     {2026, 12, 25, 12, 0},  // Friday
     14,
     {Row("木[毎]", "23:30", "0:30"), Row("金[毎]", "12:00", "13:00"), Row("金", "12:01", "12:30")},
     {"2 2026-12-25T12:01 2026-12-25T12:30", "0 2026-12-31T23:30 2027-01-01T00:30",
      "1 2027-01-01T12:00 2027-01-01T13:00", "0 2027-01-07T23:30 2027-01-08T00:30",
      "1 2027-01-08T12:00 2027-01-08T13:00"},
     {"planned", "planned", "planned"},
     {},
     269,
     0},
    // Each pattern day from today on, weekly or not; today only while the start is to come.
    {"PatternsOverAWeek",
     "Asia/Tokyo",
     {2026, 12, 23, 10, 30},  // Wednesday
     7,
     {Row("日－土", "10:31", "10:40"), Row("月－土", "10:00", "10:30"),
      Row("月－金[毎]", "12:00", "12:30")},
     {"0 2026-12-23T10:31 2026-12-23T10:40", "2 2026-12-23T12:00 2026-12-23T12:30",
      "1 2026-12-24T10:00 2026-12-24T10:30", "0 2026-12-24T10:31 2026-12-24T10:40",
      "2 2026-12-24T12:00 2026-12-24T12:30", "1 2026-12-25T10:00 2026-12-25T10:30",
      "0 2026-12-25T10:31 2026-12-25T10:40", "2 2026-12-25T12:00 2026-12-25T12:30",
      "1 2026-12-26T10:00 2026-12-26T10:30", "0 2026-12-26T10:31 2026-12-26T10:40",
      "0 2026-12-27T10:31 2026-12-27T10:40", "1 2026-12-28T10:00 2026-12-28T10:30",
      "0 2026-12-28T10:31 2026-12-28T10:40", "2 2026-12-28T12:00 2026-12-28T12:30",
      "1 2026-12-29T10:00 2026-12-29T10:30", "0 2026-12-29T10:31 2026-12-29T10:40",
      "2 2026-12-29T12:00 2026-12-29T12:30", "1 2026-12-30T10:00 2026-12-30T10:30"},
     {"planned", "planned", "planned"},
     {},
     393,
     0},
    // An end not after the start is the next day's: 24:00 is midnight, an equal end a whole day.
    {"EndsPastMidnight",
     "Asia/Tokyo",
     {2026, 12, 23, 10, 30},
     7,
     {Row("土", "23:00", "1:30", "３倍"), Row("金", "23:00", "24:00"), Row("木", "21:00", "21:00")},
     {"2 2026-12-24T21:00 2026-12-25T21:00", "1 2026-12-25T23:00 2026-12-26T00:00",
      "0 2026-12-26T23:00 2026-12-27T01:30 ３倍"},
     {"planned", "planned", "planned"},
     {},
     1500,
     150},
    // Channels play no part: the recorder has one tuner.
    {"BackToBackIsNoClashOneMinuteIs",
     "Asia/Tokyo",
     {2026, 12, 23, 10, 30},
     7,
     {Row("木", "21:00", "22:00"), Row("木", "22:00", "23:00", "標準", "4"),
      Row("木", "22:59", "23:30", "標準", "BS5")},
     {"0 2026-12-24T21:00 2026-12-24T22:00", "1 2026-12-24T22:00 2026-12-24T23:00 clashes 2",
      "2 2026-12-24T22:59 2026-12-24T23:30 clashes 1"},
     {"planned", "planned", "planned"},
     {"1 2 2026-12-24T22:59 2026-12-24T23:00"},
     151,
     0},
    // 23 hours 40 minutes from Thursday 21:30 overlap Thursday's and Friday's of the daily row.
    {"LongRecordingOverTwoOfADailyRowNamesItOnce",
     "Asia/Tokyo",
     {2026, 12, 23, 10, 30},
     3,
     {Row("日－土", "21:00", "22:00"), Row("木", "21:30", "21:10", "３倍")},
     {"0 2026-12-23T21:00 2026-12-23T22:00", "0 2026-12-24T21:00 2026-12-24T22:00 clashes 1",
      "1 2026-12-24T21:30 2026-12-25T21:10 ３倍 clashes 0",
      "0 2026-12-25T21:00 2026-12-25T22:00 clashes 1"},
     {"planned", "planned"},
     {"0 1 2026-12-24T21:30 2026-12-24T22:00", "1 0 2026-12-25T21:00 2026-12-25T21:10"},
     180,
     1420},
    {"LongRecordingClashesWithEachItSpans",
     "Asia/Tokyo",
     {2026, 12, 23, 10, 30},
     7,
     {Row("木", "21:00", "22:00"), Row("木", "22:00", "23:00"),
      Row("木", "20:30", "22:30", "３倍")},
     {"2 2026-12-24T20:30 2026-12-24T22:30 ３倍 clashes 0,1",
      "0 2026-12-24T21:00 2026-12-24T22:00 clashes 2",
      "1 2026-12-24T22:00 2026-12-24T23:00 clashes 2"},
     {"planned", "planned", "planned"},
     {"2 0 2026-12-24T21:00 2026-12-24T22:00", "2 1 2026-12-24T22:00 2026-12-24T22:30"},
     120,
     120},
    // Two weeks ahead from Wednesday 10:30 is 6 January at 21:00, after the last planned minute;
    // ビクター１ cannot send two weeks ahead, which its code would make one.
    {"SkippedRows",
     "Asia/Tokyo",
     {2026, 12, 23, 10, 30},
     14,
     {kSeparator, Row("木", "21:00", "22:00", "標準", "BS2"),
      Row("日－土", "21:00", "22:00", "標準", "BS2"), Row("月", "7", "8:00"),
      Victor2(Row("水[二週間後]", "21:00", "22:00")),
      Row("金[毎][一週間後]", "7:05", "7:30", "３倍"), Row("木[二週間後]", "7:05", "7:30"),
      Row("木[毎][三週間後]", "7:05", "7:30")},
     {"5 2027-01-01T07:05 2027-01-01T07:30 ３倍"},
     {"separator", "invalid", "invalid", "invalid", "later 2027-01-06T21:00", "planned", "invalid",
      "invalid"},
     {},
     0,
     25},
    // The timer code of a row with weeks ahead carries the weeks and not the weekly mark.
    {"WeeksAheadRecordsOnceEvenWeekly",
     "Asia/Tokyo",
     {2026, 12, 23, 10, 30},
     28,
     {Row("金[毎][一週間後]", "7:05", "7:30"), Row("金[毎]", "8:00", "8:30"),
      Victor2(Row("金[三週間後]", "9:00", "9:30"))},
     {"1 2026-12-25T08:00 2026-12-25T08:30", "0 2027-01-01T07:05 2027-01-01T07:30",
      "1 2027-01-01T08:00 2027-01-01T08:30", "1 2027-01-08T08:00 2027-01-08T08:30",
      "1 2027-01-15T08:00 2027-01-15T08:30", "2 2027-01-15T09:00 2027-01-15T09:30"},
     {"planned", "planned", "planned"},
     {},
     175,
     0},
    // Clocks go forward at 2:00 on Sunday 14 March: the day after Saturday 23:30 is Sunday (24
    // hours on it would be Monday 0:30), and 1:00 to 4:00 that night is 180 wall-clock minutes.
    {"NewYorkSpringForward",
     "America/New_York",
     {2027, 3, 13, 23, 30},  // Saturday
     14,
     {Row("日", "21:00", "22:00"), Row("日[毎]", "1:00", "4:00"), Row("土[毎]", "23:45", "0:15")},
     {"2 2027-03-13T23:45 2027-03-14T00:15", "1 2027-03-14T01:00 2027-03-14T04:00",
      "0 2027-03-14T21:00 2027-03-14T22:00", "2 2027-03-20T23:45 2027-03-21T00:15",
      "1 2027-03-21T01:00 2027-03-21T04:00"},
     {"planned", "planned", "planned"},
     {},
     480,
     0},
    // Clocks go forward at 2:00 on Sunday 28 March; 2:30 does not exist that night, but it is
    // what the recorder's clock is set to.
    {"BerlinSpringForward",
     "Europe/Berlin",
     {2027, 3, 27, 23, 30},  // Saturday
     14,
     {Row("日", "0:30", "2:30"), Row("日[毎]", "2:30", "3:30"), Row("土[毎]", "23:45", "0:15")},
     {"2 2027-03-27T23:45 2027-03-28T00:15", "0 2027-03-28T00:30 2027-03-28T02:30",
      "1 2027-03-28T02:30 2027-03-28T03:30", "2 2027-04-03T23:45 2027-04-04T00:15",
      "1 2027-04-04T02:30 2027-04-04T03:30"},
     {"planned", "planned", "planned"},
     {},
     300,
     0},
};

void PrintTo(const PlanCase& c, std::ostream* pOut) { *pOut << c.szName; }

class RecordingPlanTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(RecordingPlanTest, RecordingsStatesClashesAndMinutes) {
    const PlanCase& c = GetParam();
    CScopedTz tz(c.szTz);
    RecordingPlan plan = PlanRecordings(c.rows, LocalMoment(c.nNow), c.nDays);
    EXPECT_EQ(RecordingLines(plan), c.recordings);
    EXPECT_EQ(StateNames(plan), c.states);
    EXPECT_EQ(ClashLines(plan), c.clashes);
    EXPECT_EQ(plan.total.nMinutesSp, c.nMinutesSp);
    EXPECT_EQ(plan.total.nMinutesEp, c.nMinutesEp);
}

INSTANTIATE_TEST_SUITE_P(Table, RecordingPlanTest, ::testing::ValuesIn(kPlanCases),
                         [](const auto& info) { return std::string(info.param.szName); });

// A recording names up to 16 rows it clashes with, whole; of more the lowest 16, and counts
// the others, each row once.
TEST(RecordingPlanClashTest, SixteenRowsAreNamedWholeAndBeyondThemTheOthersCounted) {
    CScopedTz tz("Asia/Tokyo");
    std::vector<ListCells> rows(kPlanClashRowsNamed + 1, Row("木", "21:00", "22:00"));
    const auto rowsFrom = [](int nFirst, int nLast) {
        std::string sz;
        for (int n = nFirst; n <= nLast; ++n) sz += (n == nFirst ? "" : ",") + std::to_string(n);
        return sz;
    };
    RecordingPlan plan = PlanRecordings(rows, LocalMoment({2026, 12, 23, 10, 30}), 7);
    std::vector<std::string> lines = RecordingLines(plan);
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines[0], "0 2026-12-24T21:00 2026-12-24T22:00 clashes " + rowsFrom(1, 16));
    EXPECT_EQ(lines[16], "16 2026-12-24T21:00 2026-12-24T22:00 clashes " + rowsFrom(0, 15));

    // Row 17 overlaps the other 17 and they it; row 18 starts as they end.
    rows.push_back(Row("木", "21:30", "21:40"));
    rows.push_back(Row("木", "22:00", "23:00"));
    plan = PlanRecordings(rows, LocalMoment({2026, 12, 23, 10, 30}), 7);
    lines = RecordingLines(plan);
    ASSERT_EQ(lines.size(), 19u);
    EXPECT_EQ(lines[0],
              "0 2026-12-24T21:00 2026-12-24T22:00 clashes " + rowsFrom(1, 16) + " and 1 more");
    EXPECT_EQ(lines[16],
              "16 2026-12-24T21:00 2026-12-24T22:00 clashes " + rowsFrom(0, 15) + " and 1 more");
    EXPECT_EQ(lines[17],
              "17 2026-12-24T21:30 2026-12-24T21:40 clashes " + rowsFrom(0, 15) + " and 1 more");
    EXPECT_EQ(lines[18], "18 2026-12-24T22:00 2026-12-24T23:00");
    // Every pair is counted: 18 at 21:30, each with each.
    EXPECT_EQ(plan.nClashes, 18 * 17 / 2);
}

TEST(RecordingPlanTapeTest, MinutesUpToEachDayAndTapeRoundedUp) {
    CScopedTz tz("Asia/Tokyo");
    const std::vector<ListCells> rows = {
        Row("木", "21:00", "22:54"),          // Thursday, day 1: 114 minutes 標準
        Row("木", "23:00", "0:40", "３倍"),   // day 1: 100 minutes ３倍, a third is 33.3
        Row("土", "10:00", "10:02", "３倍"),  // day 3: 102 minutes ３倍 in all, a third is 34
        kSeparator,
    };
    RecordingPlan plan = PlanRecordings(rows, LocalMoment({2026, 12, 23, 10, 30}), 7);
    const struct {
        int nSp, nEp, nTape;
    } kExpected[] = {{0, 0, 0},       {114, 100, 148}, {114, 100, 148}, {114, 102, 148},
                     {114, 102, 148}, {114, 102, 148}, {114, 102, 148}, {114, 102, 148}};
    ASSERT_EQ(plan.tapeByDay.size(), std::size(kExpected));
    for (std::size_t k = 0; k < plan.tapeByDay.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(plan.tapeByDay[k].nMinutesSp, kExpected[k].nSp);
        EXPECT_EQ(plan.tapeByDay[k].nMinutesEp, kExpected[k].nEp);
        EXPECT_EQ(plan.tapeByDay[k].nTapeSpMinutes, kExpected[k].nTape);
    }
    EXPECT_EQ(plan.total.nTapeSpMinutes, 148);
}

// Every pair of recordings that overlap, found the plain way: by the later one in time order,
// then the earlier.
std::vector<PlanClash> AllClashesOneByOne(const RecordingPlan& plan) {
    std::vector<PlanClash> clashes;
    const std::vector<PlannedRecording>& recs = plan.recordings;
    for (int j = 0; j < static_cast<int>(recs.size()); ++j) {
        for (int i = 0; i < j; ++i) {
            if (recs[i].nEnd > recs[j].nStart)
                clashes.push_back({i, j, recs[j].nStart, std::min(recs[i].nEnd, recs[j].nEnd)});
        }
    }
    return clashes;
}

// Lists of every shape a crowded plan takes: many copies of one row (beyond the rows a
// recording names), daily patterns long enough to overlap their own next day and to overlap two
// recordings of another daily row, and rows of any kind.
std::vector<ListCells> CrowdedRows(unsigned nSeed) {
    std::mt19937 random(nSeed);
    auto pick = [&](int nBelow) { return static_cast<int>(random() % nBelow); };
    auto time = [](int nMinute) {
        return std::to_string(nMinute / 60) + ":" + (nMinute % 60 < 10 ? "0" : "") +
               std::to_string(nMinute % 60);
    };
    static const char* const kDays[] = {"日", "月", "火",     "水",     "木",
                                        "金", "土", "日－土", "月－土", "月－金"};
    std::vector<ListCells> rows;
    const int nCopies = 10 + pick(30);
    const std::string szStart = time(19 * 60 + pick(120)), szEnd = time(21 * 60 + pick(120));
    for (int i = 0; i < nCopies; ++i) rows.push_back(Row("日[毎]", szStart.c_str(), szEnd.c_str()));
    for (int i = 0; i < 60; ++i) {
        std::string szDay = kDays[pick(10)];
        if (pick(3) == 0) szDay += "[毎]";
        if (pick(5) == 0 && szDay.size() == 3) szDay += "[二週間後]";
        const int nStart = pick(24 * 60);
        // Up to 24:59: a day pattern's recording then runs into its next one.
        const int nEnd = pick(4) == 0 ? nStart + 1 + pick(30) : pick(25 * 60);
        ListCells cells = Victor2(Row(szDay.c_str(), time(nStart % (24 * 60)).c_str(),
                                      time(std::min(nEnd, 24 * 60 + 59)).c_str()));
        rows.insert(rows.begin() + pick(static_cast<int>(rows.size()) + 1), cells);
    }
    return rows;
}

TEST(RecordingPlanClashTest, EveryCountAndNameIsThatOfThePairsOneByOne) {
    CScopedTz tz("Asia/Tokyo");
    for (unsigned nSeed = 1; nSeed <= 40; ++nSeed) {
        SCOPED_TRACE(nSeed);
        const std::vector<ListCells> rows = CrowdedRows(nSeed);
        const RecordingPlan plan =
            PlanRecordings(rows, LocalMoment({2026, 12, 23, 10, 30}), nSeed % 2 ? 14 : 30);
        const std::vector<PlannedRecording>& recs = plan.recordings;
        const std::vector<PlanClash> all = AllClashesOneByOne(plan);
        ASSERT_EQ(plan.nClashes, static_cast<long long>(all.size()));
        EXPECT_EQ(FirstPlanClashes(plan, 7),
                  std::vector<PlanClash>(all.begin(),
                                         all.begin() + std::min<std::size_t>(7, all.size())));
        EXPECT_EQ(FirstPlanClashes(plan, static_cast<int>(all.size()) + 1), all);

        // Each recording: the rows it overlaps, the first of them named, the others counted.
        std::vector<std::set<int>> rowsOf(recs.size());
        for (const PlanClash& c : all) {
            rowsOf[c.nFirst].insert(recs[c.nSecond].nRow);
            rowsOf[c.nSecond].insert(recs[c.nFirst].nRow);
        }
        bool bBeyondNamed = false;
        for (std::size_t x = 0; x < recs.size(); ++x) {
            SCOPED_TRACE(x);
            const std::vector<int> want(rowsOf[x].begin(), rowsOf[x].end());
            const std::size_t nNamed = std::min<std::size_t>(want.size(), kPlanClashRowsNamed);
            EXPECT_EQ(recs[x].clashRows, std::vector<int>(want.begin(), want.begin() + nNamed));
            EXPECT_EQ(recs[x].nMoreClashRows, static_cast<int>(want.size() - nNamed));
            bBeyondNamed = bBeyondNamed || want.size() > nNamed;

            std::vector<PlanClash> ofRecording;
            for (const PlanClash& c : all) {
                if (c.nFirst == static_cast<int>(x) || c.nSecond == static_cast<int>(x))
                    ofRecording.push_back(c);
            }
            long long nCount = -1;
            const std::vector<PlanClash> first3 =
                FirstRecordingClashes(plan, static_cast<int>(x), 3, &nCount);
            EXPECT_EQ(nCount, static_cast<long long>(ofRecording.size()));
            ofRecording.resize(std::min<std::size_t>(ofRecording.size(), 3));
            EXPECT_EQ(first3, ofRecording);
        }
        EXPECT_TRUE(bBeyondNamed) << "the list should crowd some recording beyond its names";

        for (int nRow = 0; nRow < static_cast<int>(rows.size()); ++nRow) {
            std::vector<PlanClash> ofRow;
            for (const PlanClash& c : all) {
                if (recs[c.nFirst].nRow == nRow || recs[c.nSecond].nRow == nRow) ofRow.push_back(c);
            }
            long long nCount = -1;
            const std::vector<PlanClash> first4 = FirstRowClashes(plan, nRow, 4, &nCount);
            EXPECT_EQ(nCount, static_cast<long long>(ofRow.size())) << "row " << nRow;
            ofRow.resize(std::min<std::size_t>(ofRow.size(), 4));
            EXPECT_EQ(first4, ofRow) << "row " << nRow;
        }

        // The spans where two or more run, minute by minute.
        std::vector<int> running(plan.nLastStart + 2 * kMinutesPerDay, 0);
        for (const PlannedRecording& r : recs) {
            for (int m = r.nStart; m < r.nEnd; ++m) ++running[m];
        }
        std::vector<PlanSpan> spans;
        for (int m = 0; m < static_cast<int>(running.size()); ++m) {
            if (running[m] < 2) continue;
            if (!spans.empty() && spans.back().nEnd == m) {
                ++spans.back().nEnd;
            } else {
                spans.push_back({m, m + 1});
            }
        }
        EXPECT_EQ(PlanClashSpans(plan), spans);
    }
}

// The plan's first date of a row is the date the row check gives when the batch takes the row.
TEST(RecordingPlanTargetTest, FirstRecordingIsOnTheRowChecksTargetDay) {
    CScopedTz tz("Asia/Tokyo");
    const int kNow[5] = {2026, 12, 30, 22, 15};  // Wednesday
    CFakeClock clock(LocalMoment(kNow));
    SetClock(&clock);
    std::vector<ListCells> rows;
    for (const char* szDay : {"日", "月", "火", "水", "木", "金", "土", "水[一週間後]",
                              "火[毎][三週間後]", "水[二週間後]"}) {
        for (const char* szStart : {"22:14", "22:15", "22:16"}) {
            rows.push_back(Victor2(Row(szDay, szStart, "23:00")));
            // ビクター１ takes no more than one week ahead.
            if (!ContainsText(szDay, "三") && !ContainsText(szDay, "二"))
                rows.push_back(Row(szDay, szStart, "23:00"));
        }
    }
    RecordingPlan plan = PlanRecordings(rows, clock.Now(), kPlanMaxDays);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i][0] + " " + rows[i][1]);
        ASSERT_EQ(plan.rows[i].nState, PlanRowState::kPlanned);
        PlanMoment first = PlanLocalTime(plan, plan.rows[i].nFirstStart);
        EXPECT_EQ(first.date.nDay, ParseListRow(rows[i]).entry.nTargetDay);
    }
    SetClock(nullptr);
}

}  // namespace
}  // namespace pelkam
