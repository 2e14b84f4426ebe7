// CBatchProgress: what the main window shows of a send: a batch's row in the title and beside
// the list's "送信", the mark of the row being sent; after a send what went wrong in it (the port
// lost, codes the device did not answer, rows that could not be sent); between sends the place
// beside "送信" says what else the window has to tell there.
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

    // A batch starts: what the last send went through is no longer told.
    void Begin();
    // The editor's "送信" sends its entry: likewise; the answer to it is told if it does not come.
    void BeginEntrySend();
    // Row nRow (from 0) is being sent, or could not be sent for szWhyNot; nRowsLeft rows follow.
    void ShowRow(int nRow, bool bSent, int nRowsLeft, const QString& szWhyNot = {});
    // The batch has ended: the title and the list as they were, and what went wrong told.
    void End();
    // The wait for the device after the last code sent ended; bAnswered when its answer came.
    void TransferEnded(bool bAnswered);
    // The port failed under the send (szWhy: which port, and the system's reason): what was not
    // sent is told, and how to get the port back.
    void PortLost(const QString& szWhy);
    // Row numbers of the last send mean nothing once rows come or go, so what it went through is
    // no longer told; that of a running batch is kept.
    void ForgetLastSend();
    // Fits the text between the list's Send button and Insert, wherever the layout put them.
    void Place();
    // What the place beside "送信" says while no batch runs and nothing of the last send is told
    // (the list's clashes), with a tooltip that says more; an empty text leaves the place empty.
    void SetIdleText(const QString& szText, const QString& szToolTip);

    // What an edit of the list could not do (a paste that took nothing), told until the list
    // changes or a send begins, before what the last send went through.
    void TellListEdit(const QString& szText, const QString& szToolTip);

    const QLabel* GetLabel() const { return m_pLabel; }

  private:
    // A row the batch did not send, from 1, and why.
    struct SkippedRow {
        int nRow;
        QString szWhy;
    };
    // The awaited code is the editor's entry, or a batch row whose number no longer holds.
    static constexpr int kUnnamedCode = -2;

    void SetText(const QString& szText, const QString& szToolTip);
    // The place beside "送信" says nothing.
    void Hide();
    void ShowIdleText();
    // After a send: what went wrong, the lost port first, else the idle text.
    void ShowLastSend();
    bool HasTrouble() const;

    QWidget* m_pWindow = nullptr;
    CTimerListCtrl* m_pList = nullptr;
    QWidget* m_pBtnSendList = nullptr;
    QWidget* m_pBtnInsert = nullptr;
    QLabel* m_pLabel = nullptr;
    std::optional<QString> m_szIdleTitle;  // the window's own title while a batch shows in it
    QString m_szFullText;                  // the label shows it cut to its width, its tooltip whole
    bool m_bRunning = false;               // from Begin to End
    QString m_szIdleText;
    QString m_szIdleToolTip;

    // What the last send went through; the rows in the lists are counted from 1.
    int m_nLastRow = -1;                  // the last row the batch took, from 0
    int m_nAwaitedRow = -1;               // whose code waits for the device: a row from 0,
                                          // kUnnamedCode, or -1 for none
    std::vector<int> m_rowsNotTaken;      // selected rows the batch did not come to
    std::vector<SkippedRow> m_skipped;    // rows it took but could not send
    std::vector<int> m_unanswered;        // rows whose code the device did not answer
    bool m_bUnnamedUnanswered = false;    // the same for a code of kUnnamedCode
    std::optional<QString> m_szLostPort;  // why the port failed, once it has
    std::vector<int> m_lostRows;          // rows not sent for it
    bool m_bLostEntry = false;            // the editor's entry not sent for it
    std::optional<QString> m_szListEdit;  // what an edit of the list could not do
    QString m_szListEditToolTip;
};

}  // namespace pelkam
