// The recordings a timer list makes in the days ahead: when each row records, which recordings
// clash, and how much tape they take.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "timer/list_model.h"
#include "timer/timer_entry.h"

namespace pelkam {

inline constexpr int kPlanDefaultDays = 14;
inline constexpr int kPlanMinDays = 1;
inline constexpr int kPlanMaxDays = 366;
inline constexpr int kMinutesPerDay = 24 * 60;

// What the plan says of a row.
namespace PlanRowState {
inline constexpr int kPlanned = 0;    // records at least once within the days
inline constexpr int kSeparator = 1;  // a separator row
inline constexpr int kInvalid = 2;    // fails the row check (a day pattern: for another reason)
inline constexpr int kLater = 3;      // its first recording lies beyond the days
}  // namespace PlanRowState

// "separator", "invalid" or "later"; "" for a planned row.
const char* PlanRowReason(int nState);

// Times in a plan are plan minutes: wall-clock minutes from the local midnight that began the
// day of the plan's moment, so day k at h:m is k * 1440 + h * 60 + m. The recorder keeps wall
// time, so a recording from 1:30 to 3:30 lasts 120 minutes also on the night the clocks go
// forward, and days are calendar days as the target date counts them.

// A recording names at most this many of the rows it clashes with and counts the others, so
// that a plan stays small however crowded its list; no ordinary list comes near it.
inline constexpr int kPlanClashRowsNamed = 16;

struct PlannedRecording {
    int nRow = -1;
    int nStart = 0;  // plan minutes
    int nEnd = 0;    // plan minutes, after nStart (an end not after the start is the next day's)
    bool bTriple = false;
    // The rows of the recordings it overlaps, ascending, each once; of more than
    // kPlanClashRowsNamed rows the first so many, and how many others in nMoreClashRows.
    std::vector<int> clashRows;
    int nMoreClashRows = 0;
};

// Two recordings that overlap by at least one minute; the recorder can make only one of them.
struct PlanClash {
    int nFirst = -1;        // index into recordings: the earlier of the two in time order
    int nSecond = -1;       // index into recordings: the later, whose start begins the overlap
    int nOverlapStart = 0;  // plan minutes
    int nOverlapEnd = 0;    // plan minutes, after nOverlapStart

    bool operator==(const PlanClash&) const = default;
};

// Plan minutes from nStart up to nEnd.
struct PlanSpan {
    int nStart = 0;
    int nEnd = 0;

    bool operator==(const PlanSpan&) const = default;
};

struct PlanRow {
    int nState = PlanRowState::kInvalid;
    // A day pattern that passes the row check but for its pattern: planned, and passed over by
    // the list's "送信", since a pattern has no date.
    bool bPattern = false;
    // The row's first recording for kPlanned and kLater (plan minutes; -1 otherwise).
    int nFirstStart = -1;
    int nFirstEnd = -1;
};

// Minutes of recordings by tape mode; a ３倍 minute takes a third of a 標準 minute of tape.
struct PlanTape {
    int nMinutesSp = 0;      // 標準
    int nMinutesEp = 0;      // ３倍
    int nTapeSpMinutes = 0;  // the tape they fill, in 標準 minutes, rounded up
};

struct RecordingPlan {
    std::tm now{};  // the local calendar time the plan was made at
    int nNow = 0;   // the same in plan minutes (seconds dropped)
    int nDays = 0;
    // Recordings start after nNow and no later than nLastStart, the same wall-clock time nDays
    // calendar days on: a start at the minute of now is past, as for the target date, so that
    // minute nDays later belongs to the plan, and in 14 days a weekly row records twice.
    int nLastStart = 0;
    std::vector<PlanRow> rows;                 // one per row of the list
    std::vector<PlannedRecording> recordings;  // by start, then row, then end
    // How many pairs of recordings clash. The pairs themselves are not kept: a crowded list has
    // more of them than memory holds. FirstPlanClashes and the like find those asked for again,
    // from the longest recording's minutes and the recordings' ends in ascending order.
    long long nClashes = 0;
    int nLongest = 0;
    std::vector<int> endsInOrder;
    // tapeByDay[k]: the recordings that start on days 0 to k; nDays + 1 entries.
    std::vector<PlanTape> tapeByDay;
    PlanTape total;
    std::vector<LocalDate> dates;  // dates[k]: the date of day k, for k = 0 to nDays + 1
};

// The plan of the rows for the nDays days after now (clamped to kPlanMinDays..kPlanMaxDays).
// A row is read as ParseListRow reads it and checked by the row check. A row that passes records
// first on its target date at its start time, a weekly one again every 7 days; a row with weeks
// ahead records once, also when weekly, since its timer code carries the weeks and not the
// weekly mark. A day pattern fails the row check for its pattern alone; when the rest of the
// check holds, the row records on every day the pattern names, each first on that weekday's
// target date (today when the start is still to come), weekly or not.
RecordingPlan PlanRecordings(const ListModel& list, std::time_t now, int nDays = kPlanDefaultDays);
RecordingPlan PlanRecordings(const std::vector<ListCells>& rows, std::time_t now,
                             int nDays = kPlanDefaultDays);

// The first nMax clashes of the plan, in the order of the later recording (whose start begins
// the overlap), then of the earlier one.
std::vector<PlanClash> FirstPlanClashes(const RecordingPlan& plan, int nMax);
// The same of the clashes that one recording takes part in, and that any recording of one row
// takes part in (a clash between two of them once); *pnCount (may be null) receives how many
// there are in all.
std::vector<PlanClash> FirstRecordingClashes(const RecordingPlan& plan, int nRecording, int nMax,
                                             long long* pnCount);
std::vector<PlanClash> FirstRowClashes(const RecordingPlan& plan, int nRow, int nMax,
                                       long long* pnCount);
// The spans in which two or more recordings run, in time order; spans that touch are one.
std::vector<PlanSpan> PlanClashSpans(const RecordingPlan& plan);

struct PlanMoment {
    LocalDate date;
    int nHour = 0;
    int nMinute = 0;
};

// The local date and wall-clock time of a plan minute (0 or more).
PlanMoment PlanLocalTime(const RecordingPlan& plan, int nPlanMinute);
// The same as local ISO 8601 text, "2026-12-24T21:00"; an end at 24:00 is 00:00 of the next day.
std::string FormatPlanTime(const RecordingPlan& plan, int nPlanMinute);

}  // namespace pelkam
