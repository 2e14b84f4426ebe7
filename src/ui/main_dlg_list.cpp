// The main window's timer list commands, and the batch and the end of each send shown in it.
#include <QtWidgets/QPushButton>

#include "timer/list_row.h"
#include "ui/dialogs/list_plan.h"
#include "ui/dialogs/plan_wording.h"
#include "ui/input_lock.h"
#include "ui/main_dlg.h"
#include "ui/widgets/timer_list_ctrl.h"
#include "ui/widgets/up_down_ctrl.h"
#include "ui/widgets/user_messages.h"

namespace pelkam {

namespace {

// The clashes that the tooltip of the clash count names; the rest are counted.
constexpr int kClashesNamed = 10;

}  // namespace

QWidget* CMainDlg::CreateTimerList(QWidget* pParent) {
    m_pListTimer = new CTimerListCtrl(pParent);
    return m_pListTimer;
}

QWidget* CMainDlg::CreateUpDown(QWidget* pParent) {
    auto* pUpDown = new CUpDownCtrl(pParent);
    pUpDown->SetPos(kUpDownHome);
    return pUpDown;
}

void CMainDlg::ConnectListControls() {
    connect(m_pBtnInsert, &QPushButton::clicked, this, &CMainDlg::OnInsert);
    connect(m_pBtnSeparator, &QPushButton::clicked, this, &CMainDlg::OnSeparator);
    connect(m_pBtnDelete, &QPushButton::clicked, this, &CMainDlg::OnDelete);
    connect(m_pBtnSendList, &QPushButton::clicked, this, &CMainDlg::OnSendList);
    connect(m_pListTimer, &CTimerListCtrl::DoubleClicked, this, &CMainDlg::OnDblClkTimerList);
    // Return on the list loads the selected row, as a double click does, for the keyboard.
    connect(m_pListTimer, &CTimerListCtrl::ReturnPressed, this, &CMainDlg::OnDblClkTimerList);
    if (auto* pUpDown = qobject_cast<CUpDownCtrl*>(m_pUpDown))
        connect(pUpDown, &CUpDownCtrl::DeltaPos, this, &CMainDlg::OnDeltaPosMove);
    const auto forgetLastSend = [this] { m_progress.ForgetLastSend(); };
    connect(m_pListTimer->model(), &QAbstractItemModel::rowsInserted, this, forgetLastSend);
    connect(m_pListTimer->model(), &QAbstractItemModel::rowsRemoved, this, forgetLastSend);

    // The plan of the rows follows every change of the list; a row's tooltip is made from it
    // when the mouse rests on the row.
    m_pListPlan = new CListPlan(m_pListTimer, this);
    connect(m_pListTimer, &CTimerListCtrl::RowsChanged, m_pListPlan, &CListPlan::ListChanged);
    connect(m_pListPlan, &CListPlan::PlanChanged, this, &CMainDlg::ShowClashes);
    // The editor's date moves with the clock, as the day it would send does.
    connect(m_pListPlan, &CListPlan::MinuteChanged, &m_editor, &CEntryEditor::RefreshEntry);
    m_pListTimer->SetRowToolTip(
        [this](int nRow) { return PlanRowToolTip(*m_pListPlan->GetPlan(), nRow); });
}

void CMainDlg::ShowClashes() {
    const std::shared_ptr<const RecordingPlan> pPlan = m_pListPlan->GetPlan();
    m_progress.SetIdleText(PlanClashCountText(*pPlan), PlanClashLines(*pPlan, kClashesNamed));
}

int CMainDlg::FindNextSelected(int nStart) const {
    return pelkam::FindNextSelected(*m_pListTimer, nStart);
}

void CMainDlg::OnInsert() {
    int nRow = FindNextSelected(0);
    if (nRow == -1) nRow = m_pListTimer->GetRowCount();
    const ListCells cells = m_editor.FormatEditorRow();
    m_pListTimer->InsertRow(nRow);
    m_pListTimer->SetRow(nRow, cells);
}

void CMainDlg::OnSeparator() {
    int nRow = FindNextSelected(0);
    if (nRow == -1) nRow = m_pListTimer->GetRowCount();
    m_pListTimer->InsertRow(nRow);
    m_pListTimer->SetCell(nRow, kDayColumn, kSeparatorCell);
}

void CMainDlg::OnDelete() {
    int nRow = FindNextSelected(0);
    if (nRow == -1) return;
    m_pListTimer->RemoveRow(nRow);
    if (nRow == m_pListTimer->GetRowCount()) nRow = m_pListTimer->GetRowCount() - 1;
    if (nRow >= 0) {
        m_pListTimer->SetSelected(nRow, true);
        m_pListTimer->ShowRow(nRow);
    }
}

void CMainDlg::OnDeltaPosMove(int nDelta) {
    const int nRow = FindNextSelected(0);
    const int nCount = m_pListTimer->GetRowCount();
    int nTarget = -1;
    if (nRow != -1) {
        if (nDelta == -1 && nRow > 0) nTarget = nRow - 1;
        if (nDelta == +1 && nRow < nCount - 1) nTarget = nRow + 1;
    }
    if (nTarget != -1) {
        const ListCells cells = m_pListTimer->GetRow(nRow);
        m_pListTimer->RemoveRow(nRow);
        m_pListTimer->InsertRow(nTarget);
        m_pListTimer->SetRow(nTarget, cells);
        m_pListTimer->SetSelected(nTarget, true);
        m_pListTimer->ShowRow(nTarget);
    }
    if (auto* pUpDown = qobject_cast<CUpDownCtrl*>(m_pUpDown)) pUpDown->SetPos(kUpDownHome);
}

void CMainDlg::OnDblClkTimerList() {
    const int nRow = FindNextSelected(0);
    if (nRow != -1) m_editor.LoadEntry(m_pListTimer->GetRow(nRow));
}

void CMainDlg::OnSendList() {
    m_tick.Wake();
    m_scheduler.OnSendList();
}

void CMainDlg::EnableBatchWindow(bool bEnable) {
    if (bEnable) {
        m_pBtnSendList->setEnabled(true);
        m_pInputLock->Release();
        m_progress.End();
    } else {
        m_progress.Begin();
        // Before the button is greyed, which passes its focus on.
        m_pInputLock->Engage();
        m_pBtnSendList->setEnabled(false);
    }
}

void CMainDlg::OnBatchRow(int nRow, bool bSent, int nRowsLeft) {
    // A separator only divides the list: the batch passes over it without a word.
    if (IsSeparatorRow(m_pListTimer->GetRow(nRow))) return;
    // Why not, as the scheduler decided it over the same row a moment ago.
    const QString szWhyNot =
        bSent ? QString() : BatchSkipText(GetBatchSkip(ParseListRow(*m_pListTimer, nRow)));
    m_progress.ShowRow(nRow, bSent, nRowsLeft, szWhyNot);
    // The transfer holds this thread for its pauses; show the row before it starts.
    repaint();
}

void CMainDlg::OnTransferEnd(bool bAnswered) { m_progress.TransferEnded(bAnswered); }

void CMainDlg::OnPortLost() {
    m_progress.PortLost(LostPortReasonText(m_sio.GetPortNo(), m_sio.GetDevicePath(),
                                           m_sio.GetLastErrno(), m_sio.GetLastError()));
}

}  // namespace pelkam
