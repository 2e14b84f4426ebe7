// What the window says of the plan: the tooltip of each kind of row, times past midnight, the
// clash count and the tape.
#include "ui/dialogs/plan_wording.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QToolTip>

#include "tests/ui/dialogs/plan_fixture.h"
#include "ui/widgets/timer_list_ctrl.h"

namespace pelkam {
namespace {

using testing::kSeparatorRow;
using testing::PlanRow;

// Checks the Japanese texts built from a recording plan. The fixture's tests fill a list with
// rows, plan it against the fake clock, which stands on Wednesday 23 December 2026, and compare
// whole strings with what the window should say. Every expected date follows from that clock. The
// plain tests need no plan: one formats times and dates directly, the other sends tooltip events
// to a real list control. Row arguments count from 0, while the texts count rows from 1,
// separators included.
class PlanTextTest : public testing::PlanClockTest {
  protected:
    // The list ends with this call, so the returned plan must not depend on it. The day count is
    // left at its default, which the tooltips show as 14日間.
    RecordingPlan Plan(std::initializer_list<ListCells> rows) {
        CMemoryListModel list;
        testing::AppendRows(list, rows);
        return PlanRecordings(list, m_clock.Now());
    }
};

// Times are minutes, and whole days before the start are dropped: three days plus 7:05 reads 7:05.
// An end exactly at the midnight after the start stays 24:00; one minute or more beyond it takes 翌
// and starts again from 0:00, so 1440 + 30 gives 翌0:30.
TEST(PlanText, TimesAsTheListWritesThemAndTheNextDayMarked) {
    const struct {
        int nStart, nEnd;
        const char* szText;
    } kCases[] = {
        {21 * 60, 22 * 60 + 54, "21:00～22:54"},
        {3 * kMinutesPerDay + 7 * 60 + 5, 3 * kMinutesPerDay + 7 * 60 + 30, "7:05～7:30"},
        {23 * 60, kMinutesPerDay, "23:00～24:00"},
        {23 * 60 + 30, kMinutesPerDay + 30, "23:30～翌0:30"},
        {0, kMinutesPerDay, "0:00～24:00"},
        {21 * 60, kMinutesPerDay + 21 * 60, "21:00～翌21:00"},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(FormatPlanTimes(c.nStart, c.nEnd), QString::fromUtf8(c.szText)) << c.szText;
    }
    EXPECT_EQ(FormatPlanDate({2027, 1, 6, 3}), QStringLiteral("1/6(水)"));
    // A date never filled in still gives a text: -1 for month and day, and ? for the weekday.
    EXPECT_EQ(FormatPlanDate({}), QStringLiteral("-1/-1(?)"));
}

// Rows 1 and 5 clash on Thursday 24th, 5 and 9 a week later; 6 runs into Sunday and clashes
// there with 8.
TEST_F(PlanTextTest, TooltipSaysWhenTheRowRecordsNextOrWhyNotAndWhatItClashesWith) {
    const RecordingPlan plan = Plan({
        PlanRow("木", "21:00", "22:54"),
        kSeparatorRow,
        PlanRow("月", "7", "8:00"),  // no ":" in the start: fails the row check
        PlanRow("水[二週間後]", "21:00", "22:00", "12", "標準", "ﾋﾞｸﾀｰ2[A]"),
        PlanRow("木[毎]", "21:30", "22:00", "4"),
        PlanRow("土", "23:30", "0:30", "BS5", "３倍"),
        PlanRow("金", "23:00", "24:00"),
        PlanRow("日", "0:00", "0:30"),
        PlanRow("木[一週間後]", "21:40", "21:50"),
        PlanRow("日－土", "6:00", "6:15"),
        // ビクター１'s code would say one week.
        PlanRow("水[二週間後]", "21:00", "22:00"),
    });
    // One text per row, in list order. A clash line carries its date only when that differs from
    // the day of the row's next recording: row 5 records next on 12/24, so its clash with row 9
    // names 12/31, while row 9 itself leaves the date out.
    const char* const kExpected[] = {
        "次回 12/24(木) 21:00～22:54\n重なり: 5行目 (21:30～22:00)",
        "",
        "この行は送れません",
        "次回 1/6(水) 21:00～22:00 (14日より先)",
        "次回 12/24(木) 21:30～22:00\n14日間に2回\n重なり: 1行目 (21:30～22:00)\n"
        "重なり: 9行目 (12/31(木) 21:40～21:50)",
        "次回 12/26(土) 23:30～翌0:30\n重なり: 8行目 (12/27(日) 0:00～0:30)",
        "次回 12/25(金) 23:00～24:00",
        "次回 12/27(日) 0:00～0:30\n重なり: 6行目 (0:00～0:30)",
        "次回 12/31(木) 21:40～21:50\n重なり: 5行目 (21:40～21:50)",
        "次回 12/24(木) 6:00～6:15\n14日間に14回\n"
        "リストの「送信」では送れません (曜日の範囲には日付がありません)\n"
        "ダブルクリックで上に読み込み、上の「送信」で送ってください",
        "この行は送れません",
    };
    // Stops here on a mismatch, since the loop below takes both sides by the same index.
    ASSERT_EQ(plan.rows.size(), std::size(kExpected));
    for (std::size_t i = 0; i < std::size(kExpected); ++i) {
        EXPECT_EQ(PlanRowToolTip(plan, static_cast<int>(i)), QString::fromUtf8(kExpected[i]))
            << "row " << i;
    }
    // The plan has rows 0 to 10, so -1 and 11 are the nearest indexes outside it; both give an
    // empty text.
    EXPECT_EQ(PlanRowToolTip(plan, -1), QString());
    EXPECT_EQ(PlanRowToolTip(plan, 11), QString());
    // Each clashing pair counts once, though both of its rows name it: six tooltip lines above,
    // three clashes here.
    EXPECT_EQ(PlanClashCountText(plan), QStringLiteral("重なり 3件"));
}

// A day pattern's first recording beyond the days: its tooltip says so, and that the list's
// "送信" does not send it.
TEST_F(PlanTextTest, APatternBeyondTheDaysSaysWhyTheListDoesNotSendIt) {
    CMemoryListModel list;
    testing::AppendRows(list, {PlanRow("月－金", "9:00", "9:30")});
    // Three days after the fixture's Wednesday is Saturday 26 December. With a plan of one day,
    // Monday 28th lies beyond the end.
    const std::time_t saturday = m_clock.Now() + 3 * 24 * 60 * 60;
    const RecordingPlan plan = PlanRecordings(list, saturday, 1);
    ASSERT_EQ(plan.rows[0].nState, PlanRowState::kLater);
    EXPECT_EQ(PlanRowToolTip(plan, 0),
              QStringLiteral("次回 12/28(月) 9:00～9:30 (1日より先)\n"
                             "リストの「送信」では送れません (曜日の範囲には日付がありません)\n"
                             "ダブルクリックで上に読み込み、上の「送信」で送ってください"));
}

// Rows 2 to 6 each overlap row 1 but only touch one another, which makes five clashes. The tooltip
// names four and counts the fifth as ほか1件.
TEST_F(PlanTextTest, ManyClashesAreNamedUpToALimitAndTheRestCounted) {
    const RecordingPlan plan = Plan({
        PlanRow("木", "21:00", "22:00"),
        PlanRow("木", "21:10", "21:20"),
        PlanRow("木", "21:20", "21:30"),
        PlanRow("木", "21:30", "21:40"),
        PlanRow("木", "21:40", "21:50"),
        PlanRow("木", "21:50", "22:10"),
        PlanRow("金", "9:00", "10:00"),
    });
    EXPECT_EQ(PlanRowToolTip(plan, 0),
              QStringLiteral("次回 12/24(木) 21:00～22:00\n重なり: 2行目 (21:10～21:20)\n"
                             "重なり: 3行目 (21:20～21:30)\n重なり: 4行目 (21:30～21:40)\n"
                             "重なり: 5行目 (21:40～21:50)\nほか1件"));
    EXPECT_EQ(PlanClashCountText(plan), QStringLiteral("重なり 5件"));
    // Here the caller sets the limit: two of the five are written out, three are counted.
    EXPECT_EQ(PlanClashLines(plan, 2),
              QStringLiteral("1行目と2行目 12/24(木) 21:10～21:20\n"
                             "1行目と3行目 12/24(木) 21:20～21:30\nほか3件"));
    EXPECT_EQ(PlanRowToolTip(plan, 6), QStringLiteral("次回 12/25(金) 9:00～10:00"));
}

// The first recording ends at the minute the second starts. An end is not part of the recording,
// so this is no clash, and the texts are empty rather than a count of zero.
TEST_F(PlanTextTest, NoClashNoText) {
    const RecordingPlan plan =
        Plan({PlanRow("木", "21:00", "22:00"), PlanRow("木", "22:00", "23:00")});
    EXPECT_EQ(PlanClashCountText(plan), QString());
    EXPECT_EQ(PlanClashLines(plan, 3), QString());
}

// 23:00 to 0:40 runs over midnight and lasts 100 minutes. At triple speed that takes a third of
// the tape, 33.3 minutes, rounded up to 34; with the 114 standard minutes it makes 148.
TEST_F(PlanTextTest, TapeInBothModesAndInHours) {
    const RecordingPlan plan =
        Plan({PlanRow("木", "21:00", "22:54"), PlanRow("木", "23:00", "0:40", "12", "３倍")});
    EXPECT_EQ(PlanTapeText(plan.total),
              QStringLiteral("標準 114分、３倍 100分、テープは標準で 148分 (2時間28分)"));
}

TEST_F(PlanTextTest, RecordingTooltipNamesItsRowModeAndOwnClashesOnly) {
    const RecordingPlan plan =
        Plan({PlanRow("木[毎]", "21:00", "22:00"), PlanRow("木", "21:30", "22:30", "BS5", "３倍")});
    // The weekly row records on 12/24 and 12/31, the other row once. Recordings stand in order of
    // start, not of row: 0 and 2 belong to row 1, and 1 to row 2.
    ASSERT_EQ(plan.recordings.size(), 3u);
    EXPECT_EQ(
        PlanRecordingToolTip(plan, 0, QStringLiteral("1行目 CH12")),
        QStringLiteral("1行目 CH12 標準\n12/24(木) 21:00～22:00\n重なり: 2行目 (21:30～22:00)"));
    // The same row a week later has no clash line, because the clash belongs to its first
    // recording alone.
    EXPECT_EQ(PlanRecordingToolTip(plan, 2, QStringLiteral("1行目 CH12")),
              QStringLiteral("1行目 CH12 標準\n12/31(木) 21:00～22:00"));
    EXPECT_EQ(
        PlanRecordingToolTip(plan, 1, QStringLiteral("2行目 BS5")),
        QStringLiteral("2行目 BS5 ３倍\n12/24(木) 21:30～22:30\n重なり: 1行目 (21:30～22:00)"));
}

// The list asks for a row's tooltip when the mouse rests on it, and shows none where the text
// is empty.
TEST(TimerListToolTip, TheRowUnderTheMouseGetsItsText) {
    CTimerListCtrl list;
    for (int i = 0; i < kListColumns; ++i)
        list.InsertColumn(i, QStringLiteral("x"), Qt::AlignLeft, 60);
    list.resize(480, 200);
    testing::AppendRows(list, {PlanRow("木", "21:00", "22:00"), kSeparatorRow});
    std::vector<int> asked;
    list.SetRowToolTip([&](int nRow) {
        asked.push_back(nRow);
        return nRow == 0 ? QStringLiteral("次回 12/24(木) 21:00～22:00") : QString();
    });
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));

    const QPoint pt = list.GetRowBounds(0).center();
    // Sent straight to the viewport, the event needs neither a real mouse nor the tooltip delay.
    // It carries the point twice, in viewport and in screen coordinates.
    QHelpEvent help(QEvent::ToolTip, pt, list.viewport()->mapToGlobal(pt));
    QApplication::sendEvent(list.viewport(), &help);
    EXPECT_EQ(asked, std::vector<int>{0});
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("次回 12/24(木) 21:00～22:00"));

    const QPoint ptSeparator = list.GetRowBounds(1).center();
    QHelpEvent helpSeparator(QEvent::ToolTip, ptSeparator,
                             list.viewport()->mapToGlobal(ptSeparator));
    QApplication::sendEvent(list.viewport(), &helpSeparator);
    // The separator is asked about too; it is the empty answer that takes the first row's tip
    // away.
    EXPECT_EQ(asked, (std::vector<int>{0, 1}));
    // The tip goes after the fade of the platform's tooltips.
    for (int i = 0; i < 100 && QToolTip::isVisible(); ++i) QTest::qWait(20);
    EXPECT_FALSE(QToolTip::isVisible());
}

}  // namespace
}  // namespace pelkam
