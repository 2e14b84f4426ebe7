// pelkam-code plan: the recordings a list file makes in the days ahead, their clashes and tape.
#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/local_zone.h"
#include "timer/list_row.h"
#include "timer/plan_calendar.h"
#include "timer/recording_plan.h"
#include "tools/pelkam-code/commands.h"
#include "tools/pelkam-code/json.h"
#include "tools/pelkam-code/named_list_file.h"
#include "tools/pelkam-code/output.h"
#include "tools/pelkam-code/scoped_now.h"

namespace pelkam::tools {

namespace {

// The exit code of a plan in which recordings clash: it ran, and the result is not what the
// user wants.
constexpr int kExitClash = 3;

void PrintRecording(const RecordingPlan& plan, const PlannedRecording& r, const ListModel& list) {
    CJsonWriter w;
    w.BeginObject()
        .Int("row", r.nRow)
        .String("start", FormatPlanTime(plan, r.nStart))
        .String("end", FormatPlanTime(plan, r.nEnd))
        .String("channel", list.GetCell(r.nRow, kChannelColumn))
        .String("mode", r.bTriple ? "３倍" : "標準");
    w.Key("clashes").BeginArray();
    for (int nRow : r.clashRows) w.Int(nRow);
    w.EndArray();
    if (r.nMoreClashRows > 0) w.Int("more_clashes", r.nMoreClashRows);
    w.EndObject();
    WriteLine(w.Text());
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
    WriteLine(w.Text());
}

}  // namespace

int RunPlan(int argc, char** argv) {
    CCommandLine line;
    const int nExit =
        ParseCommandLine(argc, argv, {"--now", "--days", "--format"}, Positionals::kOneFile, &line);
    if (nExit >= 0) return nExit;
    const std::string& szFile = line.GetPositionals()[0];
    const std::optional<std::time_t> now = line.Time("--now");
    const int nDays = line.Number("--days").value_or(kPlanDefaultDays);

    CMemoryListModel list;
    std::string szError;
    if (!LoadNamedListFile(szFile, &list, &szError)) return ReportFailure("plan", szError);

    // The row check reads the clock; it sees the same moment as the plan.
    const std::time_t moment = now.value_or(GetClock().Now());
    RecordingPlan plan;
    {
        const CScopedNow fixedClock(moment);
        plan = PlanRecordings(list, moment, nDays);
    }

    const int nPlanExit = plan.nClashes == 0 ? 0 : kExitClash;
    if (line.Text("--format") == "ics") {
        // The plan's moment is the calendar's stamp: with --now the file is the same in every
        // run, and without it the stamp is the moment the file was made.
        WriteOut(PlanCalendarText(plan, list, moment, LocalZoneName()));
        return nPlanExit;
    }
    for (const PlannedRecording& r : plan.recordings) PrintRecording(plan, r, list);
    for (int i = 0; i < static_cast<int>(plan.rows.size()); ++i) {
        if (plan.rows[i].nState != PlanRowState::kPlanned) PrintSkippedRow(plan, i);
    }
    CJsonWriter w;
    w.BeginObject()
        .Int("clashes", plan.nClashes)
        .Int("minutes_sp", plan.total.nMinutesSp)
        .Int("minutes_ep", plan.total.nMinutesEp)
        .Int("tape_sp_minutes", plan.total.nTapeSpMinutes)
        .EndObject();
    WriteLine(w.Text());
    return nPlanExit;
}

}  // namespace pelkam::tools
