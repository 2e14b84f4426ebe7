// pelkam-code plan: the recordings a list file makes in the days ahead, their clashes and tape.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/profile.h"
#include "timer/list_file.h"
#include "timer/list_row.h"
#include "timer/recording_plan.h"
#include "tools/pelkam-code/commands.h"
#include "tools/pelkam-code/entry_args.h"
#include "tools/pelkam-code/json.h"

namespace pelkam::tools {

namespace {

// The exit code of a plan in which recordings clash: it ran, and the result is not what the
// user wants.
constexpr int kExitClash = 3;

int Fail(const std::string& szMessage) {
    std::fprintf(stderr, "pelkam-code plan: %s\n", szMessage.c_str());
    return 1;
}

// Loads the list file as the window does; a file that is not there is an error here, since it
// was asked for by name.
bool LoadNamedListFile(const std::string& szPath, ListModel* pList, std::string* pszError) {
    std::size_t nSlash = szPath.rfind('/');
    std::string szDir = nSlash == std::string::npos ? "." : szPath.substr(0, nSlash + 1);
    std::string szName = nSlash == std::string::npos ? szPath : szPath.substr(nSlash + 1);
    CProfile profile;
    FileResult loaded = profile.Load(szDir, szName);
    if (!loaded.bOk) {
        *pszError = loaded.szError;
        return false;
    }
    struct stat st {};
    if (::stat(profile.GetPath().c_str(), &st) != 0) {
        *pszError = profile.GetPath() + ": cannot read: " + std::strerror(errno);
        return false;
    }
    int nLoadedKeys = 0;
    LoadListFile(profile, *pList, &nLoadedKeys);
    return true;
}

void PrintRecording(const RecordingPlan& plan, const PlannedRecording& r, const ListModel& list) {
    CJsonWriter w;
    w.BeginObject()
        .Int("row", r.nRow)
        .String("start", FormatPlanTime(plan, r.nStart))
        .String("end", FormatPlanTime(plan, r.nEnd))
        .String("channel", list.GetCell(r.nRow, 3))
        .String("mode", r.bTriple ? "３倍" : "標準");
    w.Key("clashes").BeginArray();
    for (int nRow : r.clashRows) w.Int(nRow);
    w.EndArray().EndObject();
    std::puts(w.Text().c_str());
}

void PrintSkippedRow(const RecordingPlan& plan, int nRow) {
    const PlanRow& row = plan.rows[nRow];
    CJsonWriter w;
    w.BeginObject().Int("row", nRow).String("reason", PlanRowReason(row.nState));
    if (row.nState == PlanRowState::kLater) {
        w.String("start", FormatPlanTime(plan, row.nFirstStart))
            .String("end", FormatPlanTime(plan, row.nFirstEnd));
    }
    w.EndObject();
    std::puts(w.Text().c_str());
}

}  // namespace

int RunPlan(int argc, char** argv) {
    std::optional<std::string> szFile;
    std::optional<std::time_t> now;
    int nDays = kPlanDefaultDays;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            return PrintHelp();
        }
        bool bNow = std::strcmp(argv[i], "--now") == 0;
        bool bDays = std::strcmp(argv[i], "--days") == 0;
        if (bNow || bDays) {
            if (i + 1 >= argc) return UsageError("plan", std::string(argv[i]) + " needs a value");
            const char* szValue = argv[++i];
            if (bDays) {
                if (!ParseDecimal(szValue, &nDays) || nDays < kPlanMinDays ||
                    nDays > kPlanMaxDays) {
                    return UsageError("plan", std::string("--days: '") + szValue +
                                                  "' is not a number of days from 1 to " +
                                                  std::to_string(kPlanMaxDays));
                }
                continue;
            }
            std::time_t t = 0;
            if (!ParseLocalTime(szValue, &t)) {
                return UsageError("plan", std::string("--now: '") + szValue +
                                              "' is not a local time YYYY-MM-DDTHH:MM");
            }
            now = t;
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            return UsageError("plan", std::string("unknown flag '") + argv[i] + "'");
        } else if (!szFile) {
            szFile = argv[i];
        } else {
            return UsageError("plan", std::string("unexpected argument '") + argv[i] + "'");
        }
    }
    if (!szFile || szFile->empty()) return UsageError("plan", "FILE is missing");

    MemoryListModel list;
    std::string szError;
    if (!LoadNamedListFile(*szFile, &list, &szError)) return Fail(szError);

    // The row check reads the clock; it sees the same moment as the plan.
    FakeClock fixed(now.value_or(GetClock().Now()));
    SetClock(&fixed);
    RecordingPlan plan = PlanRecordings(list, fixed.Now(), nDays);
    SetClock(nullptr);

    for (const PlannedRecording& r : plan.recordings) PrintRecording(plan, r, list);
    for (int i = 0; i < static_cast<int>(plan.rows.size()); ++i) {
        if (plan.rows[i].nState != PlanRowState::kPlanned) PrintSkippedRow(plan, i);
    }
    CJsonWriter w;
    w.BeginObject()
        .Int("clashes", static_cast<long long>(plan.clashes.size()))
        .Int("minutes_sp", plan.total.nMinutesSp)
        .Int("minutes_ep", plan.total.nMinutesEp)
        .Int("tape_sp_minutes", plan.total.nTapeSpMinutes)
        .EndObject();
    std::puts(w.Text().c_str());
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        return Fail(std::string("cannot write the plan: ") + std::strerror(errno));
    }
    return plan.clashes.empty() ? 0 : kExitClash;
}

}  // namespace pelkam::tools
