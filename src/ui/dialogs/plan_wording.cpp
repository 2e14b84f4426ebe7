// The recordings plan in words, for the list's tooltips, the band beside "送信" and the plan
// dialog.
#include "ui/dialogs/plan_wording.h"

#include <QtCore/QStringList>

#include "timer/list_row.h"

namespace pelkam {

namespace {

// A tooltip names this many clashes of its row; the rest are counted.
constexpr int kToolTipClashes = 4;

// Both callers pass a remainder they have found to be above zero, so "ほか0件" is not shown.
QString MoreText(long long nMore) { return QStringLiteral("ほか%1件").arg(nMore); }

// Plan minutes run on across the days, so minute 1500 lies on day 1 (1500 / 1440). The result is
// meant for comparing days and for finding a day's midnight, not for display.
int DayOf(int nPlanMinute) { return nPlanMinute / kMinutesPerDay; }

// What a day pattern's row says besides when it records: the list's "送信" takes only rows with a
// date, so the pattern goes to the recorder from the editor above the list.
QString PatternNotSentText() {
    return QStringLiteral(
        "リストの「送信」では送れません (曜日の範囲には日付がありません)\n"
        "ダブルクリックで上に読み込み、上の「送信」で送ってください");
}

}  // namespace

QString FormatPlanDate(const LocalDate& date) {
    // The weekday indexes kDayTexts, so a value outside 0 to 6 must not reach it; such a date
    // reads "12/24(?)".
    const bool bWeekday = date.nWeekday >= 0 && date.nWeekday <= 6;
    return QStringLiteral("%1/%2(%3)")
        .arg(date.nMonth)
        .arg(date.nDay)
        .arg(bWeekday ? QString::fromUtf8(kDayTexts[date.nWeekday]) : QStringLiteral("?"));
}

QString FormatPlanClock(int nMinuteOfDay) {
    // The hour is neither wrapped at 24 nor padded. FormatPlanTimes relies on this to get "24:00"
    // from 1440.
    return QStringLiteral("%1:%2")
        .arg(nMinuteOfDay / 60)
        .arg(nMinuteOfDay % 60, 2, 10, QLatin1Char('0'));
}

QString FormatPlanTimes(int nStart, int nEnd) {
    // Both times are measured from the midnight that opens the start's day. With start 2700 and
    // end 2910 that is 1440, so the start is 1260 ("21:00") and the end 1470, which is past 1440
    // and reads "翌0:30".
    const int nDayStart = DayOf(nStart) * kMinutesPerDay;
    const int nEndOfDay = nEnd - nDayStart;
    // The comparison includes equality so that a recording ending exactly at midnight keeps
    // "24:00" instead of "翌0:00". Only one day is taken off, so the end must lie no later than the
    // day after the start's.
    const QString szEnd = nEndOfDay <= kMinutesPerDay
                              ? FormatPlanClock(nEndOfDay)
                              : QStringLiteral("翌") + FormatPlanClock(nEndOfDay - kMinutesPerDay);
    return FormatPlanClock(nStart - nDayStart) + QStringLiteral("～") + szEnd;
}

QString FormatPlanSpan(const RecordingPlan& plan, int nStart, int nEnd) {
    // Only the start's date is written; an end on the next day is told by the "翌" from
    // FormatPlanTimes.
    return FormatPlanDate(PlanLocalTime(plan, nStart).date) + QLatin1Char(' ') +
           FormatPlanTimes(nStart, nEnd);
}

QString PlanRowName(int nRow) { return QStringLiteral("%1行目").arg(nRow + 1); }

namespace {

// "重なり: 5行目 (21:30～22:00)" for the first clashes of row nRow (of recording nRecording alone,
// when it is 0 or more), in the order of the overlaps, then how many more; an overlap on day
// nPlainDay goes without its date, which the line above names.
QStringList ClashLinesOf(const RecordingPlan& plan, int nRow, int nRecording, int nPlainDay) {
    long long nCount = 0;
    // nRow plays no part when nRecording is given. At most kToolTipClashes clashes come back,
    // while nCount takes the full number for the closing line.
    const std::vector<PlanClash> clashes =
        nRecording >= 0 ? FirstRecordingClashes(plan, nRecording, kToolTipClashes, &nCount)
                        : FirstRowClashes(plan, nRow, kToolTipClashes, &nCount);
    QStringList lines;
    for (const PlanClash& c : clashes) {
        const PlannedRecording& first = plan.recordings[c.nFirst];
        const PlannedRecording& second = plan.recordings[c.nSecond];
        // The row may stand on either side of a pair, so the side that is not its own is named.
        // For recording 3 and the pair (1, 3), nFirst is not 3 and the row of recording 1 is
        // taken. Without a recording the rows are compared, since one row can have several
        // recordings.
        const int nOther = nRecording >= 0 ? (c.nFirst == nRecording ? second.nRow : first.nRow)
                                           : (first.nRow == nRow ? second.nRow : first.nRow);
        // The day is that of the overlap's start, not of the recording's. With nPlainDay 0, an
        // overlap from minute 1450 is on day 1 and gets its date, even when the recording began
        // before midnight.
        const QString szWhen = DayOf(c.nOverlapStart) == nPlainDay
                                   ? FormatPlanTimes(c.nOverlapStart, c.nOverlapEnd)
                                   : FormatPlanSpan(plan, c.nOverlapStart, c.nOverlapEnd);
        lines << QStringLiteral("重なり: %1 (%2)").arg(PlanRowName(nOther), szWhen);
    }
    // With 7 clashes and 4 lines this adds "ほか3件".
    if (nCount > lines.size()) lines << MoreText(nCount - lines.size());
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
        case PlanRowState::kLater: {
            // The next time lies beyond the plan's days, so the text says how far the plan reaches
            // and returns before the recording count and the clashes.
            const QString szNext = QStringLiteral("次回 %1 (%2日より先)")
                                       .arg(FormatPlanSpan(plan, row.nFirstStart, row.nFirstEnd))
                                       .arg(plan.nDays);
            return row.bPattern ? szNext + QLatin1Char('\n') + PatternNotSentText() : szNext;
        }
        default:
            break;
    }
    QStringList lines;
    lines << QStringLiteral("次回 ") + FormatPlanSpan(plan, row.nFirstStart, row.nFirstEnd);
    int nCount = 0;
    // Each comparison adds 1 or 0, which counts the row's recordings within the plan.
    for (const PlannedRecording& r : plan.recordings) nCount += r.nRow == nRow;
    // A single recording is already told by the line above.
    if (nCount > 1) lines << QStringLiteral("%1日間に%2回").arg(plan.nDays).arg(nCount);
    if (row.bPattern) lines << PatternNotSentText();
    // The overlap of the next recording is on the date the first line names.
    lines << ClashLinesOf(plan, nRow, -1, DayOf(row.nFirstStart));
    return lines.join(QLatin1Char('\n'));
}

QString PlanRecordingToolTip(const RecordingPlan& plan, int nRecording, const QString& szLabel) {
    if (nRecording < 0 || nRecording >= static_cast<int>(plan.recordings.size())) return {};
    const PlannedRecording& r = plan.recordings[nRecording];
    QStringList lines;
    // The label is joined on rather than passed through arg, so a "%1" inside it would stay plain
    // text.
    lines << szLabel + QLatin1Char(' ') +
                 (r.bTriple ? QStringLiteral("３倍") : QStringLiteral("標準"));
    lines << FormatPlanSpan(plan, r.nStart, r.nEnd);
    // Passing nRecording limits the lines to this recording's clashes; those of the same row on
    // other days stay out.
    lines << ClashLinesOf(plan, r.nRow, nRecording, DayOf(r.nStart));
    return lines.join(QLatin1Char('\n'));
}

QString PlanRecordingLine(const RecordingPlan& plan, int nRecording, const QString& szLabel) {
    if (nRecording < 0 || nRecording >= static_cast<int>(plan.recordings.size())) return {};
    const PlannedRecording& r = plan.recordings[nRecording];
    QString sz = szLabel + QLatin1Char(' ') + FormatPlanSpan(plan, r.nStart, r.nEnd) +
                 QLatin1Char(' ') + (r.bTriple ? QStringLiteral("３倍") : QStringLiteral("標準"));
    // Without clashing rows the line ends at the tape speed, and nMoreClashRows is not looked at.
    if (r.clashRows.empty()) return sz;
    QStringList rows;
    for (int nRow : r.clashRows) rows << PlanRowName(nRow);
    // This counts rows, not overlaps, hence "行" where MoreText says "件".
    if (r.nMoreClashRows > 0) rows << QStringLiteral("ほか%1行").arg(r.nMoreClashRows);
    return sz + QStringLiteral(" 重なり: ") + rows.join(QStringLiteral(", "));
}

QString PlanClashCountText(const RecordingPlan& plan) {
    if (plan.nClashes == 0) return {};
    return QStringLiteral("重なり %1件").arg(plan.nClashes);
}

QString PlanClashLines(const RecordingPlan& plan, int nMax) {
    QStringList lines;
    for (const PlanClash& c : FirstPlanClashes(plan, nMax)) {
        lines << QStringLiteral("%1と%2 %3")
                     .arg(PlanRowName(plan.recordings[c.nFirst].nRow),
                          PlanRowName(plan.recordings[c.nSecond].nRow),
                          FormatPlanSpan(plan, c.nOverlapStart, c.nOverlapEnd));
    }
    // The remainder line comes on top of nMax: 5 clashes with nMax 3 give three lines and "ほか2件".
    // A plan without clashes gives an empty text.
    if (plan.nClashes > lines.size()) lines << MoreText(plan.nClashes - lines.size());
    return lines.join(QLatin1Char('\n'));
}

QString PlanTapeText(const PlanTape& tape) {
    // Each arg fills the lowest marker still left, so the calls must keep the order of %1 to %5.
    // The last two split the same tape length: 340 gives 5 and 40.
    return QStringLiteral("標準 %1分、３倍 %2分、テープは標準で %3分 (%4時間%5分)")
        .arg(tape.nMinutesSp)
        .arg(tape.nMinutesEp)
        .arg(tape.nTapeSpMinutes)
        .arg(tape.nTapeSpMinutes / 60)
        .arg(tape.nTapeSpMinutes % 60);
}

}  // namespace pelkam
