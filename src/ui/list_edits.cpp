// CListEdits: the timer list's history of changes, its keys, clipboard and drop.
#include "ui/list_edits.h"

#include <QtGui/QAction>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QUndoCommand>
#include <algorithm>
#include <functional>
#include <utility>

#include "ui/batch_progress.h"
#include "ui/list_clipboard.h"
#include "ui/widgets/timer_list_ctrl.h"

namespace pelkam {

namespace {

// Calls fn(first, count) for each run of consecutive rows, the last run first: removing the runs
// in that order leaves the rows of the runs still to come where they were.
template <class Fn>
void ForEachRunFromTheEnd(const std::vector<int>& rows, Fn fn) {
    // The rows must be ascending and free of duplicates. For {2, 3, 7} this calls fn(7, 1) and
    // then fn(2, 2); a row listed twice would make two runs and take out a neighbour as well. An
    // empty list calls nothing.
    for (std::size_t nEnd = rows.size(); nEnd > 0;) {
        std::size_t nStart = nEnd - 1;
        while (nStart > 0 && rows[nStart - 1] == rows[nStart] - 1) --nStart;
        fn(rows[nStart], static_cast<int>(nEnd - nStart));
        nEnd = nStart;
    }
}

// A change of the list as a step of the history. The first redo makes the change and notes the
// selection before and after it; undo and the later redos bring back the rows and the selection
// each side had.
class CListStep : public QUndoCommand {
  public:
    CListStep(CTimerListCtrl* pList, ListChange change)
        : QUndoCommand(QString::fromUtf8(change.szName)),
          m_pList(pList),
          m_change(std::move(change)) {}

    // QUndoStack::push calls this at once, so the first redo is the change itself. The selection
    // and the cells are read before anything is removed, because the row numbers in
    // m_change.removed count in the list as it was.
    void redo() override {
        const bool bFirst = !m_bDone;
        if (bFirst) {
            m_selectedBefore = m_pList->GetSelectedRows();
            m_nCurrentBefore = m_pList->GetCurrentRow();
            m_removedCells.reserve(m_change.removed.size());
            for (int nRow : m_change.removed) m_removedCells.push_back(m_pList->GetRow(nRow));
        }
        // Removal comes before insertion: nInsertAt counts in the list that the removal leaves.
        ForEachRunFromTheEnd(m_change.removed,
                             [this](int nRow, int nCount) { m_pList->RemoveRows(nRow, nCount); });
        m_pList->InsertRows(m_change.nInsertAt, m_change.inserted);
        if (bFirst) {
            SelectAfterFirstRedo();
            m_selectedAfter = m_pList->GetSelectedRows();
            m_nCurrentAfter = m_pList->GetCurrentRow();
            m_bDone = true;
        } else {
            Restore(m_selectedAfter, m_nCurrentAfter);
        }
    }

    void undo() override {
        // The reverse of redo: the new rows go first, since the numbers in removed fit only the
        // list without them. For a plain removal the count here is 0.
        m_pList->RemoveRows(m_change.nInsertAt, static_cast<int>(m_change.inserted.size()));
        // Ascending, each row goes back to its own place, the runs as blocks.
        const std::vector<int>& removed = m_change.removed;
        // With {2, 3, 7} removed, the first two cells go in at 2 and the third at 7. By then
        // everything above row 7 is back, so its old number is right again.
        for (std::size_t nStart = 0; nStart < removed.size();) {
            std::size_t nEnd = nStart + 1;
            while (nEnd < removed.size() && removed[nEnd] == removed[nEnd - 1] + 1) ++nEnd;
            m_pList->InsertRows(removed[nStart],
                                std::vector<ListCells>(m_removedCells.begin() + nStart,
                                                       m_removedCells.begin() + nEnd));
            nStart = nEnd;
        }
        Restore(m_selectedBefore, m_nCurrentBefore);
    }

  private:
    void SelectAfterFirstRedo() {
        if (m_change.bSelectInserted) {
            std::vector<int> rows(m_change.inserted.size());
            for (std::size_t i = 0; i < rows.size(); ++i)
                rows[i] = m_change.nInsertAt + static_cast<int>(i);
            m_pList->SetSelectedRows(rows);
            if (!rows.empty()) m_pList->ShowRow(rows.front());
        }
        // A negative nSelect selects nothing, and one past the end of the changed list is ignored,
        // so a caller may pass a row that the removal has left without a successor.
        if (m_change.nSelect >= 0 && m_change.nSelect < m_pList->GetRowCount()) {
            m_pList->SetSelected(m_change.nSelect, true);
            m_pList->ShowRow(m_change.nSelect);
        }
    }

