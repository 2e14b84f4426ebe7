// CBatchProgress: the batch's progress in the title, beside the list's Send button and in the list.
#include "ui/batch_progress.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>
#include <algorithm>

#include "ui/timer_list_ctrl.h"

namespace pelkam {

// Has to run before a batch begins or an idle text is set, since those use the label untested;
// Place alone checks for it. The window owns the label as its parent.
void CBatchProgress::Bind(QWidget* pWindow, CTimerListCtrl* pList, QWidget* pSendList,
                          QWidget* pInsert) {
    m_pWindow = pWindow;
    m_pList = pList;
    m_pBtnSendList = pSendList;
    m_pBtnInsert = pInsert;
    m_pLabel = new QLabel(pWindow);
    // Hidden until a batch shows a row, also when the window is shown.
    m_pLabel->hide();
}

void CBatchProgress::Begin() {
    m_bRunning = true;
    m_skipped.clear();
    m_pLabel->hide();
}

void CBatchProgress::ShowRow(int nRow, bool bSent, int nRowsLeft) {
    // Rows count from 0 in the list and from 1 for the user: row 4 is kept as 5, ready for the
    // text in End.
    if (!bSent) m_skipped.push_back(nRow + 1);
    // Taken at the first row only; a later row would read a title that already carries progress
    // text and append to it again.
    if (!m_szIdleTitle) m_szIdleTitle = m_pWindow->windowTitle();
    const QString szText = (bSent ? QStringLiteral("送信中 %1行目 (残り%2行)")
                                  : QStringLiteral("%1行目は送れません (残り%2行)"))
                               .arg(nRow + 1)
                               .arg(nRowsLeft);
    m_pList->SetMarkedRow(nRow);
    m_pWindow->setWindowTitle(*m_szIdleTitle + QStringLiteral(" - ") + szText);
    SetText(szText, szText);
    m_pLabel->show();
    m_pLabel->raise();
}

// Rows that were skipped stay named after the batch, until the list changes, since each was
// shown for a moment only.
void CBatchProgress::End() {
    m_bRunning = false;
    m_pList->SetMarkedRow(-1);
    // There is no saved title when the batch ended before showing a row. The reset lets the next
    // batch pick up a title changed in between.
    if (m_szIdleTitle) m_pWindow->setWindowTitle(*m_szIdleTitle);
    m_szIdleTitle.reset();
    if (m_skipped.empty()) {
        ShowIdleText();
        return;
    }
    QStringList rows;
    for (int nRow : m_skipped) rows << QStringLiteral("%1行目").arg(nRow);
    const QString szText = QStringLiteral("送れなかった行: ") + rows.join(QStringLiteral(", "));
    // The label is still visible from the last ShowRow, so no show is needed. The tooltip holds
    // the whole list in case the label shortens it.
    SetText(szText, szText);
}

void CBatchProgress::ForgetSkipped() {
    // During a batch the list is still being gathered for End, so it must stay.
    if (m_bRunning || m_skipped.empty()) return;
    m_skipped.clear();
    ShowIdleText();
}

void CBatchProgress::SetIdleText(const QString& szText, const QString& szToolTip) {
    m_szIdleText = szText;
    m_szIdleToolTip = szToolTip;
    // Otherwise the text is only stored, and End or ForgetSkipped shows it later.
    if (!m_bRunning && m_skipped.empty()) ShowIdleText();
}

void CBatchProgress::ShowIdleText() {
    if (m_szIdleText.isEmpty()) {
        m_pLabel->hide();
        return;
    }
    SetText(m_szIdleText, m_szIdleToolTip);
    m_pLabel->show();
}

void CBatchProgress::SetText(const QString& szText, const QString& szToolTip) {
    // Kept unshortened so that Place can cut it afresh for another width.
    m_szFullText = szText;
    m_pLabel->setToolTip(szToolTip);
    Place();
}

void CBatchProgress::Place() {
    if (m_pLabel == nullptr) return;
    const QRect rcSend = m_pBtnSendList->geometry();
    const int nLeft = rcSend.right() + 8;
    const int nRight = m_pBtnInsert->geometry().left() - 8;
    // With Send ending at 200 and Insert starting at 300, the label spans 208 to 292, 84 wide.
    // Buttons too close together would give a negative width, hence the 0.
    const int nWidth = std::max(0, nRight - nLeft);
    m_pLabel->setGeometry(nLeft, rcSend.top(), nWidth, rcSend.height());
    m_pLabel->setText(m_pLabel->fontMetrics().elidedText(m_szFullText, Qt::ElideRight, nWidth));
}

}  // namespace pelkam
