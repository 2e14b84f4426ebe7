// pelkam-code plan on the sample list in tests/tools/data/plan, as scripts see it: the lines,
// the exit status of a plan with and without a clash, and the failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/cp932.h"
#include "tests/tools/pelkam_code_run.h"

namespace pelkam {
namespace {

// Runs pelkam-code plan and checks the whole plan it prints, as JSON lines and as a calendar, with
// the exit status: 0 without a clash, 3 with one, 1 for an unreadable list and 2 for wrong
// arguments. The sample list is found from the path of this source file, so the data folder has to
// stay beside it. Tests that check dates pass a fixed --now, and the minute totals follow from the
// rows that fall inside the days asked for. The small text helpers further down turn JSON lines
// into the form of calendar lines, so that the two formats can be compared.
const std::string kListFile =
    (std::filesystem::path(__FILE__).parent_path() / "data/plan/Pelkam.Dat").string();

class PlanCommandTest : public testing::CPelkamCodeTest {
  protected:
    // CalendarUtc below adds a Z to the printed local times without converting them, which is
    // right only while the program runs in UTC.
    PlanCommandTest() { m_env = {{"TZ", "UTC"}}; }
    testing::RunResult Plan(std::vector<std::string> args) {
        // The command name goes in front of the arguments here, and the base class then puts the
        // program's path before it.
        args.insert(args.begin(), "plan");
        return Run(std::move(args));
    }
};

// Sunday 20 December 2026, 10:30: the list's Thursday row clashes with the weekday pattern at
// 23:30 on Christmas Eve; the pattern's 24:00 ends at midnight.
TEST_F(PlanCommandTest, PlanWithAClashExits3) {
    testing::RunResult r = Plan({kListFile, "--now", "2026-12-20T10:30", "--days", "7"});
    EXPECT_EQ(r.nExit, 3) << r.szErr;
    // Recordings come in order of their start, then the rows without one in row order. Rows 4 and
    // 3 overlap from 23:30 to 23:45, and each names the other, but the pair counts as one clash.
    // Standard mode takes 114 minutes for row 0 and 5 × 30 for row 3, 264 in all; the 75 minutes
    // at triple speed use 25 minutes of tape, which gives 289.
    EXPECT_EQ(r.szOut,
              "{\"row\":0,\"start\":\"2026-12-20T21:00\",\"end\":\"2026-12-20T22:54\","
              "\"channel\":\"12\",\"mode\":\"標準\",\"clashes\":[]}\n"
              "{\"row\":3,\"start\":\"2026-12-21T23:30\",\"end\":\"2026-12-22T00:00\","
              "\"channel\":\"4\",\"mode\":\"標準\",\"clashes\":[]}\n"
              "{\"row\":3,\"start\":\"2026-12-22T23:30\",\"end\":\"2026-12-23T00:00\","
              "\"channel\":\"4\",\"mode\":\"標準\",\"clashes\":[]}\n"
              "{\"row\":3,\"start\":\"2026-12-23T23:30\",\"end\":\"2026-12-24T00:00\","
              "\"channel\":\"4\",\"mode\":\"標準\",\"clashes\":[]}\n"
              "{\"row\":4,\"start\":\"2026-12-24T22:30\",\"end\":\"2026-12-24T23:45\","
              "\"channel\":\"BS11\",\"mode\":\"３倍\",\"clashes\":[3]}\n"
              "{\"row\":3,\"start\":\"2026-12-24T23:30\",\"end\":\"2026-12-25T00:00\","
              "\"channel\":\"4\",\"mode\":\"標準\",\"clashes\":[4]}\n"
              "{\"row\":3,\"start\":\"2026-12-25T23:30\",\"end\":\"2026-12-26T00:00\","
              "\"channel\":\"4\",\"mode\":\"標準\",\"clashes\":[]}\n"
              "{\"row\":1,\"reason\":\"separator\"}\n"
              "{\"row\":2,\"reason\":\"later\",\"start\":\"2027-01-01T07:05\","
              "\"end\":\"2027-01-01T07:30\"}\n"
              "{\"row\":5,\"reason\":\"later\",\"start\":\"2027-01-06T21:00\","
              "\"end\":\"2027-01-06T22:00\"}\n"
              "{\"row\":6,\"reason\":\"invalid\"}\n"
              "{\"clashes\":1,\"minutes_sp\":264,\"minutes_ep\":75,\"tape_sp_minutes\":289}\n");
    EXPECT_EQ(r.szErr, "");
}

TEST_F(PlanCommandTest, PlanWithoutAClashExits0) {
    // Two days cover only the 20th and 21st, so the row of the 24th moves to the "later" lines and
    // its clash disappears. The total is 114 + 30 = 144 minutes. The flags also stand in the
    // opposite order to the test above.
    testing::RunResult r = Plan({kListFile, "--days", "2", "--now", "2026-12-20T10:30"});
    EXPECT_EQ(r.nExit, 0) << r.szErr;
    EXPECT_EQ(r.szOut,
              "{\"row\":0,\"start\":\"2026-12-20T21:00\",\"end\":\"2026-12-20T22:54\","
              "\"channel\":\"12\",\"mode\":\"標準\",\"clashes\":[]}\n"
              "{\"row\":3,\"start\":\"2026-12-21T23:30\",\"end\":\"2026-12-22T00:00\","
              "\"channel\":\"4\",\"mode\":\"標準\",\"clashes\":[]}\n"
              "{\"row\":1,\"reason\":\"separator\"}\n"
              "{\"row\":2,\"reason\":\"later\",\"start\":\"2027-01-01T07:05\","
              "\"end\":\"2027-01-01T07:30\"}\n"
              "{\"row\":4,\"reason\":\"later\",\"start\":\"2026-12-24T22:30\","
              "\"end\":\"2026-12-24T23:45\"}\n"
              "{\"row\":5,\"reason\":\"later\",\"start\":\"2027-01-06T21:00\","
              "\"end\":\"2027-01-06T22:00\"}\n"
              "{\"row\":6,\"reason\":\"invalid\"}\n"
              "{\"clashes\":0,\"minutes_sp\":144,\"minutes_ep\":0,\"tape_sp_minutes\":144}\n");
}

// Fourteen days by default: the Sunday row twice, the weekday pattern ten times, the row one
// week ahead on New Year's Day.
TEST_F(PlanCommandTest, FourteenDaysByDefault) {
    testing::RunResult r = Plan({kListFile, "--now", "2026-12-20T10:30"});
    EXPECT_EQ(r.nExit, 3) << r.szErr;
    EXPECT_NE(r.szOut.find("{\"row\":0,\"start\":\"2026-12-27T21:00\""), std::string::npos);
    EXPECT_NE(r.szOut.find("{\"row\":2,\"start\":\"2027-01-01T07:05\""), std::string::npos);
    EXPECT_NE(r.szOut.find("{\"row\":3,\"start\":\"2027-01-01T23:30\""), std::string::npos);
    // 4 January is the first weekday after the fourteen days, so the pattern must not reach it.
    EXPECT_EQ(r.szOut.find("{\"row\":3,\"start\":\"2027-01-04"), std::string::npos);
    // The summary is the last line and holds no nested object, so the last opening brace is its
    // start.
    std::size_t nSummary = r.szOut.rfind('{');
    // Standard mode has 2 × 114 + 10 × 30 = 528 minutes, and triple speed 75 + 25 = 100. A third
    // of 100 is 33.3, so the tape needs 561.3 minutes, which is rounded up to 562.
    EXPECT_EQ(r.szOut.substr(nSummary),
              "{\"clashes\":1,\"minutes_sp\":528,\"minutes_ep\":100,\"tape_sp_minutes\":562}\n");
}

// A recording names up to 16 clashing rows in "clashes"; beyond them the lowest 16, and the
// number of the others, each row once, in "more_clashes". The total counts every pair.
TEST_F(PlanCommandTest, ARecordingBeyondSixteenClashingRowsCountsTheOthers) {
    // Every row of the list is this same Thursday hour, so each one clashes with all the others.
    const std::string kRow = "木,21:00,22:00,4,標準,ﾋﾞｸﾀｰ1[A],";
    const auto listOf = [&](int nRows) {
        std::string sz = "[Pelkam List]\r\n";
        for (int i = 0; i < nRows; ++i) sz += "Timer" + std::to_string(i) + "=" + kRow + "\r\n";
        return sz;
    };
    // The caller's text closes the array and the object itself, because "more_clashes" may have to
    // stand between the two.
    const auto line = [](int nRow, const std::string& szClashes) {
        return "{\"row\":" + std::to_string(nRow) +
               ",\"start\":\"2026-12-24T21:00\",\"end\":\"2026-12-24T22:00\",\"channel\":\"4\","
               "\"mode\":\"標準\",\"clashes\":[" +
               szClashes + "\n";
    };
    // With 17 rows each recording has 16 others, which just fits, so "more_clashes" is left out.
    // With 19 there are 18 others: row 0 names 1 to 16 and counts 17 and 18, while row 18 names 0
    // to 15 and counts 16 and 17. The totals are the pairs, 17 × 16 / 2 = 136 and 19 × 18 / 2 =
    // 171.
    const struct {
        int nRows;
        std::string szFirst, szLast, szTotal;
    } kCases[] = {
        {17, line(0, "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16]}"),
         line(16, "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15]}"), "{\"clashes\":136,"},
        {19, line(0, "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16],\"more_clashes\":2}"),
         line(18, "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15],\"more_clashes\":2}"),
         "{\"clashes\":171,"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.nRows);
        WriteFile("crowded.dat", Utf8ToCp932(listOf(c.nRows)).szBytes);
        testing::RunResult r =
            Plan({m_szDir + "/crowded.dat", "--now", "2026-12-23T10:30", "--days", "7"});
        EXPECT_EQ(r.nExit, 3) << r.szErr;
        // All the recordings start together, so they are expected in row order, with row 0 first
        // and the highest row last.
        EXPECT_EQ(r.szOut.substr(0, r.szOut.find('\n') + 1), c.szFirst);
        const std::size_t nLast = r.szOut.rfind("{\"row\"");
        EXPECT_EQ(r.szOut.substr(nLast, r.szOut.find('\n', nLast) + 1 - nLast), c.szLast);
        // Only the start of the summary is compared; the comma at the end of szTotal keeps a
        // longer number from passing.
        EXPECT_EQ(r.szOut.substr(r.szOut.rfind('{'), c.szTotal.size()), c.szTotal);
    }
}

TEST_F(PlanCommandTest, FileThatCannotBeReadExits1) { ExpectUnreadableListFilesRefused("plan"); }

TEST_F(PlanCommandTest, BadFlagValuesAreUsageErrors) {
    // 0 and 367 lie just outside the accepted range of days. The calendar has no 30 February, the
    // format names are matched by case, and a flag given twice is refused even when its values
    // differ.
    const std::vector<std::string> kBad[] = {
        {},
        {kListFile, "--days", "0"},
        {kListFile, "--days", "367"},
        {kListFile, "--days", "14x"},
        {kListFile, "--days"},
        {kListFile, "--now", "2026-12-20 10:30"},
        {kListFile, "--now", "2026-02-30T10:30"},
        {kListFile, "--weeks", "2"},
        {kListFile, kListFile},
        {kListFile, "--format", "xml"},
        {kListFile, "--format", "ICS"},
        {kListFile, "--format="},
        {kListFile, "--format"},
        {kListFile, "--format", "ics", "--format", "json"},
    };
    for (const std::vector<std::string>& args : kBad) {
        testing::RunResult r = Plan(args);
        EXPECT_EQ(r.nExit, 2) << ::testing::PrintToString(args);
        EXPECT_EQ(r.szOut, "");
        // Searching backwards from position 0 can match only at the very start, so this checks the
        // prefix of the message.
        EXPECT_EQ(r.szErr.rfind("pelkam-code plan: ", 0), 0u) << r.szErr;
    }
    // Both ends of the range are accepted: 366 days take in the clash of the 24th and end with 3,
    // while one day holds only the Sunday row and ends with 0.
    EXPECT_EQ(Plan({kListFile, "--days", "366", "--now", "2026-12-20T10:30"}).nExit, 3);
    EXPECT_EQ(Plan({kListFile, "--days", "1", "--now", "2026-12-20T10:30"}).nExit, 0);
    EXPECT_EQ(Plan({kListFile, "--format", "xml"}).szErr,
              "pelkam-code plan: --format: 'xml' is not json or ics\n"
              "Try 'pelkam-code --help'.\n");
}

// The lines of an output, CR LF or LF at their ends.
std::vector<std::string> SplitLines(const std::string& sz) {
    std::vector<std::string> lines;
    for (std::size_t n = 0; n < sz.size();) {
        // A last line without a line feed ends at the end of the text. After a final line feed the
        // loop stops, so no empty line is added.
        const std::size_t nEnd = std::min(sz.find('\n', n), sz.size());
        std::string szLine = sz.substr(n, nEnd - n);
        if (szLine.ends_with('\r')) szLine.pop_back();
        lines.push_back(std::move(szLine));
        n = nEnd + 1;
    }
    return lines;
}

// The value of a JSON line's text field, "" when it has none.
std::string Field(const std::string& szLine, const std::string& szName) {
    // The opening quote belongs to the key searched for, so a number or an array under the same
    // name is not found. The value is cut at the next quote without unescaping, which suits the
    // times it is used for.
    const std::string szKey = "\"" + szName + "\":\"";
    const std::size_t nAt = szLine.find(szKey);
    if (nAt == std::string::npos) return "";
    const std::size_t nFrom = nAt + szKey.size();
    return szLine.substr(nFrom, szLine.find('"', nFrom) - nFrom);
}

// "2026-12-20T21:00" as a UTC time of a calendar (the tests run in UTC).
std::string CalendarUtc(std::string sz) {
    // The example becomes 20261220T2100 here, and the seconds and zone make it 20261220T210000Z.
    std::erase(sz, '-');
    std::erase(sz, ':');
    return sz + "00Z";
}

// The calendar holds the recordings of the JSON plan over the same days, and the command ends
// as it does; --format json is the plan as it was.
TEST_F(PlanCommandTest, CalendarHoldsTheRecordingsOfTheJsonPlanAndEndsAlike) {
    // The three lengths cover both endings: 7 and 14 days have a clash and exit with 3, 2 days
    // have none and exit with 0.
    for (const char* szDays : {"7", "2", "14"}) {
        SCOPED_TRACE(szDays);
        const std::vector<std::string> args = {kListFile, "--now", "2026-12-20T10:30", "--days",
                                               szDays};
        const testing::RunResult json = Plan(args);
        const testing::RunResult named = Plan(testing::Concat(args, {"--format", "json"}));
        EXPECT_EQ(named.szOut, json.szOut);
        EXPECT_EQ(named.nExit, json.nExit);
        const testing::RunResult ics = Plan(testing::Concat(args, {"--format", "ics"}));
        EXPECT_EQ(ics.nExit, json.nExit) << ics.szErr;
        EXPECT_EQ(ics.szErr, "");

        std::vector<std::string> expected;
        for (const std::string& szLine : SplitLines(json.szOut)) {
            // Only recordings carry a channel. Rows marked "later" have a start and an end too and
            // would otherwise be expected as events.
            if (szLine.find("\"channel\"") == std::string::npos) continue;
            expected.push_back("DTSTART:" + CalendarUtc(Field(szLine, "start")) +
                               " DTEND:" + CalendarUtc(Field(szLine, "end")));
        }
        std::vector<std::string> events;
        std::string szEvent;
        for (const std::string& szLine : SplitLines(ics.szOut)) {
            // The start is held until the end of the same event arrives, so DTSTART has to come
            // before DTEND. The pairs are then compared in order, which also fixes the order of
            // the events.
            if (szLine.starts_with("DTSTART:")) szEvent = szLine;
            if (szLine.starts_with("DTEND:")) events.push_back(szEvent + " " + szLine);
        }
        // Without this, two empty lists would agree and the comparison would prove nothing.
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(events, expected);
        // SplitLines drops the CR, so the line ends the calendar format requires are checked on
        // the raw text.
        EXPECT_TRUE(ics.szOut.starts_with("BEGIN:VCALENDAR\r\n")) << ics.szOut;
        EXPECT_TRUE(ics.szOut.ends_with("END:VCALENDAR\r\n")) << ics.szOut;
    }
}

}  // namespace
}  // namespace pelkam