    void Restore(const std::vector<int>& selected, int nCurrent) {
        m_pList->SetSelectedRows(selected);
        if (nCurrent >= 0) m_pList->ShowRow(nCurrent);
    }

    CTimerListCtrl* m_pList;
    // Kept whole for later redos and undos. Its row numbers hold only for the list as the earlier
    // steps left it, so rows changed outside the history would make undo and redo act on the wrong
    // ones.
    ListChange m_change;
    // Parallel to m_change.removed: cell set i belongs to row removed[i].
    std::vector<ListCells> m_removedCells;
    std::vector<int> m_selectedBefore;
    std::vector<int> m_selectedAfter;
    int m_nCurrentBefore = -1;
    int m_nCurrentAfter = -1;
    bool m_bDone = false;
};

}  // namespace

// Nothing is removed, so nRow means the same before and after; the row count appends. szName is
// kept as a bare pointer until the step copies it, so the text must live that long.
ListChange InsertRowsChange(const char* szName, int nRow, std::vector<ListCells> rows) {
    ListChange change;
    change.szName = szName;
    change.nInsertAt = nRow;
    change.inserted = std::move(rows);
    return change;
}

// The rows must be ascending, and nSelect counts in the list without them.
ListChange RemoveRowsChange(const char* szName, std::vector<int> rows, int nSelect) {
    ListChange change;
    change.szName = szName;
    change.removed = std::move(rows);
    change.nSelect = nSelect;
    return change;
}

ListChange MoveRowsChange(const char* szName, const ListModel& list, std::vector<int> rows,
                          int nInsertAt) {
    ListChange change;
    change.szName = szName;
    change.nInsertAt = nInsertAt;
    // The cells are copied here, while rows still holds the numbers and the list still has the
    // rows; the next line gives the numbers away.
    for (int nRow : rows) change.inserted.push_back(list.GetRow(nRow));
    change.removed = std::move(rows);
    return change;
}

CListEdits::CListEdits(QObject* pParent) : QObject(pParent) {}

// To be called once, before anything else here that uses the list: a second call would add every
// action and connection again. BindKeys comes before UpdateActions, which needs the actions to
// exist.
void CListEdits::Bind(CTimerListCtrl* pList, CBatchProgress* pBand) {
    m_pList = pList;
    m_pBand = pBand;
    BindKeys();
    connect(&m_stack, &QUndoStack::indexChanged, this, [this] { UpdateActions(); });
    connect(&m_stack, &QUndoStack::cleanChanged, this, [this] { UpdateActions(); });
    connect(m_pList, &CTimerListCtrl::RowsChanged, this, [this] { UpdateActions(); });
    connect(m_pList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { UpdateActions(); });
    connect(m_pList, &CTimerListCtrl::RowsDropped, this, &CListEdits::MoveRows);
    UpdateActions();
}

void CListEdits::BindKeys() {
    const auto make = [this](const char* szText, QList<QKeySequence> keys,
                             std::function<void()> fn) {
        auto* pAction = new QAction(QString::fromUtf8(szText), this);
        pAction->setShortcuts(keys);
        pAction->setShortcutContext(Qt::WidgetShortcut);
        // Whether Qt shows keys in a context menu otherwise depends on the platform and its
        // settings.
        pAction->setShortcutVisibleInContextMenu(true);
        // An empty fn is left unconnected, as calling an empty std::function throws.
        if (fn) connect(pAction, &QAction::triggered, this, std::move(fn));
        m_pList->addAction(pAction);
        return pAction;
    };
    const auto ctrl = [](Qt::Key key) { return QKeySequence(Qt::CTRL | key); };
    m_pUndo = make("元に戻す", {ctrl(Qt::Key_Z)}, [this] { Undo(); });
    m_pRedo = make("やり直し", {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), ctrl(Qt::Key_Y)},
                   [this] { Redo(); });
    m_pCut = make("切り取り", {ctrl(Qt::Key_X)}, [this] { Cut(); });
    m_pCopy = make("コピー", {ctrl(Qt::Key_C)}, [this] { Copy(); });
    m_pPaste = make("貼り付け", {ctrl(Qt::Key_V)}, [this] { Paste(); });
    m_pSelectAll = make("すべて選択", {ctrl(Qt::Key_A)}, [this] { m_pList->selectAll(); });
    // The window connects these to its own commands, which its buttons run.
    m_pDelete = make("削除", {QKeySequence(Qt::Key_Delete)}, {});
    m_pMoveUp = make("上へ", {ctrl(Qt::Key_Up)}, {});
    m_pMoveDown = make("下へ", {ctrl(Qt::Key_Down)}, {});
}

