// The plan dialog follows the list and the clock, and makes a plan only when something changed.
#include "ui/dialogs/plan_dlg.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <set>

#include "tests/support/temp_dir.h"
#include "tests/ui/dialogs/plan_fixture.h"
#include "tests/ui/pixels.h"
#include "tests/ui/shown_window.h"
#include "timer/list_file.h"
#include "timer/list_row.h"
#include "ui/dialogs/calendar_export.h"
#include "ui/dialogs/list_plan.h"
#include "ui/dialogs/plan_timeline.h"
#include "ui/input_lock.h"
#include "ui/widgets/timer_list_ctrl.h"

namespace pelkam {
namespace {

using testing::kVictor2;
using testing::PlanRow;

class PlanDlgTest : public testing::PlanClockTest {
  protected:
    PlanDlgTest() {
        for (int i = 0; i < kListColumns; ++i)
            m_list.InsertColumn(i, QString::fromUtf8(kListHeaders[i]), Qt::AlignLeft, 60);
        QObject::connect(&m_list, &CTimerListCtrl::RowsChanged, &m_plan, &CListPlan::ListChanged);
    }

    // "row start" for each bar the dialog draws, in time order; a recording past midnight has
    // two.
    std::vector<std::string> Drawn() const {
        const RecordingPlan& plan = *m_dlg.GetTimeline().GetPlan();
        std::vector<std::string> lines;
        for (const PlanTimelineBar& bar : m_dlg.GetTimeline().GetLayout().bars) {
            const PlannedRecording& r = plan.recordings[bar.nRecording];
            lines.push_back(std::to_string(r.nRow) + " " + FormatPlanTime(plan, bar.nFrom));
        }
        return lines;
    }

    void Show() {
        m_dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_dlg));
    }

    CTimerListCtrl m_list;
    CListPlan m_plan{&m_list};
    CPlanDlg m_dlg{&m_plan};
};

TEST_F(PlanDlgTest, FollowsAnInsertADeleteAMoveAndALoad) {
    Show();
    EXPECT_TRUE(Drawn().empty());
    EXPECT_FALSE(m_dlg.isModal());

    testing::AppendRows(m_list, {PlanRow("木", "21:00", "22:00"), PlanRow("木", "21:30", "23:00")});
    QApplication::processEvents();
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"0 2026-12-24T21:00", "1 2026-12-24T21:30"}));
    EXPECT_EQ(m_dlg.GetClashText(),
              QStringLiteral("重なり 1件: 1行目と2行目 12/24(木) 21:30～22:00"));

    // Insert before the first row, as "挿入" does with row 0 selected.
    m_list.InsertRow(0);
    m_list.SetRow(0, PlanRow("金", "23:00", "1:00"));
    QApplication::processEvents();
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"1 2026-12-24T21:00", "2 2026-12-24T21:30",
                                                 "0 2026-12-25T23:00", "0 2026-12-26T00:00"}));

    m_list.RemoveRow(1);
    QApplication::processEvents();
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"1 2026-12-24T21:30", "0 2026-12-25T23:00",
                                                 "0 2026-12-26T00:00"}));
    EXPECT_EQ(m_dlg.GetClashText(), QString());

    // A move: the row taken out and put in again one place down.
    const ListCells moved = m_list.GetRow(0);
    m_list.RemoveRow(0);
    m_list.InsertRow(1);
    m_list.SetRow(1, moved);
    QApplication::processEvents();
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"0 2026-12-24T21:30", "1 2026-12-25T23:00",
                                                 "1 2026-12-26T00:00"}));

    // A list file read into the list, as the window does at start-up.
    CMemoryListModel file;
    testing::AppendRows(file, {testing::kSeparatorRow, PlanRow("土", "7:00", "7:30", "BS5")});
    QTemporaryDir dir;
    ASSERT_TRUE(SaveListFile(dir.path().toStdString(), file, 0).bOk);
    while (m_list.GetRowCount() > 0) m_list.RemoveRow(0);
    int nKeys = 0;
    ASSERT_TRUE(LoadListFile(dir.path().toStdString(), m_list, &nKeys).bOk);
    QApplication::processEvents();
    EXPECT_EQ(Drawn(), std::vector<std::string>{"1 2026-12-26T07:00"});
    EXPECT_EQ(m_dlg.GetTimeline().BarLabel(1), QStringLiteral("2行目 BS5"));
}

