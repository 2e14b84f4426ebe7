// The timer list commands of the main window, and the batch's progress.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "platform/text.h"
#include "timer/list_row.h"
#include "ui/comment_filter.h"
#include "ui/input_lock.h"
#include "ui/main_dlg.h"
#include "ui/timer_list_ctrl.h"
#include "ui/up_down_ctrl.h"

namespace pelkam {

namespace {

constexpr int kUpDownHome = 50;

// The click handlers of the day buttons by DayCode 0 to 9.
constexpr void (CMainDlg::*kDayClicked[10])() = {
    &CMainDlg::OnClickedDaySun,    &CMainDlg::OnClickedDayMon,    &CMainDlg::OnClickedDayTue,
    &CMainDlg::OnClickedDayWed,    &CMainDlg::OnClickedDayThu,    &CMainDlg::OnClickedDayFri,
    &CMainDlg::OnClickedDaySat,    &CMainDlg::OnClickedDaySunSat, &CMainDlg::OnClickedDayMonSat,
    &CMainDlg::OnClickedDayMonFri,
};

// Marks what ReadListRowForEditor leaves alone: no cell text is a lone NUL.
const std::string kNotRead(1, '\0');
constexpr int kNoDay = -100;

// The number of characters an edit takes from the keyboard, kept while a longer loaded text
// needs a higher limit.
constexpr const char* kKeyLimit = "pelkamKeyLimit";

// A damaged row may hold more than an edit takes from the keyboard. The text is shown whole, so
// the editor holds what the row holds (and the entry is not valid), rather than a cut value that
// could pass; the limit comes back once the user has shortened the text.
void AllowLongText(QLineEdit* pEdit, int nLength) {
    if (!pEdit->property(kKeyLimit).isValid()) {
        pEdit->setProperty(kKeyLimit, pEdit->maxLength());
        QObject::connect(pEdit, &QLineEdit::textChanged, pEdit, [pEdit](const QString& szText) {
            const int nLimit = pEdit->property(kKeyLimit).toInt();
            if (pEdit->maxLength() > nLimit && szText.size() <= nLimit) pEdit->setMaxLength(nLimit);
        });
    }
    pEdit->setMaxLength(nLength);
}

// Every text given to an edit counts as a change, also one equal to what it holds, so loading a
// row runs each edit's handler whatever the editor showed before.
void SetEditText(QLineEdit* pEdit, const std::string& sz) {
    const QString szText = QString::fromStdString(sz);
    if (szText.size() > pEdit->maxLength()) AllowLongText(pEdit, static_cast<int>(szText.size()));
    if (pEdit->text() == szText) {
        emit pEdit->textChanged(szText);
    } else {
        pEdit->setText(szText);
    }
}

// The window's own title, kept while the title shows the batch's progress.
constexpr const char* kIdleTitle = "pelkamIdleTitle";

// The batch's progress in the band beside the list's Send button.
QLabel* BatchLabel(CMainDlg* pDlg, bool bCreate) {
    auto* pLabel = pDlg->findChild<QLabel*>(QStringLiteral("batchProgress"));
    if (pLabel == nullptr && bCreate) {
        pLabel = new QLabel(pDlg);
        pLabel->setObjectName(QStringLiteral("batchProgress"));
    }
    return pLabel;
}

// The whole text, which the label shows cut to its width and the tooltip in full.
constexpr const char* kFullText = "pelkamFullText";

void SetBatchText(CMainDlg* pDlg, QLabel* pLabel, const QString& szText) {
    pLabel->setProperty(kFullText, szText);
    pLabel->setToolTip(szText);
    pDlg->PlaceBatchProgress();
}

void ShowBatchProgress(CMainDlg* pDlg, int nRow, bool bSent, int nRowsLeft) {
    if (!pDlg->property(kIdleTitle).isValid()) pDlg->setProperty(kIdleTitle, pDlg->windowTitle());
    const QString szText = (bSent ? QStringLiteral("送信中 %1行目 (残り%2行)")
                                  : QStringLiteral("%1行目は送れません (残り%2行)"))
                               .arg(nRow + 1)
                               .arg(nRowsLeft);
    pDlg->m_pListTimer->SetMarkedRow(nRow);
    pDlg->setWindowTitle(pDlg->property(kIdleTitle).toString() + QStringLiteral(" - ") + szText);
    QLabel* pLabel = BatchLabel(pDlg, true);
    SetBatchText(pDlg, pLabel, szText);
    pLabel->show();
    pLabel->raise();
}

// Rows that were skipped stay listed after the batch, until the list changes, since each was
// shown for a moment only.
void ClearBatchProgress(CMainDlg* pDlg, const std::vector<int>& skipped) {
    pDlg->m_pListTimer->SetMarkedRow(-1);
    const QVariant idleTitle = pDlg->property(kIdleTitle);
    if (idleTitle.isValid()) pDlg->setWindowTitle(idleTitle.toString());
    pDlg->setProperty(kIdleTitle, QVariant());
    QLabel* pLabel = BatchLabel(pDlg, false);
    if (pLabel == nullptr) return;
    if (skipped.empty()) {
        pLabel->hide();
        return;
    }
    QStringList rows;
    for (int nRow : skipped) rows << QStringLiteral("%1行目").arg(nRow);
    SetBatchText(pDlg, pLabel,
                 QStringLiteral("送れなかった行: ") + rows.join(QStringLiteral(", ")));
}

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
    if (auto* pUpDown = qobject_cast<CUpDownCtrl*>(m_pUpDown))
        connect(pUpDown, &CUpDownCtrl::DeltaPos, this, &CMainDlg::OnDeltaPosMove);
    // Row numbers of the last batch's skipped rows mean nothing once rows come or go.
    const auto forgetSkipped = [this] {
        if (m_scheduler.IsBatchRunning() || m_batchSkipped.empty()) return;
        m_batchSkipped.clear();
        if (QLabel* pLabel = BatchLabel(this, false)) pLabel->hide();
    };
    connect(m_pListTimer->model(), &QAbstractItemModel::rowsInserted, this, forgetSkipped);
    connect(m_pListTimer->model(), &QAbstractItemModel::rowsRemoved, this, forgetSkipped);
}

int CMainDlg::FindNextSelected(int nStart) const {
    return pelkam::FindNextSelected(*m_pListTimer, nStart);
}

ListCells CMainDlg::FormatEditorRow(const std::string& szComment) const {
    TimerEntry entry;
    entry.nDay = m_nDay;
    entry.bWeekly = m_pCheckWeekly->isChecked();
    entry.nWeeksAhead = m_nWeeksAhead;
    entry.nStartHour = TextToInt(m_pEditStartHour->text().toStdString());
    entry.nStartMinute = TextToInt(m_pEditStartMinute->text().toStdString());
    entry.nEndHour = TextToInt(m_pEditEndHour->text().toStdString());
    entry.nEndMinute = TextToInt(m_pEditEndMinute->text().toStdString());
    entry.nChannel = TextToInt(m_pEditChannel->text().toStdString());
    entry.bBs = m_pCheckBs->isChecked();
    entry.bTriple = m_pCheckTriple->isChecked();
    entry.nVariant = m_nVariant;
    return FormatListRow(entry, m_pBtnCodeA->isChecked(), m_pBtnCodeB->isChecked(), szComment);
}

void CMainDlg::OnInsert() {
    int nRow = FindNextSelected(0);
    if (nRow == -1) nRow = m_pListTimer->GetRowCount();
    const ListCells cells = FormatEditorRow(m_pEditComment->text().toStdString());
    m_pListTimer->InsertRow(nRow);
    m_pListTimer->SetRow(nRow, cells);
}

void CMainDlg::OnSeparator() {
    int nRow = FindNextSelected(0);
    if (nRow == -1) nRow = m_pListTimer->GetRowCount();
    m_pListTimer->InsertRow(nRow);
    m_pListTimer->SetCell(nRow, 0, "-");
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
    if (nRow == -1) return;
    EditorEntry row;
    row.nDay = kNoDay;
    row.szStartHour = row.szStartMinute = row.szEndHour = row.szEndMinute = kNotRead;
    std::string szComment;
    if (!ReadListRowForEditor(m_pListTimer->GetRow(nRow), &row, &szComment)) return;

    // A day button runs as if clicked; the weekly box and the weeks list are only set.
    if (row.nDay >= 0 && row.nDay <= DayCode::kMonToFri) (this->*kDayClicked[row.nDay])();
    m_pCheckWeekly->setChecked(row.bWeekly);
    m_nWeeksAhead = row.nWeeksAhead;
    m_pComboWeeks->setCurrentIndex(m_nWeeksAhead);
    // Setting an edit's text runs its handler, as typing does.
    if (row.szStartHour != kNotRead) {
        SetEditText(m_pEditStartHour, row.szStartHour);
        SetEditText(m_pEditStartMinute, row.szStartMinute);
    }
    if (row.szEndHour != kNotRead) {
        SetEditText(m_pEditEndHour, row.szEndHour);
        SetEditText(m_pEditEndMinute, row.szEndMinute);
    }
    m_pCheckBs->setChecked(row.bBs);
    SetEditText(m_pEditChannel, row.szChannel);
    m_pCheckTriple->setChecked(row.bTriple);
    SelectVariant(row.nVariant);
    SelectAbCode(row.nAbCode);
    // The comment as the row holds it, also when it is longer than typing would make it.
    SetCommentText(m_pEditComment, QString::fromStdString(szComment));
}

void CMainDlg::OnSendList() {
    WakeTick();
    m_scheduler.OnSendList();
}

void CMainDlg::PlaceBatchProgress() {
    QLabel* pLabel = BatchLabel(this, false);
    if (pLabel == nullptr) return;
    // Between the list's Send button and Insert, wherever the layout has put them.
    const QRect rcSend = m_pBtnSendList->geometry();
    const int nLeft = rcSend.right() + 8;
    const int nRight = m_pBtnInsert->geometry().left() - 8;
    const int nWidth = std::max(0, nRight - nLeft);
    pLabel->setGeometry(nLeft, rcSend.top(), nWidth, rcSend.height());
    pLabel->setText(pLabel->fontMetrics().elidedText(pLabel->property(kFullText).toString(),
                                                     Qt::ElideRight, nWidth));
}

void CMainDlg::EnableBatchWindow(bool bEnable) {
    if (bEnable) {
        m_pBtnSendList->setEnabled(true);
        m_pInputLock->Release();
        ClearBatchProgress(this, m_batchSkipped);
    } else {
        m_batchSkipped.clear();
        if (QLabel* pLabel = BatchLabel(this, false)) pLabel->hide();
        // Before the button is greyed, which passes its focus on.
        m_pInputLock->Engage();
        m_pBtnSendList->setEnabled(false);
    }
}

void CMainDlg::OnBatchRow(int nRow, bool bSent, int nRowsLeft) {
    // A separator only divides the list: the batch passes over it without a word.
    if (IsSeparatorRow(m_pListTimer->GetRow(nRow))) return;
    if (!bSent) m_batchSkipped.push_back(nRow + 1);
    ShowBatchProgress(this, nRow, bSent, nRowsLeft);
    // The transfer holds this thread for its pauses; show the row before it starts.
    repaint();
}

}  // namespace pelkam
