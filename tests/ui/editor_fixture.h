// A main window with its editor and list set up as start-up leaves them, without the splash,
// the port and the files, on a fake clock.
#pragma once

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <ctime>
#include <memory>
#include <ostream>

#include "platform/clock.h"
#include "ui/main_dlg.h"
#include "ui/tab_ctrl.h"
#include "ui/timer_list_ctrl.h"

inline void PrintTo(const QString& sz, std::ostream* pOut) {
    *pOut << '"' << sz.toStdString() << '"';
}

namespace pelkam {

// Local time of a Wednesday, 4 March 2026, 10:00.
inline std::time_t TestNow() {
    std::tm tm{};
    tm.tm_year = 2026 - 1900;
    tm.tm_mon = 2;
    tm.tm_mday = 4;
    tm.tm_hour = 10;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

class EditorFixture : public ::testing::Test {
  protected:
    // A test that needs a clock of its own makes it here; it must start at TestNow().
    virtual FakeClock& TestClock() { return m_clock; }

    void SetUp() override {
        TestClock().SetNow(TestNow());
        SetClock(&TestClock());
        m_pDlg = std::make_unique<CMainDlg>(nullptr, MainFiles{"/nonexistent/pelkam-test-dir"});
        CMainDlg& d = *m_pDlg;
        d.m_pTabVariant->InsertItem(0, QStringLiteral("ビクター１"));
        d.m_pTabVariant->InsertItem(1, QStringLiteral("ビクター2"));
        for (QLineEdit* p : {d.m_pEditStartHour, d.m_pEditStartMinute, d.m_pEditEndHour,
                             d.m_pEditEndMinute, d.m_pEditChannel})
            p->setMaxLength(2);
        d.m_nWeeksAhead = 0;
        d.m_nDay = DayCode::kNone;
        d.m_nAbCode = -1;
        d.m_pDayButton = nullptr;
        const char* headers[kListColumns] = {"曜日", "開始", "終了", "CH", "ﾓｰﾄﾞ", "ﾒｰｶ", "ｺﾒﾝﾄ"};
        const int widths[kListColumns] = {110, 48, 64, 40, 44, 84, 150};
        for (int i = 0; i < kListColumns; ++i)
            d.m_pListTimer->InsertColumn(i, QString::fromUtf8(headers[i]),
                                         i >= 1 && i <= 3 ? Qt::AlignRight : Qt::AlignLeft,
                                         widths[i]);
        d.OnClickedCodeA();
        d.SelectVariant(0);
        d.show();
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        d.m_pEditStartHour->setFocus();
    }
    void TearDown() override {
        m_pDlg.reset();
        SetClock(nullptr);
    }

    CMainDlg& Dlg() { return *m_pDlg; }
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
        QTabBar* pBar = Dlg().m_pTabVariant->GetTabBar();
        QTest::mouseClick(pBar, Qt::LeftButton, {}, pBar->tabRect(nIndex).center());
    }
    // The user moves the weeks list nSteps items down with the keyboard.
    void StepWeeks(int nSteps) {
        for (int i = 0; i < nSteps; ++i) QTest::keyClick(Dlg().m_pComboWeeks, Qt::Key_Down);
    }
    // Monday 21:00 to 22:54 on channel 12: a valid entry, typed.
    void TypeValidEntry() {
        Click(Dlg().m_pBtnMon);
        Type(Dlg().m_pEditStartHour, "2100");
        Type(Dlg().m_pEditEndHour, "2254");
        Type(Dlg().m_pEditChannel, "12");
    }
    QString DateText() { return Dlg().m_pStaticDate->text(); }
    bool SendEnabled() {
        EXPECT_EQ(Dlg().m_pBtnOk->isEnabled(), Dlg().m_pBtnInsert->isEnabled());
        return Dlg().m_pBtnOk->isEnabled();
    }

    FakeClock m_clock;
    std::unique_ptr<CMainDlg> m_pDlg;
};

}  // namespace pelkam
