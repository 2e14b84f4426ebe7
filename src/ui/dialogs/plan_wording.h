// The recordings plan in words: dates and times as the window shows them, a row's tooltip, the
// clash count and the tape figures.
#pragma once

#include <QtCore/QString>

#include "timer/recording_plan.h"

namespace pelkam {

// "12/24(木)"
QString FormatPlanDate(const LocalDate& date);
// "7:05" for a minute of the day, 0 to 1440 ("24:00").
QString FormatPlanClock(int nMinuteOfDay);
// "21:00～22:54" between two plan minutes; an end on the next day reads "翌0:30", an end at the
// midnight that closes the start's day "24:00", as the list writes it.
QString FormatPlanTimes(int nStart, int nEnd);
// "12/24(木) 21:00～22:54"
QString FormatPlanSpan(const RecordingPlan& plan, int nStart, int nEnd);
// "3行目" for row index 2: rows are counted from 1 wherever the window names them.
QString PlanRowName(int nRow);

// What a list row's tooltip says: when the row records next, or why it does not, and the rows
// it clashes with; empty for a separator, which only divides the list.
QString PlanRowToolTip(const RecordingPlan& plan, int nRow);
// The same for one planned recording, headed by its row and label ("3行目 12ch").
QString PlanRecordingToolTip(const RecordingPlan& plan, int nRecording, const QString& szLabel);
// A planned recording in a line, as pelkam-code plan gives it: its row and label ("3行目 CH12"),
// when, the tape speed and the rows it clashes with: "3行目 CH12 12/24(木) 21:00～22:54 標準
// 重なり: 5行目".
QString PlanRecordingLine(const RecordingPlan& plan, int nRecording, const QString& szLabel);
// "重なり 2件", or empty when nothing clashes.
QString PlanClashCountText(const RecordingPlan& plan);
// One line per clash, "2行目と5行目 12/24(木) 21:30～22:00", at most nMax, then how many more.
QString PlanClashLines(const RecordingPlan& plan, int nMax);
// "標準 300分、３倍 120分、テープは標準で 340分 (5時間40分)"
QString PlanTapeText(const PlanTape& tape);

}  // namespace pelkam