// A load, a move and a whole burst of cell changes are one plan, made when the dialog draws; a
// hidden dialog makes none.
TEST_F(PlanDlgTest, OnePlanForABurstOfChangesAndNoneWhileHidden) {
    Show();
    QApplication::processEvents();
    const int nBefore = m_plan.GetPlanCount();
    for (int i = 0; i < 40; ++i) testing::AppendRows(m_list, {PlanRow("月[毎]", "21:00", "22:00")});
    QApplication::processEvents();
    EXPECT_EQ(m_plan.GetPlanCount(), nBefore + 1);
    EXPECT_EQ(m_dlg.GetTimeline().GetPlan()->recordings.size(), 80u);
    // Painting takes the plan it has.
    m_dlg.repaint();
    QApplication::processEvents();
    EXPECT_EQ(m_plan.GetPlanCount(), nBefore + 1);

    m_dlg.hide();
    m_list.RemoveRow(0);
    QApplication::processEvents();
    EXPECT_EQ(m_plan.GetPlanCount(), nBefore + 1);
    Show();
    EXPECT_EQ(m_plan.GetPlanCount(), nBefore + 2);
    EXPECT_EQ(m_dlg.GetTimeline().GetPlan()->recordings.size(), 78u);
}

// The plan moves on at the minute: a start that was still to come is next week's once passed.
TEST_F(PlanDlgTest, TheMinuteMovesThePlanOnWithOneTimerToIt) {
    testing::AppendRows(m_list, {PlanRow("水", "10:31", "11:00")});
    Show();
    QApplication::processEvents();
    EXPECT_EQ(m_dlg.GetPeriodText(), QStringLiteral("12/23(水) 10:30 から14日間の録画"));
    EXPECT_EQ(Drawn(), std::vector<std::string>{"0 2026-12-23T10:31"});
    // The clock stands at 10:30:20: the wait is to just after 10:31:00, and only that one.
    const QTimer& timer = m_plan.GetMinuteTimer();
    EXPECT_TRUE(timer.isActive());
    EXPECT_TRUE(timer.isSingleShot());
    EXPECT_EQ(timer.interval(), 40 * 1000 + 50);

    m_clock.SetNow(m_clock.Now() + 40);
    m_plan.MinutePassed();
    QApplication::processEvents();
    EXPECT_EQ(m_dlg.GetPeriodText(), QStringLiteral("12/23(水) 10:31 から14日間の録画"));
    EXPECT_EQ(Drawn(), std::vector<std::string>{"0 2026-12-30T10:31"});
    EXPECT_EQ(timer.interval(), 60 * 1000 + 50);
}

TEST_F(PlanDlgTest, TapeAndTheRowsLeftOutAreNamedBelowTheTimeline) {
    const ListCells twoWeeksAhead =
        PlanRow("水[二週間後]", "21:00", "22:00", "8", "標準", kVictor2);
    testing::AppendRows(m_list, {
                                    PlanRow("木[毎]", "21:00", "22:54"),
                                    testing::kSeparatorRow,
                                    PlanRow("金", "23:00", "0:40", "4", "３倍"),
                                    PlanRow("月", "7", "8:00"),
                                    twoWeeksAhead,
                                    // ビクター１'s code would say one week.
                                    PlanRow("水[二週間後]", "21:00", "22:00"),
                                });
    Show();
    EXPECT_EQ(m_dlg.GetTapeText(),
              QStringLiteral("合計: 標準 228分、３倍 100分、テープは標準で 262分 (4時間22分)"));
    EXPECT_EQ(m_dlg.GetLeftOutText(),
              QStringLiteral("予定に入らない行: 4行目 (送れない行)、5行目 (14日より先)、"
                             "6行目 (送れない行)"));
}

