// Helpers of the window tests: a scratch folder, answers to message boxes, the splash closed.
#pragma once

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "res/resource.h"
#include "tests/support/ports_away.h"
#include "ui/dialogs/about_dlg.h"
#include "ui/main_dlg.h"
#include "ui/widgets/timer_list_ctrl.h"

namespace pelkam::testing {

// A control of the main window by its dialog id, as the type it has; fails the test when the
// template has no such control or it is of another type.
template <class T>
T* Item(const CMainDlg& dlg, int nId) {
    T* p = qobject_cast<T*>(dlg.GetDlgItem(nId));
    EXPECT_NE(p, nullptr) << "control " << nId;
    return p;
}

inline QLineEdit* Edit(const CMainDlg& dlg, int nId) { return Item<QLineEdit>(dlg, nId); }
inline QPushButton* Button(const CMainDlg& dlg, int nId) { return Item<QPushButton>(dlg, nId); }
inline CTimerListCtrl& TimerList(const CMainDlg& dlg) {
    return *Item<CTimerListCtrl>(dlg, IDC_TIMER_LIST);
}

// What a device information dialog showed the last time it was looked at.
struct AboutSeen {
    bool bSeen = false;
    bool bAutoClose = false;
    QString szPort, szConnect, szProduct, szRomVersion, szPortTip;
};

// A field of a device information dialog by its dialog id (IDC_PORTNAME, IDC_CONNECT,
// IDC_PRODUCT, IDC_ROMVERSION); fails the test when the template has no such edit.
inline QLineEdit* AboutField(const CAboutDlg& dlg, int nId) {
    QLineEdit* p = dlg.GetBuiltDialog().Get<QLineEdit>(nId);
    EXPECT_NE(p, nullptr) << "field " << nId;
    return p;
}

// The text under the port field of a device information dialog: why the port cannot be used.
inline QLabel* AboutPortProblem(const CAboutDlg& dlg) {
    QLabel* p = dlg.GetBuiltDialog().Get<QLabel>(IDC_PORT_PROBLEM);
    EXPECT_NE(p, nullptr);
    return p;
}

inline AboutSeen Look(const CAboutDlg& dlg) {
    return {true,
            dlg.IsAutoClose(),
            AboutField(dlg, IDC_PORTNAME)->text(),
            AboutField(dlg, IDC_CONNECT)->text(),
            AboutField(dlg, IDC_PRODUCT)->text(),
            AboutField(dlg, IDC_ROMVERSION)->text(),
            AboutField(dlg, IDC_PORTNAME)->toolTip()};
}

// Watches for a device information dialog and closes it after nCloseAfterMs (0: at once; -1:
// never, it closes itself); records what it showed until then.
class CAboutWatcher : public QObject {
  public:
    explicit CAboutWatcher(int nCloseAfterMs = 0) : m_nCloseAfterMs(nCloseAfterMs) {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] { Poll(); });
        m_timer.start();
    }
    AboutSeen seen;
    int nDialogs = 0;
    std::function<void(CAboutDlg&)> onOpen;  // runs once per dialog, when it is first seen

  private:
    void Poll() {
        auto* pDlg = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
        if (!pDlg || !pDlg->isVisible()) {
            m_pCurrent = nullptr;
            return;
        }
        if (pDlg != m_pCurrent) {
            m_pCurrent = pDlg;
            ++nDialogs;
            m_openedAt.start();
            // A field written just before the dialog closes itself would slip between two polls.
            for (int nId : {IDC_PORTNAME, IDC_CONNECT, IDC_PRODUCT, IDC_ROMVERSION}) {
                QLineEdit* pEdit = AboutField(*pDlg, nId);
                connect(pEdit, &QLineEdit::textChanged, this, [this, pDlg] { seen = Look(*pDlg); });
            }
            if (onOpen) onOpen(*pDlg);
        }
        seen = Look(*pDlg);
        if (m_nCloseAfterMs >= 0 && m_openedAt.elapsed() >= m_nCloseAfterMs) pDlg->reject();
    }

    int m_nCloseAfterMs;
    QTimer m_timer;
    CAboutDlg* m_pCurrent = nullptr;
    QElapsedTimer m_openedAt;
};

// Appends nRows rows to the list, taken in turn from four that a user's list might hold:
// entries of both devices, a separator, an empty comment.
inline void AddSampleRows(CTimerListCtrl& list, int nRows = 4) {
    static const ListCells kRows[] = {
        {"月[毎]", "21:00", "22:54", "12", "標準", "ﾋﾞｸﾀｰ1[A]", "ニュース"},
        {"-", "", "", "", "", "", ""},
        {"日－土[毎]", "7:05", "7:30", "BS5", "３倍", "ﾋﾞｸﾀｰ1[B]", ""},
        {"水[二週間後]", "23:30", "24:00", "4", "標準", "ﾋﾞｸﾀｰ2[A]", "映画"},
    };
    for (int i = 0; i < nRows; ++i) {
        const int n = list.GetRowCount();
        list.InsertRow(n);
        list.SetRow(n, kRows[i % 4]);
    }
}

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        CMainFiles::SetMessageBox([this](QWidget*, const QString& szText, bool bRetry) {
            m_messages.push_back(szText);
            return bRetry && m_answerRetry ? m_answerRetry() : false;
        });
    }
    void TearDown() override { CMainFiles::SetMessageBox({}); }

    std::string Dir() const { return m_dir.path().toStdString(); }

    // Start-up as the program runs it, then the window shown.
    void Start(CMainDlg& dlg) {
        dlg.OnInitDialog();
        dlg.show();
        QApplication::processEvents();
    }

    QTemporaryDir m_dir;
    std::vector<QString> m_messages;
    std::function<bool()> m_answerRetry;  // for a Retry/Cancel question: true = Retry
};

}  // namespace pelkam::testing
