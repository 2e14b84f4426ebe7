// The main window from the keyboard alone: the tabs switched from any control, the window's menu
// opened from any control, and Return on the list loading a row without sending anything.
#include <QtCore/QTimer>
#include <QtWidgets/QMenu>

#include "tests/ui/editor_fixture.h"
#include "tests/ui/shown_window.h"
#include "ui/dialogs/plan_dlg.h"

namespace pelkam {
namespace {

using testing::AddSampleRows;

// Controls the focus may be on when a key comes: an edit, a day button, the weeks list, the list.
constexpr int kFocusIds[] = {IDC_START_HOUR,  IDC_COMMENT,    IDC_DAY_WED,
                             IDC_WEEKS_AHEAD, IDC_TIMER_LIST, IDC_SEND_LIST};

struct KeyCase {
    const char* szName;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.szName; }

class TabKeys : public EditorFixture, public ::testing::WithParamInterface<KeyCase> {};

// With two tabs, a step either way leads to the other tab and the next step back again.
TEST_P(TabKeys, SwitchTheTabFromAnyControlAndLeaveTheFocusThere) {
    const KeyCase& c = GetParam();
    AddSampleRows(*TimerList(), 1);
    for (int nId : kFocusIds) {
        QWidget* pFocus = Dlg().GetDlgItem(nId);
        pFocus->setFocus();
        ASSERT_TRUE(pFocus->hasFocus()) << nId;
        for (int nExpected : {1, 0}) {
            QTest::keyClick(pFocus, c.key, c.modifiers);
            EXPECT_EQ(Tab()->GetCurSel(), nExpected) << "focus on " << nId;
            // The editor heard of it as of a click on the tab.
            EXPECT_EQ(Editor().GetVariant(), nExpected) << "focus on " << nId;
            EXPECT_EQ(Weeks()->count(), nExpected == 0 ? 2 : 4) << "focus on " << nId;
            EXPECT_TRUE(pFocus->hasFocus()) << "focus on " << nId;
        }
    }
    // Tab alone still goes on to the next control of the template's order.
    Edit(IDC_START_HOUR)->setFocus();
    QTest::keyClick(Edit(IDC_START_HOUR), Qt::Key_Tab);
    EXPECT_TRUE(Edit(IDC_START_MINUTE)->hasFocus());
    EXPECT_EQ(Tab()->GetCurSel(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, TabKeys,
    ::testing::Values(KeyCase{"CtrlTab", Qt::Key_Tab, Qt::ControlModifier},
                      // Shift+Tab arrives as Backtab from the platforms, as Tab from some tools.
                      KeyCase{"CtrlShiftBacktab", Qt::Key_Backtab,
                              Qt::ControlModifier | Qt::ShiftModifier},
                      KeyCase{"CtrlShiftTab", Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier},
                      KeyCase{"CtrlPageDown", Qt::Key_PageDown, Qt::ControlModifier},
                      KeyCase{"CtrlPageUp", Qt::Key_PageUp, Qt::ControlModifier}),
    [](const auto& info) { return std::string(info.param.szName); });

// The window's menu: its own items, then the list's edits.
QStringList WindowMenu() {
    return {QString::fromUtf8(LoadResString(IDS_ABOUTBOX)),
            QStringLiteral("予約の予定"),
            QString(),
            QStringLiteral("元に戻す"),
            QStringLiteral("やり直し"),
            QStringLiteral("切り取り"),
            QStringLiteral("コピー"),
            QStringLiteral("貼り付け"),
            QStringLiteral("削除")};
}

class MenuKeys : public EditorFixture, public ::testing::WithParamInterface<KeyCase> {
  protected:
    // Presses the key on the control; gives the texts of the menus that opened, and chooses the
    // item szChoose (if given) with the arrow keys and Return, as a keyboard user does.
    QStringList PressAndLook(QWidget* pFocus, const QString& szChoose = {}) {
        QStringList items;
        pFocus->setFocus();
        const int nMenus = testing::WhileShown<QMenu>(
            [&] { QTest::keyClick(pFocus, GetParam().key, GetParam().modifiers); },
            [&](QMenu& menu) {
                const QList<QAction*> actions = menu.actions();
                for (QAction* pAction : actions) items << pAction->text();
                if (szChoose.isEmpty()) return;
                for (int i = 0; i < actions.size(); ++i) {
                    QTest::keyClick(&menu, Qt::Key_Down);
                    if (menu.activeAction() && menu.activeAction()->text() == szChoose) break;
                }
                QTest::keyClick(&menu, Qt::Key_Return);
            });
        EXPECT_EQ(nMenus, 1) << "focus on " << pFocus->objectName().toStdString();
        return items;
    }
};

TEST_P(MenuKeys, OpenTheWindowsMenuFromAnyControlAndReachThePlan) {
    AddSampleRows(*TimerList(), 1);
    const QStringList expected = WindowMenu();
    for (int nId : kFocusIds) {
        EXPECT_EQ(PressAndLook(Dlg().GetDlgItem(nId)), expected) << "focus on " << nId;
    }
    EXPECT_EQ(Dlg().GetPlanDlg(), nullptr);
    PressAndLook(Edit(IDC_CHANNEL), QStringLiteral("予約の予定"));
    ASSERT_NE(Dlg().GetPlanDlg(), nullptr);
    EXPECT_TRUE(Dlg().GetPlanDlg()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Keys, MenuKeys,
                         ::testing::Values(KeyCase{"Menu", Qt::Key_Menu, Qt::NoModifier},
                                           KeyCase{"ShiftF10", Qt::Key_F10, Qt::ShiftModifier}),
                         [](const auto& info) { return std::string(info.param.szName); });

// X11 and the accessibility action hand the Menu key to the control with the focus as its
// context menu; the keyboard's menu is the window's there too, while a right click on an edit
// still opens the edit's own.
TEST_F(EditorFixture, ContextMenuAskedByTheKeyboardIsTheWindowsAndByTheMouseTheControls) {
    const auto menuOf = [](QWidget* pControl, QContextMenuEvent::Reason reason) {
        QStringList items;
        const auto look = [&](QMenu& menu) {
            for (QAction* pAction : menu.actions()) items << pAction->text();
        };
        testing::WhileShown<QMenu>(
            [&] {
                const QPoint pt = pControl->rect().center();
                QContextMenuEvent event(reason, pt, pControl->mapToGlobal(pt));
                QApplication::sendEvent(pControl, &event);
            },
            look);
        // An edit pops its menu up without waiting for it.
        if (auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            look(*pMenu);
            pMenu->close();
        }
        return items;
    };
    const QStringList windowMenu = WindowMenu();
    for (int nId : kFocusIds) {
        EXPECT_EQ(menuOf(Dlg().GetDlgItem(nId), QContextMenuEvent::Keyboard), windowMenu) << nId;
    }
    const QStringList editMenu = menuOf(Edit(IDC_COMMENT), QContextMenuEvent::Mouse);
    EXPECT_NE(editMenu, windowMenu);
    EXPECT_GT(editMenu.size(), 2);
}

class ReturnOnTheList : public EditorFixture, public ::testing::WithParamInterface<KeyCase> {};

// The editor holds a valid entry that "送信" would send; Return on the list loads the selected
// row instead, and nothing goes to the device.
TEST_P(ReturnOnTheList, LoadsTheSelectedRowAndSendsNothing) {
    TypeValidEntry();
    ASSERT_TRUE(SendEnabled());
    AddSampleRows(*TimerList(), 4);
    CTimerListCtrl& list = *TimerList();
    list.setFocus();
    QTest::keyClick(&list, GetParam().key, GetParam().modifiers);  // nothing selected yet
    EXPECT_EQ(Edit(IDC_START_HOUR)->text(), QStringLiteral("21"));
    list.SetSelected(2, true);
    list.ShowRow(2);
    list.setFocus();
    QTest::keyClick(&list, GetParam().key, GetParam().modifiers);
    // The third sample row: 日－土, 7:05 to 7:30, BS5, ３倍, code B.
    EXPECT_TRUE(Button(IDC_DAY_SUN_SAT)->isChecked());
    EXPECT_EQ(Edit(IDC_START_HOUR)->text(), QStringLiteral("7"));
    EXPECT_EQ(Edit(IDC_END_MINUTE)->text(), QStringLiteral("30"));
    EXPECT_TRUE(Check(IDC_BS)->isChecked());
    EXPECT_TRUE(Button(IDC_CODE_B)->isChecked());
    EXPECT_TRUE(SendEnabled());
    EXPECT_EQ(Dlg().GetScheduler().GetCodeLength(), 0);
    EXPECT_EQ(Dlg().GetScheduler().GetSendState(), SendStateCode::kIdle);
    EXPECT_TRUE(Dlg().isVisible());
}

INSTANTIATE_TEST_SUITE_P(Keys, ReturnOnTheList,
                         ::testing::Values(KeyCase{"Return", Qt::Key_Return, Qt::NoModifier},
                                           KeyCase{"KeypadEnter", Qt::Key_Enter,
                                                   Qt::KeypadModifier}),
                         [](const auto& info) { return std::string(info.param.szName); });

}  // namespace
}  // namespace pelkam
