// The recordings ahead: each row's recordings from its target date on, the rows each clashes
// with and how many pairs clash, the clashes themselves found again when asked for, and the
// tape they take.
#include "timer/recording_plan.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <utility>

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

// How many recordings start before nMinute, and how many have ended by it.
int StartedBefore(const RecordingPlan& plan, int nMinute) {
    const auto it =
        std::lower_bound(plan.recordings.begin(), plan.recordings.end(), nMinute,
                         [](const PlannedRecording& r, int nValue) { return r.nStart < nValue; });
    return static_cast<int>(it - plan.recordings.begin());
}

int EndedBy(const RecordingPlan& plan, int nMinute) {
    const auto it = std::upper_bound(plan.endsInOrder.begin(), plan.endsInOrder.end(), nMinute);
    return static_cast<int>(it - plan.endsInOrder.begin());
}

// The others that overlap recording x: those that start before it ends, less those that end
// by its start (which all start before it).
long long CountRecordingClashes(const RecordingPlan& plan, int x) {
    const PlannedRecording& r = plan.recordings[x];
    return StartedBefore(plan, r.nEnd) - 1 - EndedBy(plan, r.nStart);
}

// The recordings that still take rows, by index, as a tree of the latest end under each node:
// which of them run after a minute is found in steps that grow with what is found.
class COpenRecordings {
  public:
    explicit COpenRecordings(const std::vector<PlannedRecording>& recs) {
        while (m_nLeaves < recs.size()) {
            m_nLeaves *= 2;
            ++m_nDepth;
        }
        m_maxEnd.assign(2 * m_nLeaves, kClosed);
        for (std::size_t i = 0; i < recs.size(); ++i) m_maxEnd[m_nLeaves + i] = recs[i].nEnd;
        for (std::size_t k = m_nLeaves - 1; k >= 1; --k) Update(k);
    }

    // Appends the open recordings among the first nCount that end after nMinute, in index order.
    void FindRunningAfter(int nCount, int nMinute, std::vector<int>* pFound) const {
        // Depth first, the left child on top; a node's range follows from its number.
        std::size_t stack[2 * sizeof(std::size_t) * 8];
        int nTop = 0;
        stack[nTop++] = 1;
        while (nTop > 0) {
            const std::size_t k = stack[--nTop];
            const int nLevel = std::bit_width(k) - 1;
            const int nShift = m_nDepth - nLevel;  // the node covers 2^nShift leaves
            const std::size_t nFirst = (k - (std::size_t{1} << nLevel)) << nShift;
            if (nFirst >= static_cast<std::size_t>(nCount) || m_maxEnd[k] <= nMinute) continue;
            if (nShift == 0) {
                pFound->push_back(static_cast<int>(nFirst));
                continue;
            }
            stack[nTop++] = 2 * k + 1;
            stack[nTop++] = 2 * k;
        }
    }

    void Close(int i) {
        std::size_t k = m_nLeaves + static_cast<std::size_t>(i);
        m_maxEnd[k] = kClosed;
        for (k /= 2; k >= 1; k /= 2) Update(k);
    }

  private:
    static constexpr int kClosed = -1;  // below every plan minute

    void Update(std::size_t k) { m_maxEnd[k] = std::max(m_maxEnd[2 * k], m_maxEnd[2 * k + 1]); }

    std::size_t m_nLeaves = 1;
    int m_nDepth = 0;  // m_nLeaves is 2^m_nDepth
    std::vector<int> m_maxEnd;
};

// Counts of values 0 to nSize - 1 as they are added, and how many lie below a value.
class CCountTree {
  public:
    explicit CCountTree(int nSize) : m_counts(static_cast<std::size_t>(nSize) + 1, 0) {}

    void Add(int nValue) {
        for (std::size_t i = static_cast<std::size_t>(nValue) + 1; i < m_counts.size(); i += i & -i)
            ++m_counts[i];
    }

    long long CountBelow(int nValue) const {
        long long n = 0;
        for (std::size_t i = static_cast<std::size_t>(nValue); i > 0; i -= i & -i) n += m_counts[i];
        return n;
    }

