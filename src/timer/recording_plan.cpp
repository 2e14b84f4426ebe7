// The recordings ahead: each row's recordings from its target date on, the clashes found by a
// sweep over the recordings in time order, and the tape they take.
#include "timer/recording_plan.h"

#include <algorithm>
#include <cstdio>

#include "platform/clock.h"
#include "timer/list_row.h"

namespace pelkam {

namespace {

// The weekdays a day code names, as a bit per weekday (bit 0 Sunday).
unsigned WeekdayBits(int nDay) {
    switch (nDay) {
        case DayCode::kSunToSat:
            return 0x7F;
        case DayCode::kMonToSat:
            return 0x7E;
        case DayCode::kMonToFri:
            return 0x3E;
        default:
            return nDay >= DayCode::kSunday && nDay <= DayCode::kSaturday ? 1u << nDay : 0;
    }
}

class CPlanBuilder {
  public:
    CPlanBuilder(std::time_t now, int nDays) {
        m_plan.now = LocalTime(now);
        m_plan.nNow = m_plan.now.tm_hour * 60 + m_plan.now.tm_min;
        m_plan.nDays = std::clamp(nDays, kPlanMinDays, kPlanMaxDays);
        m_plan.nLastStart = m_plan.nDays * kMinutesPerDay + m_plan.nNow;
        m_plan.dates.reserve(m_plan.nDays + 2);
        for (int k = 0; k <= m_plan.nDays + 1; ++k) {
            m_plan.dates.push_back(AddCalendarDays(m_plan.now, k));
        }
    }

    void Reserve(int nRows) {
        m_plan.rows.reserve(nRows);
        m_plan.recordings.reserve(static_cast<std::size_t>(nRows) * 2);
    }

    void AddRow(const ListCells& cells) {
        const int nRow = static_cast<int>(m_plan.rows.size());
        PlanRow& row = m_plan.rows.emplace_back();
        ListRowValues values = ParseListRow(cells);
        const TimerEntry& e = values.entry;
        // The rows the batch sends, and the day patterns it passes over for their pattern alone.
        const BatchSkip skip = GetBatchSkip(values);
        if (skip == BatchSkip::kSeparator || skip == BatchSkip::kInvalid) {
            row.nState =
                skip == BatchSkip::kSeparator ? PlanRowState::kSeparator : PlanRowState::kInvalid;
            return;
        }
        const bool bPattern = skip == BatchSkip::kPattern;

        const int nStartOfDay = e.nStartHour * 60 + e.nStartMinute;
        int nEndOfDay = e.nEndHour * 60 + e.nEndMinute;
        if (nEndOfDay <= nStartOfDay) nEndOfDay += kMinutesPerDay;
        // The timer code of a row with weeks ahead carries the weeks instead of the weekly mark.
        const bool bRepeats = bPattern || (e.bWeekly && e.nWeeksAhead <= 0);

        int nFirstStart = -1;
        bool bPlanned = false;
        const unsigned nWeekdays = WeekdayBits(e.nDay);
        for (int nWeekday = 0; nWeekday < 7; ++nWeekday) {
            if ((nWeekdays & (1u << nWeekday)) == 0) continue;
            int nDaysAhead =
                TargetDaysAhead(m_plan.now, nWeekday, e.nStartHour, e.nStartMinute, e.nWeeksAhead);
            int nStart = nDaysAhead * kMinutesPerDay + nStartOfDay;
            if (nFirstStart < 0 || nStart < nFirstStart) nFirstStart = nStart;
            for (; nStart <= m_plan.nLastStart; nStart += 7 * kMinutesPerDay) {
                m_plan.recordings.push_back(
                    {nRow, nStart, nStart + nEndOfDay - nStartOfDay, e.bTriple, {}});
                bPlanned = true;
                if (!bRepeats) break;
            }
        }
        row.nState = bPlanned ? PlanRowState::kPlanned : PlanRowState::kLater;
        row.nFirstStart = nFirstStart;
        row.nFirstEnd = nFirstStart + nEndOfDay - nStartOfDay;
    }

    RecordingPlan Finish() {
        std::vector<PlannedRecording>& recs = m_plan.recordings;
        std::sort(recs.begin(), recs.end(),
                  [](const PlannedRecording& a, const PlannedRecording& b) {
                      if (a.nStart != b.nStart) return a.nStart < b.nStart;
                      if (a.nRow != b.nRow) return a.nRow < b.nRow;
                      return a.nEnd < b.nEnd;
                  });
        FindClashes();
        CountTape();
        return std::move(m_plan);
    }

