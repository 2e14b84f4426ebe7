// The timer list commands of the main window, and the batch's progress.
#include <QtWidgets/QPushButton>

#include "ui/main_dlg.h"
#include "ui/timer_list_ctrl.h"

namespace pelkam {

QWidget* CMainDlg::CreateTimerList(QWidget* pParent) {
    m_pListTimer = new CTimerListCtrl(pParent);
    return m_pListTimer;
}

// nullptr: the window builder puts a placeholder there.
QWidget* CMainDlg::CreateUpDown(QWidget*) { return nullptr; }

void CMainDlg::ConnectListControls() {
    connect(m_pBtnInsert, &QPushButton::clicked, this, &CMainDlg::OnInsert);
    connect(m_pBtnSeparator, &QPushButton::clicked, this, &CMainDlg::OnSeparator);
    connect(m_pBtnDelete, &QPushButton::clicked, this, &CMainDlg::OnDelete);
    connect(m_pBtnSendList, &QPushButton::clicked, this, &CMainDlg::OnSendList);
    connect(m_pListTimer, &CTimerListCtrl::DoubleClicked, this, &CMainDlg::OnDblClkTimerList);
}

int CMainDlg::FindNextSelected(int) const { return -1; }
void CMainDlg::OnInsert() {}
void CMainDlg::OnSeparator() {}
void CMainDlg::OnDelete() {}
void CMainDlg::OnDeltaPosMove(int) {}
void CMainDlg::OnDblClkTimerList() {}
void CMainDlg::OnSendList() {}
void CMainDlg::OnBatchRow(int, bool, int) {}

}  // namespace pelkam
