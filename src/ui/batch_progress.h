// CBatchProgress: what the main window shows of a batch: the row in the title and beside the
// list's "送信", the mark of the row being sent, and the rows that could not be sent; between
// batches the place beside "送信" says what else the window has to tell there.
#pragma once

#include <QtCore/QString>
#include <optional>
#include <vector>

class QLabel;
class QWidget;

namespace pelkam {

class CTimerListCtrl;

class CBatchProgress {
  public:
    // pWindow's title shows the progress; the text sits between pSendList and pInsert.
    void Bind(QWidget* pWindow, CTimerListCtrl* pList, QWidget* pSendList, QWidget* pInsert);

    // A batch starts: the rows the last one could not send are no longer named.
    void Begin();
    // Row nRow (from 0) is being sent, or could not be sent; nRowsLeft rows follow it.
    void ShowRow(int nRow, bool bSent, int nRowsLeft);
    // The batch has ended: the title and the list as they were, the rows not sent still named.
    void End();
    // Row numbers of the last batch mean nothing once rows come or go; those of a running batch
    // are kept.
    void ForgetSkipped();
    // Fits the text between the list's Send button and Insert, wherever the layout put them.
    void Place();
    // What the place beside "送信" says while no batch runs and no skipped rows are named (the
    // list's clashes), with a tooltip that says more; an empty text leaves the place empty.
    void SetIdleText(const QString& szText, const QString& szToolTip);

    const QLabel* GetLabel() const { return m_pLabel; }

  private:
    void SetText(const QString& szText, const QString& szToolTip);
    void ShowIdleText();

    QWidget* m_pWindow = nullptr;
    CTimerListCtrl* m_pList = nullptr;
    QWidget* m_pBtnSendList = nullptr;
    QWidget* m_pBtnInsert = nullptr;
    QLabel* m_pLabel = nullptr;
    std::optional<QString> m_szIdleTitle;  // the window's own title while a batch shows in it
    QString m_szFullText;                  // the label shows it cut to its width, its tooltip whole
    std::vector<int> m_skipped;            // rows of the running or last batch not sent, from 1
    bool m_bRunning = false;               // from Begin to End
    QString m_szIdleText;
    QString m_szIdleToolTip;
};

}  // namespace pelkam