  private:
    // In time order, every recording that has not ended when the next one starts overlaps it.
    // The set of those still running holds only recordings that clash with the next one, so the
    // sweep costs the sort plus the number of clashes, and it finds them in the order of the
    // later one's start (the overlap's start), each with the earlier ones in time order.
    void FindClashes() {
        std::vector<PlannedRecording>& recs = m_plan.recordings;
        std::vector<int> running;
        std::vector<int> clashCounts(recs.size(), 0);
        for (int i = 0; i < static_cast<int>(recs.size()); ++i) {
            const int nStart = recs[i].nStart;
            std::erase_if(running, [&](int j) { return recs[j].nEnd <= nStart; });
            for (int j : running) {
                m_plan.clashes.push_back({j, i, nStart, std::min(recs[i].nEnd, recs[j].nEnd)});
                ++clashCounts[j];
                ++clashCounts[i];
            }
            running.push_back(i);
        }
        for (std::size_t i = 0; i < recs.size(); ++i) recs[i].clashRows.reserve(clashCounts[i]);
        for (const PlanClash& c : m_plan.clashes) {
            recs[c.nFirst].clashRows.push_back(recs[c.nSecond].nRow);
            recs[c.nSecond].clashRows.push_back(recs[c.nFirst].nRow);
        }
        for (PlannedRecording& r : recs) {
            if (r.clashRows.size() < 2) continue;
            std::sort(r.clashRows.begin(), r.clashRows.end());
            r.clashRows.erase(std::unique(r.clashRows.begin(), r.clashRows.end()),
                              r.clashRows.end());
        }
    }

    // A recording counts on the day it starts, in full: where two clash, the figures are what
    // the plan asks of the tape, an upper bound of what the recorder makes.
    void CountTape() {
        std::vector<PlanTape> perDay(m_plan.nDays + 1);
        for (const PlannedRecording& r : m_plan.recordings) {
            PlanTape& day = perDay[r.nStart / kMinutesPerDay];
            (r.bTriple ? day.nMinutesEp : day.nMinutesSp) += r.nEnd - r.nStart;
        }
        PlanTape sum;
        for (PlanTape& day : perDay) {
            sum.nMinutesSp += day.nMinutesSp;
            sum.nMinutesEp += day.nMinutesEp;
            sum.nTapeSpMinutes = sum.nMinutesSp + (sum.nMinutesEp + 2) / 3;
            day = sum;
        }
        m_plan.tapeByDay = std::move(perDay);
        m_plan.total = sum;
    }

    RecordingPlan m_plan;
};

}  // namespace

const char* PlanRowReason(int nState) {
    switch (nState) {
        case PlanRowState::kSeparator:
            return "separator";
        case PlanRowState::kInvalid:
            return "invalid";
        case PlanRowState::kLater:
            return "later";
        default:
            return "";
    }
}

RecordingPlan PlanRecordings(const ListModel& list, std::time_t now, int nDays) {
    CPlanBuilder builder(now, nDays);
    builder.Reserve(list.GetRowCount());
    for (int i = 0; i < list.GetRowCount(); ++i) builder.AddRow(list.GetRow(i));
    return builder.Finish();
}

RecordingPlan PlanRecordings(const std::vector<ListCells>& rows, std::time_t now, int nDays) {
    CPlanBuilder builder(now, nDays);
    builder.Reserve(static_cast<int>(rows.size()));
    for (const ListCells& cells : rows) builder.AddRow(cells);
    return builder.Finish();
}

PlanMoment PlanLocalTime(const RecordingPlan& plan, int nPlanMinute) {
    const int nDay = nPlanMinute / kMinutesPerDay;
    const int nOfDay = nPlanMinute % kMinutesPerDay;
    PlanMoment m;
    m.date = nDay < static_cast<int>(plan.dates.size()) ? plan.dates[nDay]
                                                        : AddCalendarDays(plan.now, nDay);
    m.nHour = nOfDay / 60;
    m.nMinute = nOfDay % 60;
    return m;
}

std::string FormatPlanTime(const RecordingPlan& plan, int nPlanMinute) {
    PlanMoment m = PlanLocalTime(plan, nPlanMinute);
    char sz[48];
    std::snprintf(sz, sizeof sz, "%04d-%02d-%02dT%02d:%02d", m.date.nYear, m.date.nMonth,
                  m.date.nDay, m.nHour, m.nMinute);
    return sz;
}

}  // namespace pelkam
