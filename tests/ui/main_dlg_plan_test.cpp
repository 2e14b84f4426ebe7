// The recordings plan in the main window: the rows' tooltips, the clash count beside the list's
// "送信", and the plan dialog from the context menu, all following the list commands.
#include <QtCore/QTimer>
#include <QtGui/QContextMenuEvent>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolButton>

#include "tests/ui/editor_fixture.h"
#include "tests/ui/shown_window.h"
#include "ui/dialogs/plan_dlg.h"
#include "ui/dialogs/plan_timeline.h"

namespace pelkam {
namespace {

class MainDlgPlan : public EditorFixture {
  protected:
    // Monday from start to end on channel 12, typed over what the editor holds, then "挿入".
    void InsertMonday(const char* szStart, const char* szEnd) {
        Click(Button(IDC_DAY_MON));
        for (int nId : {IDC_START_HOUR, IDC_START_MINUTE, IDC_END_HOUR, IDC_END_MINUTE})
            ClearEdit(Edit(nId));
        Type(Edit(IDC_START_HOUR), szStart);
        Type(Edit(IDC_END_HOUR), szEnd);
        if (Edit(IDC_CHANNEL)->text().isEmpty()) Type(Edit(IDC_CHANNEL), "12");
        ASSERT_TRUE(Button(IDC_INSERT)->isEnabled());
        Click(Button(IDC_INSERT));
    }
    const QLabel* Band() { return Dlg().GetBatchProgress().GetLabel(); }
    QString ToolTip(int nRow) { return TimerList()->GetRowToolTip(nRow); }
    void SelectOnly(int nRow) {
        TimerList()->clearSelection();
        TimerList()->SetSelected(nRow, true);
    }
    // Opens the context menu and chooses the item with that text.
    void Choose(const QString& szItem) {
        bool bFound = false;
        QTimer::singleShot(50, &Dlg(), [&] {
            auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(pMenu, nullptr);
            for (QAction* pAction : pMenu->actions()) {
                if (pAction->text() != szItem) continue;
                bFound = true;
                pAction->trigger();
            }
            pMenu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                Dlg().mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(&Dlg(), &event);
        EXPECT_TRUE(bFound) << szItem.toStdString();
    }
};

// Now is Wednesday 4 March 2026, 10:00: Monday is the 9th.
TEST_F(MainDlgPlan, TooltipsAndTheClashCountFollowInsertMoveAndDelete) {
    InsertMonday("2100", "2254");
    QApplication::processEvents();
    EXPECT_EQ(ToolTip(0), QStringLiteral("次回 3/9(月) 21:00～22:54"));
    EXPECT_FALSE(Band()->isVisible());

    InsertMonday("2200", "2300");
    QApplication::processEvents();
    EXPECT_EQ(ToolTip(0),
              QStringLiteral("次回 3/9(月) 21:00～22:54\n重なり: 2行目 (22:00～22:54)"));
    EXPECT_EQ(ToolTip(1),
              QStringLiteral("次回 3/9(月) 22:00～23:00\n重なり: 1行目 (22:00～22:54)"));
    EXPECT_TRUE(Band()->isVisible());
    EXPECT_EQ(Band()->text(), QStringLiteral("重なり 1件"));
    EXPECT_EQ(Band()->toolTip(), QStringLiteral("1行目と2行目 3/9(月) 22:00～22:54"));
    // A picture of the band, beside the others in the build folder.
    testing::SaveShot(Dlg(), "main_dlg_clash.png");

    // A separator at the top: the rows are named one further on.
    SelectOnly(0);
    Click(Button(IDC_SEPARATOR));
    QApplication::processEvents();
    EXPECT_EQ(ToolTip(0), QString());
    EXPECT_EQ(ToolTip(1),
              QStringLiteral("次回 3/9(月) 21:00～22:54\n重なり: 3行目 (22:00～22:54)"));

    // The later one moved up to the top, over the separator.
    SelectOnly(2);
    Click(UpDown()->GetUpButton());
    Click(UpDown()->GetUpButton());
    QApplication::processEvents();
    ASSERT_EQ(TimerList()->GetCell(0, 1), "22:00");
    EXPECT_EQ(ToolTip(0),
              QStringLiteral("次回 3/9(月) 22:00～23:00\n重なり: 3行目 (22:00～22:54)"));
    EXPECT_EQ(Band()->toolTip(), QStringLiteral("3行目と1行目 3/9(月) 22:00～22:54"));

    // A third that overlaps both, inserted above the selected top row; then the other two
    // deleted in turn.
    InsertMonday("2230", "2330");
    QApplication::processEvents();
    EXPECT_EQ(Band()->text(), QStringLiteral("重なり 3件"));
    SelectOnly(1);
    Click(Button(IDC_DELETE));
    QApplication::processEvents();
    EXPECT_EQ(Band()->text(), QStringLiteral("重なり 1件"));
    SelectOnly(2);
    Click(Button(IDC_DELETE));
    QApplication::processEvents();
    EXPECT_FALSE(Band()->isVisible());
    ASSERT_EQ(TimerList()->GetRowCount(), 2);
    EXPECT_EQ(ToolTip(0), QStringLiteral("次回 3/9(月) 22:30～23:30"));
    EXPECT_EQ(ToolTip(1), QString());
}

TEST_F(MainDlgPlan, ContextMenuOpensOneModelessPlanDialogThatFollowsTheList) {
    InsertMonday("2100", "2254");
    EXPECT_EQ(Dlg().GetPlanDlg(), nullptr);
    Choose(QStringLiteral("予約の予定"));
    const CPlanDlg* pPlanDlg = Dlg().GetPlanDlg();
    ASSERT_NE(pPlanDlg, nullptr);
    EXPECT_TRUE(pPlanDlg->isVisible());
    EXPECT_FALSE(pPlanDlg->isModal());
    EXPECT_EQ(pPlanDlg->windowTitle(), QStringLiteral("予約の予定"));
    EXPECT_EQ(pPlanDlg->font().family(), Dlg().font().family());
    EXPECT_EQ(pPlanDlg->GetTimeline().GetPlan()->recordings.size(), 1u);
    // The window takes its commands while the dialog is open, and the dialog follows them.
    InsertMonday("2200", "2300");
    QApplication::processEvents();
    EXPECT_EQ(pPlanDlg->GetTimeline().GetPlan()->recordings.size(), 2u);
    EXPECT_EQ(pPlanDlg->GetClashText(),
              QStringLiteral("重なり 1件: 1行目と2行目 3/9(月) 22:00～22:54"));

    // Chosen again, it is the same dialog, brought up to date.
    auto* pClose = pPlanDlg->findChild<QPushButton*>();
    ASSERT_NE(pClose, nullptr);
    EXPECT_EQ(pClose->text(), QStringLiteral("閉じる"));
    Click(pClose);
    EXPECT_FALSE(pPlanDlg->isVisible());
    SelectOnly(0);
    Click(Button(IDC_DELETE));
    Choose(QStringLiteral("予約の予定"));
    EXPECT_EQ(Dlg().GetPlanDlg(), pPlanDlg);
    EXPECT_TRUE(pPlanDlg->isVisible());
    EXPECT_EQ(pPlanDlg->GetTimeline().GetPlan()->recordings.size(), 1u);
    EXPECT_EQ(pPlanDlg->GetClashText(), QString());

    // The window's end takes the dialog with it.
    Dlg().reject();
    EXPECT_FALSE(pPlanDlg->isVisible());
}

}  // namespace
}  // namespace pelkam
