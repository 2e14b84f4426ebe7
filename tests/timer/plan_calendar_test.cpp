// The plan as an iCalendar file: its whole text for a small list, the times in zones with and
// without a name, the words of each event, UIDs that stay, and the atomic save.
#include "timer/plan_calendar.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "tests/support/scoped_tz.h"
#include "tests/support/temp_dir.h"

namespace pelkam {
namespace {

using pelkam::testing::CScopedTz;

ListCells Row(const char* szDay, const char* szStart, const char* szEnd,
              const char* szChannel = "4", const char* szComment = "",
              const char* szMode = "標準") {
    return {szDay, szStart, szEnd, szChannel, szMode, "ﾋﾞｸﾀｰ1[A]", szComment};
}

// The calendar of rows at a local moment (year, month, day, hour, minute) in the zone in force,
// with the row check's clock at the same moment, as pelkam-code has it.
class CCalendarOf {
  public:
    CCalendarOf(const std::vector<ListCells>& rows, const int (&nNow)[5], int nDays,
                const std::string& szZone)
        : m_clock(MakeLocalTime(nNow[0], nNow[1], nNow[2], nNow[3], nNow[4])) {
        SetClock(&m_clock);
        for (const ListCells& cells : rows) {
            m_list.InsertRow(m_list.GetRowCount());
            m_list.SetRow(m_list.GetRowCount() - 1, cells);
        }
        const RecordingPlan plan = PlanRecordings(m_list, m_clock.Now(), nDays);
        m_szText = PlanCalendarText(plan, m_list, m_clock.Now(), szZone);
    }
    ~CCalendarOf() { SetClock(nullptr); }

    const std::string& Text() const { return m_szText; }

    // The lines of the text with the folded ones joined again (RFC 5545 folds at 75 octets).
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (std::size_t n = 0; n < m_szText.size();) {
            const std::size_t nEnd = m_szText.find("\r\n", n);
            if (nEnd == std::string::npos) break;
            const std::string szLine = m_szText.substr(n, nEnd - n);
            if (szLine.starts_with(' ') && !lines.empty()) {
                lines.back() += szLine.substr(1);
            } else {
                lines.push_back(szLine);
            }
            n = nEnd + 2;
        }
        return lines;
    }

    // Each VEVENT's lines, BEGIN and END left out.
    std::vector<std::vector<std::string>> Events() const {
        std::vector<std::vector<std::string>> events;
        bool bIn = false;
        for (const std::string& szLine : Lines()) {
            if (szLine == "BEGIN:VEVENT") {
                events.emplace_back();
                bIn = true;
            } else if (szLine == "END:VEVENT") {
                bIn = false;
            } else if (bIn) {
                events.back().push_back(szLine);
            }
        }
        return events;
    }

