// The recordings plan in words, for the list's tooltips, the band beside "送信" and the plan
// dialog.
#include "ui/plan_text.h"

#include <QtCore/QStringList>

#include "timer/list_row.h"

namespace pelkam {

namespace {

// A tooltip names this many clashes of its row; the rest are counted.
constexpr int kToolTipClashes = 4;

QString MoreText(int nMore) { return QStringLiteral("ほか%1件").arg(nMore); }

// Plan minutes run on from midnight of day 0 without restarting each day, so minute 1500 gives
// 1500 / 1440 = 1, the second day.
int DayOf(int nPlanMinute) { return nPlanMinute / kMinutesPerDay; }

}  // namespace

QString FormatPlanDate(const LocalDate& date) {
    // The weekday indexes kDayTexts below, so a value outside 0 to 6 must be caught here; it shows
    // as "?" instead.
    const bool bWeekday = date.nWeekday >= 0 && date.nWeekday <= 6;
    return QStringLiteral("%1/%2(%3)")
        .arg(date.nMonth)
        .arg(date.nDay)
        .arg(bWeekday ? QString::fromUtf8(kDayTexts[date.nWeekday]) : QStringLiteral("?"));
}

QString FormatPlanClock(int nMinuteOfDay) {
    return QStringLiteral("%1:%2")
        .arg(nMinuteOfDay / 60)
        .arg(nMinuteOfDay % 60, 2, 10, QLatin1Char('0'));
}

QString FormatPlanTimes(int nStart, int nEnd) {
    // Both times are measured from the midnight that opens the start's day. For 2730 to 2910 that
    // is 1440, leaving 1290 and 1470, hence "21:30～翌0:30".
    const int nDayStart = DayOf(nStart) * kMinutesPerDay;
    const int nEndOfDay = nEnd - nDayStart;
    // An end of exactly 1440 stays on the start's day. Past it only one day is taken off, so the
    // text is a proper clock time only for ends up to the close of the next day.
    const QString szEnd = nEndOfDay <= kMinutesPerDay
                              ? FormatPlanClock(nEndOfDay)
                              : QStringLiteral("翌") + FormatPlanClock(nEndOfDay - kMinutesPerDay);
    return FormatPlanClock(nStart - nDayStart) + QStringLiteral("～") + szEnd;
}

QString FormatPlanSpan(const RecordingPlan& plan, int nStart, int nEnd) {
    // Only the start's date is written; an end past midnight is told by the "翌" of
    // FormatPlanTimes.
    return FormatPlanDate(PlanLocalTime(plan, nStart).date) + QLatin1Char(' ') +
           FormatPlanTimes(nStart, nEnd);
}

QString PlanRowName(int nRow) { return QStringLiteral("%1行目").arg(nRow + 1); }

namespace {

// "重なり: 5行目 (21:30～22:00)" for each clash of row nRow (of recording nRecording alone, when
// it is 0 or more), in the order of the overlaps; an overlap on day nPlainDay goes without its
// date, which the line above names.
QStringList ClashLinesOf(const RecordingPlan& plan, int nRow, int nRecording, int nPlainDay) {
    QStringList lines;
    int nMore = 0;
    for (const PlanClash& c : plan.clashes) {
        // A clash holds indexes into plan.recordings, not rows; the row comes from the recording.
        const PlannedRecording& first = plan.recordings[c.nFirst];
        const PlannedRecording& second = plan.recordings[c.nSecond];
        int nOther;
        // With a recording given, nRow plays no part: clashes of the same row on its other days
        // are skipped.
        if (nRecording >= 0) {
            if (c.nFirst != nRecording && c.nSecond != nRecording) continue;
            nOther = c.nFirst == nRecording ? second.nRow : first.nRow;
        } else {
            if (first.nRow != nRow && second.nRow != nRow) continue;
            nOther = first.nRow == nRow ? second.nRow : first.nRow;
        }
        // Past the limit the loop goes on only to count: six matching clashes give four lines and
        // "ほか2件".
        if (lines.size() == kToolTipClashes) {
            ++nMore;
            continue;
        }
        const QString szWhen = DayOf(c.nOverlapStart) == nPlainDay
                                   ? FormatPlanTimes(c.nOverlapStart, c.nOverlapEnd)
                                   : FormatPlanSpan(plan, c.nOverlapStart, c.nOverlapEnd);
        lines << QStringLiteral("重なり: %1 (%2)").arg(PlanRowName(nOther), szWhen);
    }
    if (nMore > 0) lines << MoreText(nMore);
    return lines;
}

}  // namespace

QString PlanRowToolTip(const RecordingPlan& plan, int nRow) {
    if (nRow < 0 || nRow >= static_cast<int>(plan.rows.size())) return {};
    const PlanRow& row = plan.rows[nRow];
    switch (row.nState) {
        case PlanRowState::kSeparator:
            return {};
        case PlanRowState::kInvalid:
            return QStringLiteral("この行は送れません");
        case PlanRowState::kLater:
            return QStringLiteral("次回 %1 (%2日より先)")
                .arg(FormatPlanSpan(plan, row.nFirstStart, row.nFirstEnd))
                .arg(plan.nDays);
        default:
            break;
    }
    QStringList lines;
    lines << QStringLiteral("次回 ") + FormatPlanSpan(plan, row.nFirstStart, row.nFirstEnd);
    int nCount = 0;
    // Each comparison adds 1 or 0, so this counts the row's recordings within the plan.
    for (const PlannedRecording& r : plan.recordings) nCount += r.nRow == nRow;
    if (nCount > 1) lines << QStringLiteral("%1日間に%2回").arg(plan.nDays).arg(nCount);
    // The overlap of the next recording is on the date the first line names.
    lines << ClashLinesOf(plan, nRow, -1, DayOf(row.nFirstStart));
    return lines.join(QLatin1Char('\n'));
}

QString PlanRecordingToolTip(const RecordingPlan& plan, int nRecording, const QString& szLabel) {
    if (nRecording < 0 || nRecording >= static_cast<int>(plan.recordings.size())) return {};
    const PlannedRecording& r = plan.recordings[nRecording];
    QStringList lines;
    lines << szLabel + QLatin1Char(' ') +
                 (r.bTriple ? QStringLiteral("３倍") : QStringLiteral("標準"));
    lines << FormatPlanSpan(plan, r.nStart, r.nEnd);
    // Passing nRecording keeps the clashes to this bar's own, while PlanRowToolTip passes -1 and
    // collects those of the whole row.
    lines << ClashLinesOf(plan, r.nRow, nRecording, DayOf(r.nStart));
    return lines.join(QLatin1Char('\n'));
}

QString PlanClashCountText(const RecordingPlan& plan) {
    if (plan.clashes.empty()) return {};
    // Counts pairs of recordings, not rows: two rows that clash on three days count as 3.
    return QStringLiteral("重なり %1件").arg(plan.clashes.size());
}

QString PlanClashLines(const RecordingPlan& plan, int nMax) {
    QStringList lines;
    for (const PlanClash& c : plan.clashes) {
        // Tested before a line is added, so exactly nMax clashes end without a remainder line.
        // With nMax 3, five clashes give three lines and "ほか2件"; with nMax 0 only the remainder is
        // written.
        if (lines.size() == nMax) {
            lines << MoreText(static_cast<int>(plan.clashes.size()) - nMax);
            break;
        }
        lines << QStringLiteral("%1と%2 %3")
                     .arg(PlanRowName(plan.recordings[c.nFirst].nRow),
                          PlanRowName(plan.recordings[c.nSecond].nRow),
                          FormatPlanSpan(plan, c.nOverlapStart, c.nOverlapEnd));
    }
    return lines.join(QLatin1Char('\n'));
}

QString PlanTapeText(const PlanTape& tape) {
    // The last two figures split the same tape length into hours and minutes: 605 gives "605分
    // (10時間5分)".
    return QStringLiteral("標準 %1分、３倍 %2分、テープは標準で %3分 (%4時間%5分)")
        .arg(tape.nMinutesSp)
        .arg(tape.nMinutesEp)
        .arg(tape.nTapeSpMinutes)
        .arg(tape.nTapeSpMinutes / 60)
        .arg(tape.nTapeSpMinutes % 60);
}

}  // namespace pelkam
