// The time of the recordings plan of 10,000 rows over 14 days, for a list whose recordings
// rarely overlap and for one where most of them do, with the parts of the time: reading the
// rows (ParseListRow and the row check) and the plan itself. Then a list of 12,000 copies of one
// weekly Sunday row, where every recording clashes with all the others of its Sunday: the time
// and the most memory of its plan in this process, of `pelkam-code plan` and of the window's
// start-up (pelkam-bench-startup), each a program of its own. Between them, the time and size of
// each plan as an iCalendar file (PlanCalendarText), and of the crowded one in
// `pelkam-code plan --format ics`.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "tests/support/child_process.h"
#include "tests/support/scoped_tz.h"
#include "tests/support/temp_dir.h"
#include "timer/list_file.h"
#include "timer/list_model.h"
#include "timer/list_row.h"
#include "timer/plan_calendar.h"
#include "timer/recording_plan.h"

namespace {

using pelkam::ListCells;

std::string Time(int nMinuteOfDay) {
    return std::to_string(nMinuteOfDay / 60) + ":" + (nMinuteOfDay % 60 < 10 ? "0" : "") +
           std::to_string(nMinuteOfDay % 60);
}

// Rows of every kind: single weekdays (some weekly, some weeks ahead), day patterns,
// separators and rows that fail the check. nSpacing minutes lie between the starts of rows of
// one weekday, and each records for nLength minutes; spacing 1 and length 1 tile the days.
std::vector<ListCells> MakeRows(int nRows, int nSpacing, int nLength) {
    static const char* const kDays[] = {"日", "月", "火", "水", "木", "金", "土"};
    std::vector<ListCells> rows;
    rows.reserve(nRows);
    for (int i = 0; i < nRows; ++i) {
        if (i % 20 == 19) {
            rows.push_back({"-", "", "", "", "", "", ""});
            continue;
        }
        std::string szDay = kDays[i % 7];
        if (i % 4 == 0) szDay += "[毎]";
        if (i % 4 == 1) szDay += "[一週間後]";
        if (i % 50 == 7) szDay = "月－金";
        int nStart = (i / 7 * nSpacing) % pelkam::kMinutesPerDay;
        int nEnd = (nStart + nLength) % pelkam::kMinutesPerDay;
        rows.push_back({szDay, Time(nStart), Time(nEnd), i % 100 == 42 ? "BS2" : "BS5",
                        i % 3 == 0 ? "３倍" : "標準", "ﾋﾞｸﾀｰ2[A]", "番組 " + std::to_string(i)});
    }
    return rows;
}

double Ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The best of a few runs, so one interruption does not make the figure.
template <typename F>
double BestMs(int nRuns, F f) {
    double best = 1e30;
    for (int i = 0; i < nRuns; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        f();
        double ms = Ms(std::chrono::steady_clock::now() - t0);
        if (ms < best) best = ms;
    }
    return best;
}

// What the crowded list's plan costs, as a program that makes it: its wall time and the most
// memory it held. False when it did not end as it should.
bool RunCrowded(const char* szWhat, const std::vector<std::string>& argv, int nWantExit) {
    namespace fs = std::filesystem;
    if (!fs::exists(argv[0])) {
        std::printf("%-32s not built\n", szWhat);
        return true;
    }
    pelkam::testing::ChildOptions options;
    options.out = pelkam::testing::ChildStream::kFile;
    options.szOutPath = "/dev/null";
    options.err = pelkam::testing::ChildStream::kFile;
    options.szErrPath = "/dev/null";
    options.env = {{"TZ", "Asia/Tokyo"}, {"PELKAM_NO_SYSTEM_PORTS", "1"}};
    const auto t0 = std::chrono::steady_clock::now();
    const pelkam::testing::ChildResult r =
        pelkam::testing::RunChild(argv, options, std::chrono::minutes(5));
    const double ms = Ms(std::chrono::steady_clock::now() - t0);
    std::printf("%-32s %10.0f ms %10.1f MB", szWhat, ms, r.nMaxRssKb / 1024.0);
    if (r.bTimedOut || r.nExit != nWantExit) {
        std::printf("  ended with %d (signal %d%s), not %d\n", r.nExit, r.nSignal,
                    r.bTimedOut ? ", killed after 5 minutes" : "", nWantExit);
        return false;
    }
    std::printf("\n");
    return true;
}

// 12,000 copies of Sunday 21:00-22:00, weekly, from Sunday 10:30: 24,000 recordings in 14 days,
// 2 x 12,000 x 11,999 / 2 clashing pairs.
int RunCrowdedList(std::time_t now) {
    constexpr int kRows = 12000;
    std::vector<ListCells> rows(kRows, {"日[毎]", "21:00", "22:00", "4", "標準", "ﾋﾞｸﾀｰ1[A]", ""});
    pelkam::RecordingPlan plan;
    const double planMs = BestMs(1, [&] { plan = pelkam::PlanRecordings(rows, now, 14); });
    std::printf("\n%d copies of one weekly Sunday row: %zu recordings, %lld clashes\n", kRows,
                plan.recordings.size(), plan.nClashes);
    std::printf("%-32s %10.0f ms\n", "the plan in this process", planMs);

    const pelkam::testing::CTempDir dir("pelkam-bench-plan");
    pelkam::CMemoryListModel list;
    for (int i = 0; i < kRows; ++i) {
        list.InsertRow(i);
        list.SetRow(i, rows[i]);
    }
    if (dir.Path().empty() || !pelkam::SaveListFile(dir.Path(), list, 0).bOk) {
        std::fprintf(stderr, "pelkam-bench-recording-plan: cannot write the crowded list\n");
        return 1;
    }
    const std::string szBin = pelkam::testing::ProgramDir();
    const std::string szList = dir.Path() + "/" + pelkam::kListFileName;
    const bool bOk =
        RunCrowded("pelkam-code plan",
                   {szBin + "/pelkam-code", "plan", szList, "--now", "2026-12-20T10:30"}, 3) &&
        RunCrowded("pelkam-code plan --format ics",
                   {szBin + "/pelkam-code", "plan", szList, "--now", "2026-12-20T10:30", "--format",
                    "ics"},
                   3) &&
        RunCrowded("window start-up, 1 s idle, end",
                   {szBin + "/pelkam-bench-startup", "--rows", std::to_string(kRows),
                    "--idle-seconds", "1"},
                   0);
    std::printf(
        "(the window's figure: from its start to its end, with the plan made at start-up;\n"
        " pelkam-bench-startup --rows %d tells when its clash count came up)\n",
        kRows);
    return bOk ? 0 : 1;
}

}  // namespace

