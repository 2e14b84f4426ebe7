// A main window with its editor and list set up as start-up leaves them, without the splash,
// the port and the files, on a fake clock.
#pragma once

#include <gtest/gtest.h>
#include <QtGui/QClipboard>
#include <QtGui/QInputMethodEvent>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabBar>

#include <ctime>
#include <memory>
#include <ostream>

#include "platform/clock.h"
#include "res/resource.h"
#include "tests/ui/ui_fixture.h"
#include "ui/main_dlg.h"
#include "ui/widgets/tab_ctrl.h"
#include "ui/widgets/timer_list_ctrl.h"
#include "ui/widgets/up_down_ctrl.h"

namespace pelkam {

// A local time of March 2026.
inline std::time_t MarchTime(int nDay, int nHour, int nMinute = 0, int nSecond = 0) {
    return MakeLocalTime(2026, 3, nDay, nHour, nMinute, nSecond);
}

// Local time of a Wednesday, 4 March 2026, 10:00.
inline std::time_t TestNow() { return MarchTime(4, 10); }

class EditorFixture : public ::testing::Test {
  protected:
    // A test that needs a clock of its own makes it here; it must start at TestNow().
    virtual CFakeClock& TestClock() { return m_clock; }

    void SetUp() override {
        TestClock().SetNow(TestNow());
        SetClock(&TestClock());
        m_pDlg = std::make_unique<CMainDlg>(nullptr, MainFiles{"/nonexistent/pelkam-test-dir"});
        CMainDlg& d = *m_pDlg;
        // The start-up of the controls, without the files, the port and the splash.
        d.SetUpControls();
        d.StartEditor();
        d.show();
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        Edit(IDC_START_HOUR)->setFocus();
    }
    void TearDown() override {
        m_pDlg.reset();
        SetClock(nullptr);
    }

    CMainDlg& Dlg() { return *m_pDlg; }
    const CEntryEditor& Editor() { return Dlg().GetEditor(); }
    // The window's controls by their dialog ids.
    QLineEdit* Edit(int nId) { return testing::Edit(Dlg(), nId); }
    QPushButton* Button(int nId) { return testing::Button(Dlg(), nId); }
    QCheckBox* Check(int nId) { return testing::Item<QCheckBox>(Dlg(), nId); }
    QComboBox* Weeks() { return testing::Item<QComboBox>(Dlg(), IDC_WEEKS_AHEAD); }
    CTabCtrl* Tab() { return testing::Item<CTabCtrl>(Dlg(), IDC_TAB_VARIANT); }
    CTimerListCtrl* TimerList() { return &testing::TimerList(Dlg()); }
    QLabel* DateLabel() { return testing::Item<QLabel>(Dlg(), IDC_TARGET_DATE); }
    CUpDownCtrl* UpDown() { return testing::Item<CUpDownCtrl>(Dlg(), IDC_MOVE); }
    void Click(QAbstractButton* pButton) { QTest::mouseClick(pButton, Qt::LeftButton); }
    // Each key goes to the widget that has the focus then, as typing does.
    void Type(QLineEdit* pEdit, const char* szKeys) {
        pEdit->setFocus();
        for (QChar c : QString::fromUtf8(szKeys)) {
            QWidget* pFocus = QApplication::focusWidget();
            QWidget* pTarget = pFocus != nullptr ? pFocus : pEdit;
            if (c.unicode() < 0x80) {
                QTest::keyClicks(pTarget, QString(c));
            } else {  // what an input method delivers: a key event with only its text
                QTest::sendKeyEvent(QTest::Click, pTarget, Qt::Key_unknown, QString(c),
                                    Qt::NoModifier);
            }
        }
    }
    void ClearEdit(QLineEdit* pEdit) {
        pEdit->setFocus();
        pEdit->selectAll();
        QTest::keyClick(pEdit, Qt::Key_Backspace);
    }
    void ClickTab(int nIndex) {
        QTabBar* pBar = Tab()->GetTabBar();
        QTest::mouseClick(pBar, Qt::LeftButton, {}, pBar->tabRect(nIndex).center());
    }
    // The user moves the weeks list nSteps items down with the keyboard.
    void StepWeeks(int nSteps) {
        for (int i = 0; i < nSteps; ++i) QTest::keyClick(Weeks(), Qt::Key_Down);
    }
    // Monday 21:00 to 22:54 on channel 12: a valid entry, typed.
    void TypeValidEntry() {
        Click(Button(IDC_DAY_MON));
        Type(Edit(IDC_START_HOUR), "2100");
        Type(Edit(IDC_END_HOUR), "2254");
        Type(Edit(IDC_CHANNEL), "12");
    }
    QString DateText() { return DateLabel()->text(); }
    bool SendEnabled() {
        EXPECT_EQ(Button(IDOK)->isEnabled(), Button(IDC_INSERT)->isEnabled());
        return Button(IDOK)->isEnabled();
    }

    CFakeClock m_clock;
    std::unique_ptr<CMainDlg> m_pDlg;
};

}  // namespace pelkam
