// CBatchProgress: a send's progress and trouble in the title, beside the list's Send button and
// in the list.
#include "ui/batch_progress.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>
#include <algorithm>

#include "timer/list_row.h"
#include "ui/widgets/timer_list_ctrl.h"

namespace pelkam {

namespace {

// "2行目, 5行目", or for the band's little room "2, 5行目"; szMore (a code without a row) after
// the rows.
QString RowsText(const std::vector<int>& rows, bool bShort, const QString& szMore = {}) {
    QStringList items;
    for (int nRow : rows)
        items << QString::number(nRow) + (bShort ? QString() : QStringLiteral("行目"));
    if (bShort && !items.isEmpty()) items.back() += QStringLiteral("行目");
    if (!szMore.isEmpty()) items << szMore;
    return items.join(QStringLiteral(", "));
}

}  // namespace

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

bool CBatchProgress::HasTrouble() const {
    return m_szListEdit || m_szLostPort || !m_unanswered.empty() || m_bUnnamedUnanswered ||
           !m_skipped.empty();
}

void CBatchProgress::ForgetLastSend() {
    if (m_bRunning) return;
    const bool bTold = HasTrouble();
    m_szListEdit.reset();
    m_szLostPort.reset();
    m_lostRows.clear();
    m_bLostEntry = false;
    m_unanswered.clear();
    m_bUnnamedUnanswered = false;
    m_skipped.clear();
    m_rowsNotTaken.clear();
    // An answer that is still awaited is told all the same, without a number that now names
    // another row.
    if (m_nAwaitedRow >= 0) m_nAwaitedRow = kUnnamedCode;
    if (bTold) ShowIdleText();
}

void CBatchProgress::Begin() {
    ForgetLastSend();
    m_bRunning = true;
    m_nLastRow = -1;
    m_nAwaitedRow = -1;
    Hide();
}

void CBatchProgress::BeginEntrySend() {
    ForgetLastSend();
    // The wait of a batch's last row ends unheard: this code takes its place.
    m_nAwaitedRow = kUnnamedCode;
}

void CBatchProgress::ShowRow(int nRow, bool bSent, int nRowsLeft, const QString& szWhyNot) {
    m_nLastRow = nRow;
    if (bSent) {
        m_nAwaitedRow = nRow;
    } else {
        m_skipped.push_back({nRow + 1, szWhyNot});
    }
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

// What went wrong stays told after the batch, until the next send or a change of the list, since
// each row was shown for a moment only.
void CBatchProgress::End() {
    m_bRunning = false;
    m_pList->SetMarkedRow(-1);
    if (m_szIdleTitle) m_pWindow->setWindowTitle(*m_szIdleTitle);
    m_szIdleTitle.reset();
    // Rows still selected past the last one taken: a batch that stopped early left them.
    m_rowsNotTaken = SelectedEntryRows(*m_pList, m_nLastRow + 1);
    for (int& nRow : m_rowsNotTaken) ++nRow;
    ShowLastSend();
}

void CBatchProgress::TransferEnded(bool bAnswered) {
    if (m_nAwaitedRow == -1) return;
    if (!bAnswered) {
        if (m_nAwaitedRow >= 0) {
            m_unanswered.push_back(m_nAwaitedRow + 1);
        } else {
            m_bUnnamedUnanswered = true;
        }
    }
    m_nAwaitedRow = -1;
    // A batch's last code is answered after the batch has ended.
    if (!m_bRunning) ShowLastSend();
}

void CBatchProgress::PortLost(const QString& szWhy) {
    m_szLostPort = szWhy;
    // Whether the code under way got through, nobody can tell: it counts as not sent.
    m_lostRows.clear();
    if (m_nAwaitedRow >= 0) m_lostRows.push_back(m_nAwaitedRow + 1);
    m_bLostEntry = m_nAwaitedRow == kUnnamedCode;
    m_lostRows.insert(m_lostRows.end(), m_rowsNotTaken.begin(), m_rowsNotTaken.end());
    m_nAwaitedRow = -1;
    if (!m_bRunning) ShowLastSend();
}

void CBatchProgress::ShowLastSend() {
    if (!HasTrouble()) {
        ShowIdleText();
        return;
    }
    // The band has room for a line; the tooltip (and a screen reader) gets the whole of it.
    QStringList band;
    QStringList tip;
    if (m_szListEdit) {
        band << *m_szListEdit;
        tip << m_szListEditToolTip;
    }
    if (m_szLostPort) {
        if (!m_lostRows.empty()) {
            band << QStringLiteral("ポート切断: %1は未送信").arg(RowsText(m_lostRows, true));
        } else {
            band << (m_bLostEntry ? QStringLiteral("ポート切断: 予約は未送信")
                                  : QStringLiteral("ポート切断"));
        }
        QString szNotSent;
        if (!m_lostRows.empty()) {
            szNotSent = QStringLiteral("送れていない行: %1。").arg(RowsText(m_lostRows, false));
        } else if (m_bLostEntry) {
            szNotSent = QStringLiteral("予約は送れていません。");
        }
        tip << QStringLiteral(
                   "ポートが使えなくなりました: %1。%2アダプターを差し込み直してから"
                   "「About...」の「設定」で開き直してください。")
                   .arg(*m_szLostPort, szNotSent);
    }
    if (!m_unanswered.empty() || m_bUnnamedUnanswered) {
        const QString szEntry = m_bUnnamedUnanswered ? QStringLiteral("送信した予約") : QString();
        band << QStringLiteral("応答なし: ") + RowsText(m_unanswered, true, szEntry);
        tip << QStringLiteral("応答なし: ") + RowsText(m_unanswered, false, szEntry) +
                   QStringLiteral(
                       " (装置から返事がありませんでした。装置の電源とケーブルを"
                       "確かめてから、もう一度送ってください)");
    }
    if (!m_skipped.empty()) {
        std::vector<int> rows;
        for (const SkippedRow& row : m_skipped) rows.push_back(row.nRow);
        band << QStringLiteral("送れなかった行: ") + RowsText(rows, true);
        // One line per reason, in the order the rows met them: a long list of rows that fail
        // alike stays one line.
        QString szSkipped = QStringLiteral("送れなかった行:");
        std::vector<QString> reasons;
        for (const SkippedRow& row : m_skipped) {
            if (std::find(reasons.begin(), reasons.end(), row.szWhy) == reasons.end())
                reasons.push_back(row.szWhy);
        }
        for (const QString& szWhy : reasons) {
            std::vector<int> alike;
            for (const SkippedRow& row : m_skipped)
                if (row.szWhy == szWhy) alike.push_back(row.nRow);
            szSkipped +=
                QStringLiteral("\n") + szWhy + QStringLiteral(": ") + RowsText(alike, false);
        }
        tip << szSkipped;
    }
    SetText(band.join(QStringLiteral(" / ")), tip.join(QStringLiteral("\n")));
    m_pLabel->show();
    m_pLabel->raise();
}

void CBatchProgress::TellListEdit(const QString& szText, const QString& szToolTip) {
    m_szListEdit = szText;
    m_szListEditToolTip = szToolTip;
    if (!m_bRunning) ShowLastSend();
}

void CBatchProgress::SetIdleText(const QString& szText, const QString& szToolTip) {
    m_szIdleText = szText;
    m_szIdleToolTip = szToolTip;
    if (!m_bRunning && !HasTrouble()) ShowIdleText();
}

void CBatchProgress::ShowIdleText() {
    if (m_szIdleText.isEmpty()) {
        Hide();
        return;
    }
    SetText(m_szIdleText, m_szIdleToolTip);
    m_pLabel->show();
}

void CBatchProgress::SetText(const QString& szText, const QString& szToolTip) {
    m_szFullText = szText;
    m_pLabel->setToolTip(szToolTip);
    // The label shows the text cut to its width; a screen reader gets all of it, as the label's
    // name (whose change is the event that tells it) and with the list's "送信", which it is about.
    m_pLabel->setAccessibleName(szText);
    m_pLabel->setAccessibleDescription(szToolTip);
    m_pBtnSendList->setAccessibleDescription(szToolTip);
    Place();
}

void CBatchProgress::Hide() {
    m_pLabel->hide();
    m_pBtnSendList->setAccessibleDescription(QString());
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
