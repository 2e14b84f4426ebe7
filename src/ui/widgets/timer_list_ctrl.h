// CTimerListCtrl: the timer list of the main window, drawn row by row by itself.
#pragma once

#include <QtWidgets/QTreeWidget>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "timer/list_model.h"
#include "ui/widgets/cell_ellipsis.h"

namespace pelkam {

// A report-view list: one row per timer entry or separator, several rows selectable, headers
// that are not buttons, no sorting. It is also the ListModel that the list file and the batch
// sender read and change, so they work on the rows the user sees.
class CTimerListCtrl : public QTreeWidget, public ListModel {
    Q_OBJECT

  public:
    explicit CTimerListCtrl(QWidget* pParent = nullptr);

    // Columns. A width of -1 sizes the column to its header and cells.
    void InsertColumn(int nColumn, const QString& szTitle, Qt::Alignment alignment, int nWidth);
    int GetColumnCount() const { return columnCount(); }
    int GetColumnWidth(int nColumn) const;
    void SetColumnWidth(int nColumn, int nWidth);
    Qt::Alignment GetColumnAlignment(int nColumn) const;
    // Pixel width of a text in the list's font.
    int GetStringWidth(const QString& szText) const;

    // ListModel: texts are UTF-8.
    int GetRowCount() const override;
    std::string GetCell(int nRow, int nColumn) const override;
    void SetCell(int nRow, int nColumn, const std::string& szText) override;
    void InsertRow(int nRow) override;
    void RemoveRow(int nRow) override;
    bool IsSelected(int nRow) const override;
    void SetSelected(int nRow, bool bSelected) override;

    // Many rows at once, as one change of the item model each: rows inserted before nRow (all
    // unselected), nCount rows removed from nRow on.
    void InsertRows(int nRow, const std::vector<ListCells>& rows);
    void RemoveRows(int nRow, int nCount);
    // The selected rows, ascending; and a selection of exactly those rows.
    std::vector<int> GetSelectedRows() const;
    void SetSelectedRows(const std::vector<int>& rows);
    // The row with the focus mark, or -1.
    int GetCurrentRow() const;

    // The row that a batch is sending now, framed so it stands out among the selected rows;
    // -1 for none.
    void SetMarkedRow(int nRow);
    int GetMarkedRow() const { return m_nMarkedRow; }

    // Gives the row the focus mark, without changing any selection, and scrolls it into view.
    void ShowRow(int nRow);

    // Bounding rectangle of a row across all columns, in viewport coordinates.
    QRect GetRowBounds(int nRow) const;

    // Draws row nRow into rcBounds as the list shows it.
    void DrawItem(QPainter* pPainter, int nRow, const QRect& rcBounds) const;

    // The tooltip of a row, asked for when the mouse rests on it; an empty text shows none.
    using RowToolTipFn = std::function<QString(int nRow)>;
    void SetRowToolTip(RowToolTipFn fn) { m_rowToolTip = std::move(fn); }
    QString GetRowToolTip(int nRow) const;

  signals:
    // A double click anywhere on the list, on a row or not.
    void DoubleClicked();
    // Rows of this list (ascending, as they were when the drag began) were dropped on it, to go
    // before row nBefore (the row count: at the end). The list itself changes nothing.
    void RowsDropped(const std::vector<int>& rows, int nBefore);
    // Return or Enter while the list has the focus; the key goes no further, so it never
    // presses the window's default button.
    void ReturnPressed();
    // Rows came, went or changed their texts (not their selection). A change of several rows
    // gives several signals.
    void RowsChanged();

  protected:
    bool event(QEvent* pEvent) override;
    void initStyleOption(QStyleOptionFrame* pOption) const override;
    void drawRow(QPainter* pPainter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;
    void focusInEvent(QFocusEvent* pEvent) override;
    void focusOutEvent(QFocusEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    bool viewportEvent(QEvent* pEvent) override;
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dragMoveEvent(QDragMoveEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;

  private:
    // The rows a drag carries, when it comes from this list; false for any other drag.
    bool ReadDraggedRows(const QMimeData* pData, std::vector<int>* pRows) const;
    // A drag of the list's own rows is taken, any other refused.
    void TakeOwnDrag(QDropEvent* pEvent, const std::function<void()>& fnBase);
    void OnFocusNotify();
    std::string FetchText(int nRow, int nColumn) const;

    std::vector<Qt::Alignment> m_alignments;
    int m_nMarkedRow = -1;
    bool m_bFrameHeldBack = false;  // while the scroll area paints, which would draw the frame
    RowToolTipFn m_rowToolTip;
};

}  // namespace pelkam