int main() {
    const pelkam::testing::CScopedTz tz("Asia/Tokyo");
    const std::time_t now = pelkam::MakeLocalTime(2026, 12, 20, 10, 30);
    constexpr int kRows = 10000;
    constexpr double kBudgetMs = 20.0;

    const struct {
        const char* szName;
        int nSpacing, nLength;
    } kShapes[] = {
        {"few clashes", 1, 1},    // a minute each, one after the other
        {"some clashes", 1, 3},   // three minutes each, a minute apart
        {"many clashes", 7, 45},  // 45-minute programmes every 7 minutes on each weekday
    };
    struct Calendar {
        const char* szName;
        std::size_t nEvents;
        double ms, mb;
    };
    std::vector<Calendar> calendars;
    std::printf("%-13s %7s %11s %9s %10s %9s %9s  %s\n", "list", "rows", "recordings", "clashes",
                "read ms", "plan ms", "total ms", "budget");
    for (const auto& shape : kShapes) {
        std::vector<ListCells> rows = MakeRows(kRows, shape.nSpacing, shape.nLength);
        pelkam::CMemoryListModel list;
        for (int i = 0; i < kRows; ++i) {
            list.InsertRow(i);
            list.SetRow(i, rows[i]);
        }
        int nValid = 0;
        double readMs = BestMs(9, [&] {
            nValid = 0;
            for (const ListCells& cells : rows) nValid += pelkam::ParseListRow(cells).nValid;
        });
        pelkam::RecordingPlan plan;
        double totalMs = BestMs(9, [&] { plan = pelkam::PlanRecordings(list, now, 14); });
        if (nValid == 0 || plan.recordings.empty()) {
            std::fprintf(stderr, "pelkam-bench-recording-plan: the %s list planned nothing\n",
                         shape.szName);
            return 1;
        }
        std::printf("%-13s %7d %11zu %9lld %10.2f %9.2f %9.2f  %s %.0f ms\n", shape.szName, kRows,
                    plan.recordings.size(), plan.nClashes, readMs, totalMs - readMs, totalMs,
                    totalMs < kBudgetMs ? "under" : "OVER", kBudgetMs);
        std::string szCalendar;
        const double icsMs = BestMs(
            3, [&] { szCalendar = pelkam::PlanCalendarText(plan, list, now, "Asia/Tokyo"); });
        calendars.push_back({shape.szName, plan.recordings.size(), icsMs,
                             static_cast<double>(szCalendar.size()) / (1024 * 1024)});
    }
    std::printf("\n%-13s %11s %10s %9s\n", "as calendar", "events", "ics ms", "ics MB");
    for (const Calendar& c : calendars) {
        std::printf("%-13s %11zu %10.1f %9.1f\n", c.szName, c.nEvents, c.ms, c.mb);
    }
    return RunCrowdedList(now);
}
