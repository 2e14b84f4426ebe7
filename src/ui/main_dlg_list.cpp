// The main window's timer list commands, and the batch and the end of each send shown in it.
#include <QtGui/QAction>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <algorithm>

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
    // The arrows move the selected row; a screen reader has no picture of an arrow to go by.
    pUpDown->GetUpButton()->setAccessibleName(QStringLiteral("上へ移動"));
    pUpDown->GetDownButton()->setAccessibleName(QStringLiteral("下へ移動"));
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
    // The list's keys and the context menu's edits; "削除" and the moves are the buttons' own.
    m_listEdits.Bind(m_pListTimer, &m_progress);
    // Rows read again from the file are not the rows the steps were made on.
    m_files.SetListReloaded([this] { m_listEdits.ClearHistory(); });
    connect(m_listEdits.DeleteAction(), &QAction::triggered, this, &CMainDlg::OnDelete);
    connect(m_listEdits.MoveUpAction(), &QAction::triggered, this, [this] { OnDeltaPosMove(-1); });
    connect(m_listEdits.MoveDownAction(), &QAction::triggered, this,
            [this] { OnDeltaPosMove(+1); });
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

// Each command is a step of the list's history (CListEdits), so that it can be undone.
void CMainDlg::OnInsert() {
    int nRow = FindNextSelected(0);
    if (nRow == -1) nRow = m_pListTimer->GetRowCount();
    m_listEdits.Apply(InsertRowsChange("挿入", nRow, {m_editor.FormatEditorRow()}));
}

void CMainDlg::OnSeparator() {
    int nRow = FindNextSelected(0);
    if (nRow == -1) nRow = m_pListTimer->GetRowCount();
    m_listEdits.Apply(InsertRowsChange("ｾﾊﾟﾚｰﾀ", nRow, {ListCells{kSeparatorCell}}));
}

void CMainDlg::OnDelete() {
    const int nRow = FindNextSelected(0);
    if (nRow == -1) return;
    // The row that takes its place is selected, or the new last row.
    const int nRowsLeft = m_pListTimer->GetRowCount() - 1;
    m_listEdits.Apply(RemoveRowsChange("削除", {nRow}, std::min(nRow, nRowsLeft - 1)));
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
        ListChange change = MoveRowsChange("移動", *m_pListTimer, {nRow}, nTarget);
        change.nSelect = nTarget;
        m_listEdits.Apply(std::move(change));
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
    // The batch walks the rows by their numbers: nothing may change them under it.
    m_listEdits.SetLocked(!bEnable);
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