  private:
    CFakeClock m_clock;
    CMemoryListModel m_list;
    std::string m_szText;
};

// The line of a property (with its parameters), "" when the event has none.
std::string Property(const std::vector<std::string>& event, std::string_view szName) {
    for (const std::string& szLine : event) {
        if (szLine.starts_with(szName) && szLine.size() > szName.size() &&
            (szLine[szName.size()] == ':' || szLine[szName.size()] == ';')) {
            return szLine;
        }
    }
    return "";
}

// Everything of a small calendar, byte for byte: the UIDs are part of what a calendar that
// imported the file before holds, so they may not change from one version to the next either.
TEST(PlanCalendarTest, TheWholeTextOfASmallPlan) {
    CScopedTz tz("Asia/Tokyo");
    const CCalendarOf cal({Row("木", "21:00", "22:00", "4", "ニュース"),
                           Row("木", "21:30", "22:30", "BS5", "", "３倍")},
                          {2026, 12, 20, 10, 30}, 7, "Asia/Tokyo");
    EXPECT_EQ(cal.Text(),
              "BEGIN:VCALENDAR\r\n"
              "VERSION:2.0\r\n"
              "PRODID:-//Pelkam//Pelkam " PELKAM_VERSION
              "//JA\r\n"
              "BEGIN:VTIMEZONE\r\n"
              "TZID:Asia/Tokyo\r\n"
              "BEGIN:STANDARD\r\n"
              "TZNAME:JST\r\n"
              "TZOFFSETFROM:+0900\r\n"
              "TZOFFSETTO:+0900\r\n"
              "DTSTART:20261219T000000\r\n"
              "END:STANDARD\r\n"
              "END:VTIMEZONE\r\n"
              "BEGIN:VEVENT\r\n"
              "UID:0e4d5f16bbe83fa8-1@pelkam\r\n"
              "DTSTAMP:20261220T013000Z\r\n"
              "DTSTART;TZID=Asia/Tokyo:20261224T210000\r\n"
              "DTEND;TZID=Asia/Tokyo:20261224T220000\r\n"
              "SUMMARY:CH4 ニュース\r\n"
              "DESCRIPTION:標準、1行目\\n重なり: 2行目\r\n"
              "END:VEVENT\r\n"
              "BEGIN:VEVENT\r\n"
              "UID:1f28001d3442f9ca-1@pelkam\r\n"
              "DTSTAMP:20261220T013000Z\r\n"
              "DTSTART;TZID=Asia/Tokyo:20261224T213000\r\n"
              "DTEND;TZID=Asia/Tokyo:20261224T223000\r\n"
              "SUMMARY:BS5\r\n"
              "DESCRIPTION:３倍、2行目\\n重なり: 1行目\r\n"
              "END:VEVENT\r\n"
              "END:VCALENDAR\r\n");
}

struct ZoneCase {
    const char* szName;
    const char* szTz;
    const char* szZone;  // the name the caller found for it
    const char* szDtstart;
    const char* szDtend;
    const char* szTzid;  // the VTIMEZONE's, "" for none
};

void PrintTo(const ZoneCase& c, std::ostream* pOut) { *pOut << c.szName; }

// Sunday 28 March 2027, 1:30 to 3:30 on the clocks: in Berlin the night the clocks go forward,
// so 120 minutes on the clocks are 60 of the world's.
const ZoneCase kZoneCases[] = {
    {"BerlinByName", "Europe/Berlin", "Europe/Berlin", "DTSTART;TZID=Europe/Berlin:20270328T013000",
     "DTEND;TZID=Europe/Berlin:20270328T033000", "Europe/Berlin"},
    {"BerlinRuleInUtc", "CET-1CEST,M3.5.0,M10.5.0/3", "", "DTSTART:20270328T003000Z",
     "DTEND:20270328T013000Z", ""},
    {"TokyoByName", "Asia/Tokyo", "Asia/Tokyo", "DTSTART;TZID=Asia/Tokyo:20270328T013000",
     "DTEND;TZID=Asia/Tokyo:20270328T033000", "Asia/Tokyo"},
    {"TokyoRuleInUtc", "JST-9", "", "DTSTART:20270327T163000Z", "DTEND:20270327T183000Z", ""},
    // UTC itself needs no VTIMEZONE.
    {"Utc", "UTC", "UTC", "DTSTART:20270328T013000Z", "DTEND:20270328T033000Z", ""},
    // A name the zone data does not know is no zone to name.
    {"UnknownName", "JST-9", "Nowhere/Atlantis", "DTSTART:20270327T163000Z",
     "DTEND:20270327T183000Z", ""},
};

class PlanCalendarZoneTest : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(PlanCalendarZoneTest, TimesInTheNamedZoneOrInUtc) {
    const ZoneCase& c = GetParam();
    CScopedTz tz(c.szTz);
    const CCalendarOf cal({Row("日", "1:30", "3:30")}, {2027, 3, 27, 10, 30}, 3, c.szZone);
    const auto events = cal.Events();
    ASSERT_EQ(events.size(), 1u) << cal.Text();
    EXPECT_EQ(Property(events[0], "DTSTART"), c.szDtstart);
    EXPECT_EQ(Property(events[0], "DTEND"), c.szDtend);
    const std::vector<std::string> lines = cal.Lines();
    std::vector<std::string> tzids;
    for (const std::string& szLine : lines) {
        if (szLine.starts_with("TZID:")) tzids.push_back(szLine.substr(5));
    }
    EXPECT_EQ(tzids, *c.szTzid ? std::vector<std::string>{c.szTzid} : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Table, PlanCalendarZoneTest, ::testing::ValuesIn(kZoneCases),
                         [](const auto& info) { return std::string(info.param.szName); });

// The zone's VTIMEZONE says when the clocks change within the plan, and nothing of the zone's
// past before it.
TEST(PlanCalendarTest, TheZoneGivesTheChangeWithinThePlanAndNoHistory) {
    CScopedTz tz("Europe/Berlin");
    const CCalendarOf cal({Row("日", "1:30", "3:30")}, {2027, 3, 27, 10, 30}, 3, "Europe/Berlin");
    const std::string& sz = cal.Text();
    EXPECT_NE(sz.find("BEGIN:DAYLIGHT\r\nTZNAME:CEST\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\n"
                      "DTSTART:20270328T020000\r\n"),
              std::string::npos)
        << sz;
    EXPECT_EQ(sz.find("DTSTART:19"), std::string::npos) << sz;
    EXPECT_EQ(sz.find("X-LIC-LOCATION"), std::string::npos) << sz;
}

struct WordsCase {
    const char* szName;
    std::vector<ListCells> rows;
    int nEvent;  // in time order
    const char* szSummary;
    const char* szDescription;
};

void PrintTo(const WordsCase& c, std::ostream* pOut) { *pOut << c.szName; }

std::vector<ListCells> Copies(const ListCells& cells, int nCopies) {
    return std::vector<ListCells>(static_cast<std::size_t>(nCopies), cells);
}

const WordsCase kWordsCases[] = {
    {"ChannelAndComment",
     {Row("木", "21:00", "22:00", "12", "ニュース")},
     0,
     "SUMMARY:CH12 ニュース",
     "DESCRIPTION:標準、1行目"},
    {"ChannelWithoutComment",
     {Row("木", "21:00", "22:00", "12")},
     0,
     "SUMMARY:CH12",
     "DESCRIPTION:標準、1行目"},
    {"BsChannelTriple",
     {Row("木", "21:00", "22:00", "BS5", "映画", "３倍")},
     0,
     "SUMMARY:BS5 映画",
     "DESCRIPTION:３倍、1行目"},
    // The text's own marks are escaped; control characters, which a text may not hold, are
    // marked as what could not be kept.
    {"EscapedAndControl",
     {Row("木", "21:00", "22:00", "4",
          "a;b\\c\x01"
          "d")},
     0,
     "SUMMARY:CH4 a\\;b\\\\c\uFFFDd",
     "DESCRIPTION:標準、1行目"},
    {"Clashes",
     {Row("木", "21:00", "22:00"), Row("木", "7:00", "8:00"), Row("木", "21:30", "23:00"),
      Row("木", "21:45", "22:15")},
     1,
     "SUMMARY:CH4",
     "DESCRIPTION:標準、1行目\\n重なり: 3行目、4行目"},
    {"MoreClashesCounted", Copies(Row("木", "21:00", "22:00"), 19), 18, "SUMMARY:CH4",
     "DESCRIPTION:標準、19行目\\n重なり: 1行目、2行目、3行目、4行目、5行目、6行目、7行目、8行目、"
     "9行目、10行目、11行目、12行目、13行目、14行目、15行目、16行目、ほか2行"},
};

class PlanCalendarWordsTest : public ::testing::TestWithParam<WordsCase> {};

TEST_P(PlanCalendarWordsTest, SummaryAndDescription) {
    const WordsCase& c = GetParam();
    CScopedTz tz("Asia/Tokyo");
    const CCalendarOf cal(c.rows, {2026, 12, 20, 10, 30}, 7, "Asia/Tokyo");
    const auto events = cal.Events();
    ASSERT_GT(events.size(), static_cast<std::size_t>(c.nEvent)) << cal.Text();
    EXPECT_EQ(Property(events[c.nEvent], "SUMMARY"), c.szSummary);
    EXPECT_EQ(Property(events[c.nEvent], "DESCRIPTION"), c.szDescription);
}

INSTANTIATE_TEST_SUITE_P(Table, PlanCalendarWordsTest, ::testing::ValuesIn(kWordsCases),
                         [](const auto& info) { return std::string(info.param.szName); });

std::vector<std::string> Uids(const CCalendarOf& cal) {
    std::vector<std::string> uids;
    for (const auto& event : cal.Events()) uids.push_back(Property(event, "UID").substr(4));
    return uids;
}

// A calendar that reads the file again knows each event by its UID: it follows the row's text
// and the start, not where the row stands or when the file was made; two rows alike each keep
// their own.
TEST(PlanCalendarTest, UidsFollowTheRowAndItsStart) {
    CScopedTz tz("Asia/Tokyo");
    const ListCells news = Row("木[毎]", "21:00", "22:00", "4", "ニュース");
    const ListCells weather = Row("金", "7:00", "7:30", "8", "天気");
    const std::vector<std::string> first =
        Uids(CCalendarOf({news, weather}, {2026, 12, 20, 10, 30}, 14, "Asia/Tokyo"));
    ASSERT_EQ(first.size(), 3u);  // the weekly row twice
    EXPECT_NE(first[0], first[2]);
    EXPECT_NE(first[0], first[1]);

    // Rows swapped, a minute later, in another form of the times: the same events.
    const std::vector<std::string> again =
        Uids(CCalendarOf({weather, news}, {2026, 12, 20, 10, 31}, 14, ""));
    EXPECT_EQ(again, first);

    // A second row alike at the same start: an event of its own, beside the first's.
    const std::vector<std::string> doubled =
        Uids(CCalendarOf({news, weather, news}, {2026, 12, 20, 10, 30}, 14, "Asia/Tokyo"));
    ASSERT_EQ(doubled.size(), 5u);
    EXPECT_EQ(doubled[0], first[0]);
    EXPECT_EQ(doubled[1], first[0].substr(0, first[0].find('-')) + "-2@pelkam");
    EXPECT_EQ(doubled[2], first[1]);

    // Another comment is another row.
    ListCells renamed = news;
    renamed[6] = "ニュース7";
    const std::vector<std::string> other =
        Uids(CCalendarOf({renamed}, {2026, 12, 20, 10, 30}, 7, "Asia/Tokyo"));
    ASSERT_EQ(other.size(), 1u);
    EXPECT_NE(other[0], first[0]);
}

TEST(PlanCalendarTest, APlanWithoutRecordingsIsAnEmptyCalendar) {
    CScopedTz tz("Europe/Berlin");
    const CCalendarOf cal({{"-", "", "", "", "", "", ""}}, {2026, 12, 20, 10, 30}, 7,
                          "Europe/Berlin");
    EXPECT_EQ(cal.Text(),
              "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Pelkam//Pelkam " PELKAM_VERSION
              "//JA\r\nEND:VCALENDAR\r\n");
}

TEST(PlanCalendarSaveTest, ReplacesTheFileWholeOrLeavesItAsItWas) {
    testing::CTempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    const std::string szPath = dir.Path() + "/plan.ics";
    testing::WriteFileBytes(szPath, "old");
    ASSERT_TRUE(SavePlanCalendar(szPath, "BEGIN:VCALENDAR\r\n").bOk);
    EXPECT_EQ(testing::ReadFileBytes(szPath), "BEGIN:VCALENDAR\r\n");

    // A folder in the file's place cannot be replaced; nothing is left beside it.
    std::filesystem::create_directory(dir.Dir() / "folder.ics");
    const FileResult r = SavePlanCalendar(dir.Path() + "/folder.ics", "x");
    EXPECT_FALSE(r.bOk);
    EXPECT_EQ(r.step, FileStep::kReplace);
    EXPECT_TRUE(std::filesystem::is_directory(dir.Dir() / "folder.ics"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Dir()), {}), 2);

    const FileResult missing = SavePlanCalendar(dir.Path() + "/no/plan.ics", "x");
    EXPECT_FALSE(missing.bOk);
    EXPECT_EQ(missing.step, FileStep::kCreateTemporary);
}

}  // namespace
}  // namespace pelkam