// Below the timeline the rows left out are named, eight at most, and the rest counted; a
// separator is none of them.
TEST_F(PlanDlgTest, EightRowsLeftOutAreNamedAndBeyondThemTheRestCounted) {
    const ListCells invalid = PlanRow("月", "7", "8:00");
    const ListCells later = PlanRow("水[二週間後]", "21:00", "22:00", "8", "標準", kVictor2);
    const QString kEight = QStringLiteral(
        "予定に入らない行: 2行目 (送れない行)、3行目 (14日より先)、4行目 (送れない行)、"
        "5行目 (14日より先)、6行目 (送れない行)、7行目 (14日より先)、8行目 (送れない行)、"
        "9行目 (14日より先)");
    const struct {
        int nLeftOut;
        QString szText;
    } kCases[] = {
        {0, QString()},
        {1, QStringLiteral("予定に入らない行: 2行目 (送れない行)")},
        {8, kEight},
        {9, kEight + QStringLiteral("、ほか1行")},
        {12, kEight + QStringLiteral("、ほか4行")},
    };
    Show();
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.nLeftOut);
        while (m_list.GetRowCount() > 0) m_list.RemoveRow(0);
        testing::AppendRows(m_list, {testing::kSeparatorRow, PlanRow("木", "21:00", "22:00")});
        for (int i = 0; i < c.nLeftOut; ++i) {
            m_list.InsertRow(1 + i);
            m_list.SetRow(1 + i, i % 2 == 0 ? invalid : later);
        }
        QApplication::processEvents();
        EXPECT_EQ(m_dlg.GetLeftOutText(), c.szText);
    }
}

// A batch locks the window it belongs to; the dialog is a window of its own and still takes its
// keys, so Esc closes it while the batch runs.
TEST_F(PlanDlgTest, StaysUsableWhileTheWindowItBelongsToIsLocked) {
    QWidget window;
    window.show();
    CInputLock lock(&window, nullptr);
    CPlanDlg dlg(&m_plan, &window);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    lock.Engage();
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    lock.Release();
}

// The first show makes room for the whole width the timeline asks for; after that the size is
// the user's, through changes of the plan and a close and a new show.
TEST_F(PlanDlgTest, FirstOpensWideEnoughForTheTimelineThenKeepsTheUsersSize) {
    testing::AppendRows(m_list,
                        {PlanRow("木[毎]", "21:00", "22:54"), PlanRow("土", "7:00", "7:30")});
    Show();
    const CPlanTimeline& timeline = m_dlg.GetTimeline();
    EXPECT_GE(timeline.width(), timeline.sizeHint().width());
    EXPECT_GT(timeline.sizeHint().width(), 640);  // more than the dialog's layout would give it

    const QSize sizeUser(640, 420);
    ASSERT_NE(m_dlg.size(), sizeUser);
    m_dlg.resize(sizeUser);
    QApplication::processEvents();
    testing::AppendRows(m_list, {PlanRow("月", "19:00", "20:54", "6", "３倍")});
    QApplication::processEvents();
    ASSERT_EQ(timeline.GetPlan()->recordings.size(), 4u);
    EXPECT_EQ(m_dlg.size(), sizeUser);
    m_dlg.close();
    Show();
    EXPECT_EQ(m_dlg.size(), sizeUser);
}