void CListEdits::UpdateActions() {
    const bool bOpen = !m_bLocked;
    const bool bSelection = m_pList->selectionModel()->hasSelection();
    m_pUndo->setEnabled(bOpen && m_stack.canUndo());
    m_pRedo->setEnabled(bOpen && m_stack.canRedo());
    m_pCut->setEnabled(bOpen && bSelection);
    m_pCopy->setEnabled(bOpen && bSelection);
    m_pDelete->setEnabled(bOpen && bSelection);
    // These are offered whatever the selection or clipboard holds; Paste looks at the clipboard
    // only when it runs.
    for (QAction* p : {m_pPaste, m_pSelectAll, m_pMoveUp, m_pMoveDown}) p->setEnabled(bOpen);
}

void CListEdits::SetLocked(bool bLocked) {
    m_bLocked = bLocked;
    UpdateActions();
}

std::vector<QAction*> CListEdits::MenuActions() const {
    return {m_pUndo, m_pRedo, m_pCut, m_pCopy, m_pPaste, m_pDelete};
}

// While locked the change is dropped without a word. Otherwise the stack owns the new step, runs
// its redo at once and deletes any undone steps that could still have been redone.
void CListEdits::Apply(ListChange change) {
    if (m_bLocked) return;
    m_stack.push(new CListStep(m_pList, std::move(change)));
}

void CListEdits::Undo() {
    if (!m_bLocked) m_stack.undo();
}

void CListEdits::Redo() {
    if (!m_bLocked) m_stack.redo();
}

// Changes no row, so it has no lock check of its own. With nothing selected the clipboard keeps
// what it had.
void CListEdits::Copy() {
    const std::vector<int> rows = m_pList->GetSelectedRows();
    if (rows.empty()) return;
    QGuiApplication::clipboard()->setText(ListRowsText(*m_pList, rows));
}

void CListEdits::Cut() {
    if (m_bLocked) return;
    std::vector<int> rows = m_pList->GetSelectedRows();
    if (rows.empty()) return;
    QGuiApplication::clipboard()->setText(ListRowsText(*m_pList, rows));
    // The row that takes the place of the first one cut is selected, so that a paste puts the
    // rows back where they were.
    const int nRowsLeft = m_pList->GetRowCount() - static_cast<int>(rows.size());
    // Of five rows with 1 and 2 cut, three are left and row 1, formerly row 3, is selected. When
    // all are cut this gives -1, which selects nothing.
    const int nNext = std::min(rows.front(), nRowsLeft - 1);
    Apply(RemoveRowsChange("切り取り", std::move(rows), nNext));
}

void CListEdits::Paste() {
    if (m_bLocked) return;
    ClipboardRows read = ReadClipboardRows(QGuiApplication::clipboard()->text());
    // Empty both for a text without rows and for one with a bad line; nBadLine tells
    // PasteRefusedWords which it was.
    if (read.rows.empty()) {
        const PasteRefusal words = PasteRefusedWords(read);
        m_pBand->TellListEdit(words.szBand, words.szToolTip);
        return;
    }
    int nRow = FindNextSelected(*m_pList, 0);
    if (nRow == -1) nRow = m_pList->GetRowCount();
    ListChange change = InsertRowsChange("貼り付け", nRow, std::move(read.rows));
    change.bSelectInserted = true;
    Apply(std::move(change));
}

void CListEdits::MoveRows(const std::vector<int>& rows, int nBefore) {
    if (m_bLocked || rows.empty()) return;
    // nBefore counts in the list with the dragged rows still in it, so those above it are
    // subtracted. Dragging rows 1 and 4 before row 3 gives nAbove 1 and nInsertAt 2. The binary
    // search needs rows in ascending order.
    const int nAbove =
        static_cast<int>(std::lower_bound(rows.begin(), rows.end(), nBefore) - rows.begin());
    const int nInsertAt = nBefore - nAbove;
    // Rows dropped where they already stand change nothing, and make no step.
    const bool bInPlace = rows.back() - rows.front() + 1 == static_cast<int>(rows.size()) &&
                          rows.front() == nInsertAt;
    // Rows 2 and 3 dropped before row 2, 3 or 4 all give nInsertAt 2 and stop here. Rows with a
    // gap between them go on, since the move brings them together.
    if (bInPlace) return;
    ListChange change = MoveRowsChange("移動", *m_pList, rows, nInsertAt);
    change.bSelectInserted = true;
    Apply(std::move(change));
}

}  // namespace pelkam
