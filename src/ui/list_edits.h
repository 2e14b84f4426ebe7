// CListEdits: the changes of the timer list as steps that can be undone and redone, the list's
// keys, its rows on the clipboard and its rows dragged within it.
#pragma once

#include <QtCore/QObject>
#include <QtGui/QUndoStack>
#include <vector>

#include "timer/list_model.h"

class QAction;

namespace pelkam {

class CBatchProgress;
class CTimerListCtrl;

// One change of the list: rows taken out, then a run of rows put in, then the selection.
struct ListChange {
    const char* szName = "";   // the step's name ("挿入", "削除", ...)
    std::vector<int> removed;  // rows of the list before the change, ascending
    int nInsertAt = 0;         // where the new rows go, in the list the removal leaves
    std::vector<ListCells> inserted;
    // After it the rows that stay keep their selection and the new ones are not selected, or
    // (bSelectInserted) only the new ones are. nSelect, a row of the changed list, is selected
    // besides and shown; with bSelectInserted the first new row is shown.
    bool bSelectInserted = false;
    int nSelect = -1;
};

// The changes the commands make: rows put in before nRow; rows taken out, nSelect selected
// after; rows moved to nInsertAt (their cells read from the list), each keeping the selection
// of the others.
ListChange InsertRowsChange(const char* szName, int nRow, std::vector<ListCells> rows);
ListChange RemoveRowsChange(const char* szName, std::vector<int> rows, int nSelect);
ListChange MoveRowsChange(const char* szName, const ListModel& list, std::vector<int> rows,
                          int nInsertAt);

class CListEdits : public QObject {
  public:
    explicit CListEdits(QObject* pParent = nullptr);

    // The list it changes and the band that tells what a paste could not take; the list's keys
    // are set up here (BindKeys).
    void Bind(CTimerListCtrl* pList, CBatchProgress* pBand);

    // Makes the change, as a step of the history.
    void Apply(ListChange change);
    void Undo();
    void Redo();
    // The selected rows to the clipboard as the list file's row text; cut takes them out too,
    // in one step; paste puts the clipboard's rows in before the first selected row, or at the
    // end, as "挿入" does, and selects them, or takes nothing and says why in the band.
    void Copy();
    void Cut();
    void Paste();
    // Dropped rows (CTimerListCtrl::RowsDropped) go before row nBefore, in one step.
    void MoveRows(const std::vector<int>& rows, int nBefore);

    // A list read again from its file has another history: the steps before it are forgotten.
    void ClearHistory() { m_stack.clear(); }
    // While a batch sends the rows, nothing changes them: every edit is refused.
    void SetLocked(bool bLocked);
    const QUndoStack& GetHistory() const { return m_stack; }

    // The edits the window's context menu offers, in its order: undo, redo, cut, copy, paste,
    // delete, each with the key the list takes for it.
    std::vector<QAction*> MenuActions() const;
    // The list's "削除" and the arrows' moves are the window's commands; it connects these.
    QAction* DeleteAction() const { return m_pDelete; }
    QAction* MoveUpAction() const { return m_pMoveUp; }
    QAction* MoveDownAction() const { return m_pMoveDown; }

  private:
    // Every key the list takes, each an action that holds only while the list has the focus, so
    // that an edit keeps its own Ctrl+Z, Ctrl+C, Ctrl+V and Delete.
    void BindKeys();
    // The actions offered as the list and the history stand.
    void UpdateActions();

    CTimerListCtrl* m_pList = nullptr;
    CBatchProgress* m_pBand = nullptr;
    QUndoStack m_stack;
    bool m_bLocked = false;
    QAction* m_pUndo = nullptr;
    QAction* m_pRedo = nullptr;
    QAction* m_pCut = nullptr;
    QAction* m_pCopy = nullptr;
    QAction* m_pPaste = nullptr;
    QAction* m_pDelete = nullptr;
    QAction* m_pSelectAll = nullptr;
    QAction* m_pMoveUp = nullptr;
    QAction* m_pMoveDown = nullptr;
};

}  // namespace pelkam