  private:
    std::vector<long long> m_counts;
};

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
        row.bPattern = bPattern;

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
        m_plan.endsInOrder.reserve(recs.size());
        for (const PlannedRecording& r : recs) {
            m_plan.endsInOrder.push_back(r.nEnd);
            m_plan.nLongest = std::max(m_plan.nLongest, r.nEnd - r.nStart);
        }
        std::sort(m_plan.endsInOrder.begin(), m_plan.endsInOrder.end());
        m_starts.reserve(recs.size());
        for (const PlannedRecording& r : recs) m_starts.push_back(r.nStart);
        m_reach.reserve(recs.size());
        m_overlapping.reserve(recs.size());
        std::size_t nEnded = 0;  // by the start of recording i, which only moves on
        for (int i = 0; i < static_cast<int>(recs.size()); ++i) {
            m_reach.push_back(StartsBefore(recs[i].nEnd));
            // Each clash once, from its earlier recording.
            m_plan.nClashes += m_reach[i] - i - 1;
            while (nEnded < recs.size() && m_plan.endsInOrder[nEnded] <= recs[i].nStart) ++nEnded;
            m_overlapping.push_back(m_reach[i] - 1 - static_cast<int>(nEnded));
        }
        const std::vector<int> byRow = RecordingsByRow();
        NameClashRows(byRow);
        CountMoreClashRows(byRow);
        CountTape();
        return std::move(m_plan);
    }

  private:
    // The recordings in the order of their rows, each row's in time order.
    std::vector<int> RecordingsByRow() const {
        const std::vector<PlannedRecording>& recs = m_plan.recordings;
        std::vector<int> firstOfRow(m_plan.rows.size() + 1, 0);
        for (const PlannedRecording& r : recs) ++firstOfRow[r.nRow + 1];
        for (std::size_t i = 1; i < firstOfRow.size(); ++i) firstOfRow[i] += firstOfRow[i - 1];
        std::vector<int> byRow(recs.size());
        for (int i = 0; i < static_cast<int>(recs.size()); ++i)
            byRow[firstOfRow[recs[i].nRow]++] = i;
        return byRow;
    }

    int StartsBefore(int nMinute) const {
        return static_cast<int>(std::lower_bound(m_starts.begin(), m_starts.end(), nMinute) -
                                m_starts.begin());
    }

    // Row after row, each recording of the row gives the row to the recordings it overlaps,
    // until they name kPlanClashRowsNamed rows: so each names the lowest rows, ascending, and the
    // work grows with the recordings, not with the pairs that clash.
    void NameClashRows(const std::vector<int>& byRow) {
        std::vector<PlannedRecording>& recs = m_plan.recordings;
        COpenRecordings open(recs);
        std::vector<int> lastRow(recs.size(), -1);
        std::vector<int> found;
        for (int k : byRow) {
            const PlannedRecording& r = recs[k];
            if (m_overlapping[k] == 0) continue;  // most of an ordinary list's
            found.clear();
            // Those that start while it runs or at most the longest recording before: where
            // they are few, as in an ordinary list, looking at each costs less than the tree.
            const int nFrom = StartsBefore(r.nStart - m_plan.nLongest + 1);
            if (m_reach[k] - nFrom <= kFewToLookAt) {
                for (int x = nFrom; x < m_reach[k]; ++x) {
                    const bool bOpen = recs[x].clashRows.size() < kPlanClashRowsNamed;
                    if (bOpen && recs[x].nEnd > r.nStart) found.push_back(x);
                }
            } else {
                open.FindRunningAfter(m_reach[k], r.nStart, &found);
            }
            for (int x : found) {
                // A recording may overlap two of a daily row: the row counts once.
                if (x == k || lastRow[x] == r.nRow) continue;
                lastRow[x] = r.nRow;
                if (recs[x].clashRows.empty())
                    recs[x].clashRows.reserve(std::min(m_overlapping[x], kPlanClashRowsNamed));
                recs[x].clashRows.push_back(r.nRow);
                if (static_cast<int>(recs[x].clashRows.size()) == kPlanClashRowsNamed)
                    open.Close(x);
            }
        }
    }

    // A recording that names as many rows as it may can clash with more. The rows it overlaps
    // are the recordings it overlaps, less the second and further recordings of each row among
    // them. The recordings of one row last alike, so those that overlap it follow each other in
    // the row's order: the repeats are the pairs of a row's neighbours that both overlap it
    // (its own row counts when another of its recordings overlaps it).
    void CountMoreClashRows(const std::vector<int>& byRow) {
        std::vector<PlannedRecording>& recs = m_plan.recordings;
        std::vector<int> full;
        for (int i = 0; i < static_cast<int>(recs.size()); ++i) {
            if (static_cast<int>(recs[i].clashRows.size()) == kPlanClashRowsNamed)
                full.push_back(i);
        }
        if (full.empty()) return;
        std::vector<int> prevOfRow(recs.size(), -1), nextOfRow(recs.size(), -1);
        // Neighbours in a row, as the later one's start and the earlier one's end: both
        // overlap x when the later starts before x ends and the earlier ends after x starts.
        std::vector<std::pair<int, int>> neighbours;
        for (std::size_t i = 1; i < byRow.size(); ++i) {
            const int p = byRow[i - 1], q = byRow[i];
            if (recs[p].nRow != recs[q].nRow) continue;
            prevOfRow[q] = p;
            nextOfRow[p] = q;
            neighbours.emplace_back(recs[q].nStart, recs[p].nEnd);
        }
        std::sort(neighbours.begin(), neighbours.end());
        std::vector<int> ends;
        for (const auto& n : neighbours) ends.push_back(n.second);
        std::sort(ends.begin(), ends.end());
        ends.erase(std::unique(ends.begin(), ends.end()), ends.end());

        std::sort(full.begin(), full.end(),
                  [&](int a, int b) { return recs[a].nEnd < recs[b].nEnd; });
        CCountTree counted(static_cast<int>(ends.size()));
        std::size_t nAdded = 0;
        for (int x : full) {
            PlannedRecording& r = recs[x];
            for (; nAdded < neighbours.size() && neighbours[nAdded].first < r.nEnd; ++nAdded) {
                counted.Add(static_cast<int>(
                    std::lower_bound(ends.begin(), ends.end(), neighbours[nAdded].second) -
                    ends.begin()));
            }
            const int nEndedByStart = static_cast<int>(
                std::upper_bound(ends.begin(), ends.end(), r.nStart) - ends.begin());
            const long long nRepeats =
                static_cast<long long>(nAdded) - counted.CountBelow(nEndedByStart);
            auto overlaps = [&](int y) {
                return y >= 0 && recs[y].nStart < r.nEnd && recs[y].nEnd > r.nStart;
            };
            const bool bOwnRow = overlaps(prevOfRow[x]) || overlaps(nextOfRow[x]);
            const long long nRows = m_overlapping[x] - nRepeats + (bOwnRow ? 1 : 0);
            r.nMoreClashRows = static_cast<int>(nRows - kPlanClashRowsNamed);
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

    static constexpr int kFewToLookAt = 64;

    RecordingPlan m_plan;
    std::vector<int> m_starts;       // the recordings' starts, ascending
    std::vector<int> m_reach;        // m_reach[x]: how many recordings start before x ends
    std::vector<int> m_overlapping;  // how many others each overlaps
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

std::vector<PlanClash> FirstPlanClashes(const RecordingPlan& plan, int nMax) {
    // The sweep in time order: the recordings still running when the next one starts are the
    // ones it overlaps, each once, and what it finds is all it looks at.
    std::vector<PlanClash> clashes;
    const std::vector<PlannedRecording>& recs = plan.recordings;
    std::vector<int> running;
    for (int i = 0; i < static_cast<int>(recs.size()) && static_cast<int>(clashes.size()) < nMax;
         ++i) {
        const int nStart = recs[i].nStart;
        std::erase_if(running, [&](int j) { return recs[j].nEnd <= nStart; });
        for (int j : running) {
            if (static_cast<int>(clashes.size()) == nMax) break;
            clashes.push_back({j, i, nStart, std::min(recs[i].nEnd, recs[j].nEnd)});
        }
        running.push_back(i);
    }
    return clashes;
}

std::vector<PlanClash> FirstRecordingClashes(const RecordingPlan& plan, int nRecording, int nMax,
                                             long long* pnCount) {
    std::vector<PlanClash> clashes;
    const std::vector<PlannedRecording>& recs = plan.recordings;
    if (nRecording < 0 || nRecording >= static_cast<int>(recs.size())) {
        if (pnCount != nullptr) *pnCount = 0;
        return clashes;
    }
    if (pnCount != nullptr) *pnCount = CountRecordingClashes(plan, nRecording);
    const PlannedRecording& x = recs[nRecording];
    const auto full = [&] { return static_cast<int>(clashes.size()) >= nMax; };
    // As the later of two: those still running at its start, which began at most the longest
    // recording's minutes before.
    for (int j = StartedBefore(plan, x.nStart - plan.nLongest + 1); j < nRecording && !full();
         ++j) {
        if (recs[j].nEnd > x.nStart)
            clashes.push_back({j, nRecording, x.nStart, std::min(x.nEnd, recs[j].nEnd)});
    }
    // As the earlier: those that start before it ends.
    for (int i = nRecording + 1;
         i < static_cast<int>(recs.size()) && recs[i].nStart < x.nEnd && !full(); ++i) {
        clashes.push_back({nRecording, i, recs[i].nStart, std::min(x.nEnd, recs[i].nEnd)});
    }
    return clashes;
}

std::vector<PlanClash> FirstRowClashes(const RecordingPlan& plan, int nRow, int nMax,
                                       long long* pnCount) {
    const std::vector<PlannedRecording>& recs = plan.recordings;
    std::vector<int> own;
    for (int i = 0; i < static_cast<int>(recs.size()); ++i) {
        if (recs[i].nRow == nRow) own.push_back(i);
    }
    // The first nMax of the row's are among the first nMax of each of its recordings.
    std::vector<PlanClash> clashes;
    long long nCount = 0;
    for (std::size_t a = 0; a < own.size(); ++a) {
        long long nOfRecording = 0;
        for (const PlanClash& c : FirstRecordingClashes(plan, own[a], nMax, &nOfRecording))
            clashes.push_back(c);
        nCount += nOfRecording;
        // A clash of two of the row's own recordings was counted from both.
        for (std::size_t b = a + 1; b < own.size() && recs[own[b]].nStart < recs[own[a]].nEnd; ++b)
            --nCount;
    }
    std::sort(clashes.begin(), clashes.end(), [](const PlanClash& a, const PlanClash& b) {
        return a.nSecond != b.nSecond ? a.nSecond < b.nSecond : a.nFirst < b.nFirst;
    });
    clashes.erase(std::unique(clashes.begin(), clashes.end()), clashes.end());
    if (static_cast<int>(clashes.size()) > nMax) clashes.resize(std::max(nMax, 0));
    if (pnCount != nullptr) *pnCount = nCount;
    return clashes;
}

std::vector<PlanSpan> PlanClashSpans(const RecordingPlan& plan) {
    // Starts and ends in time order, an end before a start at the same minute (back to back is
    // no clash); a span runs while two or more recordings do.
    std::vector<PlanSpan> spans;
    const std::vector<PlannedRecording>& recs = plan.recordings;
    const std::vector<int>& ends = plan.endsInOrder;
    std::size_t i = 0, j = 0;
    int nRunning = 0;
    while (j < ends.size()) {
        const bool bStart = i < recs.size() && recs[i].nStart < ends[j];
        const int nAt = bStart ? recs[i++].nStart : ends[j++];
        const int nBefore = nRunning;
        nRunning += bStart ? 1 : -1;
        if (nBefore == 1 && nRunning == 2) {
            if (!spans.empty() && spans.back().nEnd == nAt) continue;  // the span goes on
            spans.push_back({nAt, nAt});
        } else if (nBefore == 2 && nRunning == 1) {
            spans.back().nEnd = nAt;
        }
    }
    return spans;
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