// "カレンダーに書き出す..." writes the plan the dialog shows into the file the user chooses,
// stamped with the clock, and offers that file again; a cancel writes nothing, a file that cannot
// be written is told and leaves the file chosen before as it was.
TEST_F(PlanDlgTest, WritesThePlanIntoTheCalendarFileChosen) {
    testing::AppendRows(m_list,
                        {PlanRow("木", "21:00", "22:00"), PlanRow("木", "21:30", "23:00", "BS5")});
    Show();
    QTemporaryDir dir;
    std::vector<QString> offered, told;
    QString szAnswer;
    SetCalendarFileDialog([&](QWidget* pParent, const QString& szSuggested) {
        EXPECT_EQ(pParent, &m_dlg);
        offered.push_back(szSuggested);
        return szAnswer;
    });
    SetCalendarMessageBox([&](QWidget*, const QString& szText) { told.push_back(szText); });
    QPushButton* pExport = nullptr;
    for (QPushButton* pButton : m_dlg.findChildren<QPushButton*>()) {
        if (pButton->text() == QStringLiteral("カレンダーに書き出す...")) pExport = pButton;
    }
    ASSERT_NE(pExport, nullptr);

    pExport->click();
    EXPECT_EQ(offered, std::vector<QString>{DefaultCalendarPath()});
    EXPECT_TRUE(QDir(dir.path()).isEmpty());

    const QString szChosen = dir.filePath(QStringLiteral("予定.ics"));
    szAnswer = szChosen;
    pExport->click();
    const std::string szText = testing::ReadFileBytes(QFile::encodeName(szChosen).toStdString());
    EXPECT_TRUE(szText.starts_with("BEGIN:VCALENDAR\r\n")) << szText;
    for (const char* szLine :
         {"DTSTAMP:20261223T013020Z\r\n", "DTSTART;TZID=Asia/Tokyo:20261224T210000\r\n",
          "SUMMARY:CH12\r\n", "DESCRIPTION:標準、1行目\\n重なり: 2行目\r\n",
          "DTEND;TZID=Asia/Tokyo:20261224T230000\r\n", "SUMMARY:BS5\r\n"}) {
        EXPECT_NE(szText.find(szLine), std::string::npos) << szLine << " in\n" << szText;
    }
    EXPECT_TRUE(told.empty());

    szAnswer = dir.filePath(QStringLiteral("none/予定.ics"));
    pExport->click();
    EXPECT_EQ(offered.back(), szChosen);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(
        told[0].startsWith(QStringLiteral("予定をカレンダーのファイルに書き出せませんでした。\n")))
        << told[0].toStdString();
    EXPECT_TRUE(told[0].contains(szAnswer)) << told[0].toStdString();
    EXPECT_EQ(testing::ReadFileBytes(QFile::encodeName(szChosen).toStdString()), szText);
    SetCalendarFileDialog({});
    SetCalendarMessageBox({});
}

TEST_F(PlanDlgTest, Screenshot) {
    const ListCells twoWeeksAhead =
        PlanRow("水[二週間後]", "21:00", "22:00", "12", "標準", kVictor2);
    testing::AppendRows(m_list, {
                                    PlanRow("木[毎]", "21:00", "22:54"),
                                    PlanRow("日－土", "7:00", "7:30", "4"),
                                    testing::kSeparatorRow,
                                    PlanRow("木", "22:30", "23:30", "BS5", "３倍"),
                                    PlanRow("土", "23:30", "1:00", "8"),
                                    PlanRow("月[毎]", "19:00", "20:54", "6", "３倍"),
                                    PlanRow("火[一週間後]", "12:00", "13:00", "1"),
                                    twoWeeksAhead,
                                });
    Show();
    // Wider than it opens, so that the bars have room for their labels.
    m_dlg.resize(1000, m_dlg.height());
    QApplication::processEvents();
    const QImage shot = m_dlg.grab().toImage();
    ASSERT_EQ(shot.size(), m_dlg.size());
    testing::SaveShot(shot, "plan_dlg.png");

    // What the picture shows of the plan: the bars in view where the layout puts them, the
    // coming Thursday's two clashing rows in red, every other bar in the highlight colour, and
    // the clash counted below the timeline.
    const CPlanTimeline& timeline = m_dlg.GetTimeline();
    const QWidget* pView = timeline.parentWidget();
    const QRect rcInView(timeline.mapFrom(pView, QPoint(0, 0)), pView->size());
    const QColor highlight = timeline.palette().color(QPalette::Highlight);
    std::set<int> clashingRows;
    int nPlain = 0;
    for (const PlanTimelineBar& bar : timeline.GetLayout().bars) {
        if (bar.bHidden || !rcInView.contains(bar.rc)) continue;
        const QRect rc(timeline.mapTo(&m_dlg, bar.rc.topLeft()), bar.rc.size());
        const int nRow = timeline.GetPlan()->recordings[bar.nRecording].nRow;
        SCOPED_TRACE(nRow);
        if (bar.bClash) {
            clashingRows.insert(nRow);
            EXPECT_GT(testing::RedPixels(shot, rc), rc.width() * rc.height() / 4);
        } else {
            ++nPlain;
            EXPECT_EQ(testing::RedPixels(shot, rc), 0);
            EXPECT_EQ(shot.pixelColor(rc.right() - 1, rc.bottom()), highlight);
        }
    }
    EXPECT_EQ(clashingRows, (std::set<int>{0, 3}));
    EXPECT_GE(nPlain, 4);
    EXPECT_EQ(m_dlg.GetClashText(),
              QStringLiteral("重なり 1件: 1行目と4行目 12/24(木) 22:30～22:54"));
}

}  // namespace
}  // namespace pelkam
