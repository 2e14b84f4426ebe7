// CTimerListCtrl: the timer list of the main window, drawn row by row by itself.
#include "ui/widgets/timer_list_ctrl.h"

#include <unistd.h>
#include <QtCore/QMimeData>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtGui/QCursor>
#include <QtGui/QDrag>
#include <QtGui/QDropEvent>
#include <QtGui/QFocusEvent>
#include <QtGui/QHelpEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QStyleOptionFrame>
#include <QtWidgets/QStyleOptionHeader>
#include <QtWidgets/QToolTip>

namespace pelkam {

namespace {

// Margins inside a column, in pixels.
constexpr int kTextMargin = 6;

constexpr QRgb kNgRed = qRgb(255, 0, 0);

// The rows a drag of the list carries, with the list they come from: "<pid> <list> <row>...".
constexpr char kDraggedRowsType[] = "application/x-pelkam-list-rows";

QString DragOrigin(const CTimerListCtrl* pList) {
    return QString::number(getpid()) + QLatin1Char(' ') +
           QString::number(reinterpret_cast<quintptr>(pList));
}

// A row the list is given: its rows can be selected and dragged, not edited or dropped on.
QTreeWidgetItem* NewRowItem() {
    auto* pItem = new QTreeWidgetItem;
    pItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    return pItem;
}

// The column titles keep the margins of the cells below them, so a right-aligned title ends
// where its cells' texts end instead of at the column's edge.
class CListHeader : public QHeaderView {
  public:
    explicit CListHeader(QWidget* pParent) : QHeaderView(Qt::Horizontal, pParent) {}

  protected:
    void paintSection(QPainter* pPainter, const QRect& rc, int nSection) const override {
        // The style draws the section without its title, then the title inside the margins.
        m_bTitleHidden = true;
        pPainter->save();
        QHeaderView::paintSection(pPainter, rc, nSection);
        pPainter->restore();
        m_bTitleHidden = false;
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        initStyleOptionForIndex(&opt, nSection);
        opt.rect = rc.adjusted(kTextMargin, 0, -kTextMargin, 0);
        // A title wider than its column stays inside it, as the style's own title does.
        pPainter->save();
        pPainter->setClipRect(rc, Qt::IntersectClip);
        style()->drawControl(QStyle::CE_HeaderLabel, &opt, pPainter, this);
        pPainter->restore();
    }
    void initStyleOptionForIndex(QStyleOptionHeader* pOption, int nSection) const override {
        QHeaderView::initStyleOptionForIndex(pOption, nSection);
        if (m_bTitleHidden) pOption->text.clear();
    }

  private:
    mutable bool m_bTitleHidden = false;
};

}  // namespace

CTimerListCtrl::CTimerListCtrl(QWidget* pParent) : QTreeWidget(pParent) {
    setHeader(new CListHeader(this));
    setColumnCount(0);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setIndentation(0);
    setUniformRowHeights(true);
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    header()->setSectionsClickable(false);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    header()->setSortIndicatorShown(false);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Rows are dragged within the list only; the drop is told (RowsDropped), so that whoever
    // moves them can undo it.
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
    setDropIndicatorShown(true);
    // Every way a row's texts change passes through the item model, also a change made with
    // the tree widget's own calls.
    QAbstractItemModel* pModel = model();
    connect(pModel, &QAbstractItemModel::rowsInserted, this, &CTimerListCtrl::RowsChanged);
    connect(pModel, &QAbstractItemModel::rowsRemoved, this, &CTimerListCtrl::RowsChanged);
    connect(pModel, &QAbstractItemModel::rowsMoved, this, &CTimerListCtrl::RowsChanged);
    connect(pModel, &QAbstractItemModel::dataChanged, this, &CTimerListCtrl::RowsChanged);
    connect(pModel, &QAbstractItemModel::modelReset, this, &CTimerListCtrl::RowsChanged);
    connect(pModel, &QAbstractItemModel::layoutChanged, this, &CTimerListCtrl::RowsChanged);
}

// The style draws the frame's one-pixel lines at whole logical coordinates. At a device-pixel
// ratio such as 1.25 or 1.5 such a coordinate can fall inside a device pixel, and the line goes
// to that pixel, while the list, its viewport, header and scroll bars each take the device
// pixels whose centres lie inside them. So the right or bottom line could land in a pixel of
// the viewport or a scroll bar, which paint after the list and hid it, and the left or top line
// in the pixel before the list's first one, where it was cut off. Moved by half a device pixel,
// every line lands in the first device pixel whose centre lies in its own logical pixel, which
// is the frame's alone; at a whole ratio that is the pixel it had.
bool CTimerListCtrl::event(QEvent* pEvent) {
    if (pEvent->type() != QEvent::Paint) return QTreeWidget::event(pEvent);
    m_bFrameHeldBack = true;
    const bool bResult = QTreeWidget::event(pEvent);  // the corner between the scroll bars
    m_bFrameHeldBack = false;
    QPainter painter(this);
    // This painting's own scale: a picture of the list may be taken at another ratio.
    const qreal dHalf = 0.5 / painter.deviceTransform().m11();
    painter.translate(dHalf, dHalf);
    drawFrame(&painter);
    return bResult;
}

void CTimerListCtrl::initStyleOption(QStyleOptionFrame* pOption) const {
    QTreeWidget::initStyleOption(pOption);
    if (m_bFrameHeldBack) pOption->frameShape = QFrame::NoFrame;
}

void CTimerListCtrl::InsertColumn(int nColumn, const QString& szTitle, Qt::Alignment alignment,
                                  int nWidth) {
    const int nCount = columnCount();
    if (nColumn < 0 || nColumn > nCount) nColumn = nCount;
    QStringList titles;
    for (int i = 0; i < nCount; ++i) titles << headerItem()->text(i);
    titles.insert(nColumn, szTitle);
    m_alignments.insert(m_alignments.begin() + nColumn, alignment & Qt::AlignHorizontal_Mask);
    setColumnCount(nCount + 1);
    setHeaderLabels(titles);
    for (int i = 0; i <= nCount; ++i)
        headerItem()->setTextAlignment(i, m_alignments[i] | Qt::AlignVCenter);
    SetColumnWidth(nColumn, nWidth);
}

int CTimerListCtrl::GetColumnWidth(int nColumn) const {
    if (nColumn < 0 || nColumn >= columnCount()) return 0;
    return header()->sectionSize(nColumn);
}

void CTimerListCtrl::SetColumnWidth(int nColumn, int nWidth) {
    if (nColumn < 0 || nColumn >= columnCount()) return;
    if (nWidth < 0) {
        resizeColumnToContents(nColumn);
        return;
    }
    header()->resizeSection(nColumn, nWidth);
}

Qt::Alignment CTimerListCtrl::GetColumnAlignment(int nColumn) const {
    if (nColumn < 0 || nColumn >= static_cast<int>(m_alignments.size())) return Qt::AlignLeft;
    return m_alignments[nColumn];
}

int CTimerListCtrl::GetStringWidth(const QString& szText) const {
    return fontMetrics().horizontalAdvance(szText);
}

int CTimerListCtrl::GetRowCount() const { return topLevelItemCount(); }

std::string CTimerListCtrl::GetCell(int nRow, int nColumn) const {
    const QTreeWidgetItem* pItem = topLevelItem(nRow);
    if (pItem == nullptr || nColumn < 0 || nColumn >= kListColumns) return {};
    return pItem->text(nColumn).toStdString();
}

void CTimerListCtrl::SetCell(int nRow, int nColumn, const std::string& szText) {
    QTreeWidgetItem* pItem = topLevelItem(nRow);
    if (pItem == nullptr || nColumn < 0 || nColumn >= kListColumns) return;
    pItem->setText(nColumn, QString::fromStdString(szText));
}

void CTimerListCtrl::InsertRow(int nRow) {
    if (nRow < 0 || nRow > topLevelItemCount()) nRow = topLevelItemCount();
    insertTopLevelItem(nRow, NewRowItem());
    if (m_nMarkedRow >= nRow) ++m_nMarkedRow;
}

void CTimerListCtrl::InsertRows(int nRow, const std::vector<ListCells>& rows) {
    if (rows.empty()) return;
    if (nRow < 0 || nRow > topLevelItemCount()) nRow = topLevelItemCount();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(rows.size()));
    for (const ListCells& cells : rows) {
        QTreeWidgetItem* pItem = NewRowItem();
        for (int i = 0; i < kListColumns; ++i) pItem->setText(i, QString::fromStdString(cells[i]));
        items.append(pItem);
    }
    insertTopLevelItems(nRow, items);
    if (m_nMarkedRow >= nRow) m_nMarkedRow += static_cast<int>(rows.size());
}

void CTimerListCtrl::RemoveRows(int nRow, int nCount) {
    if (nRow < 0 || nCount <= 0 || nRow + nCount > topLevelItemCount()) return;
    model()->removeRows(nRow, nCount);
    if (m_nMarkedRow >= nRow + nCount)
        m_nMarkedRow -= nCount;
    else if (m_nMarkedRow >= nRow)
        m_nMarkedRow = -1;
}

std::vector<int> CTimerListCtrl::GetSelectedRows() const {
    std::vector<int> rows;
    for (int n = 0; n < topLevelItemCount(); ++n)
        if (topLevelItem(n)->isSelected()) rows.push_back(n);
    return rows;
}

void CTimerListCtrl::SetSelectedRows(const std::vector<int>& rows) {
    // One selection of runs of rows, so that a thousand rows are one change, not a thousand.
    QItemSelection selection;
    const int nLastColumn = std::max(0, columnCount() - 1);
    for (std::size_t i = 0; i < rows.size();) {
        std::size_t j = i + 1;
        while (j < rows.size() && rows[j] == rows[j - 1] + 1) ++j;
        selection.select(model()->index(rows[i], 0), model()->index(rows[j - 1], nLastColumn));
        i = j;
    }
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

int CTimerListCtrl::GetCurrentRow() const {
    QTreeWidgetItem* pItem = currentItem();
    return pItem != nullptr ? indexOfTopLevelItem(pItem) : -1;
}

void CTimerListCtrl::RemoveRow(int nRow) { RemoveRows(nRow, 1); }

bool CTimerListCtrl::IsSelected(int nRow) const {
    const QTreeWidgetItem* pItem = topLevelItem(nRow);
    return pItem != nullptr && pItem->isSelected();
}

void CTimerListCtrl::SetSelected(int nRow, bool bSelected) {
    if (QTreeWidgetItem* pItem = topLevelItem(nRow)) pItem->setSelected(bSelected);
}

void CTimerListCtrl::SetMarkedRow(int nRow) {
    if (nRow == m_nMarkedRow) return;
    const int nOld = m_nMarkedRow;
    m_nMarkedRow = nRow;
    for (int n : {nOld, nRow}) {
        if (n >= 0) viewport()->update(GetRowBounds(n));
    }
    if (QTreeWidgetItem* pItem = topLevelItem(nRow)) scrollToItem(pItem);
}

void CTimerListCtrl::ShowRow(int nRow) {
    QTreeWidgetItem* pItem = topLevelItem(nRow);
    if (pItem == nullptr) return;
    setCurrentItem(pItem, 0, QItemSelectionModel::NoUpdate);
    scrollToItem(pItem);
}

QRect CTimerListCtrl::GetRowBounds(int nRow) const {
    const QTreeWidgetItem* pItem = topLevelItem(nRow);
    if (pItem == nullptr) return {};
    const QRect rcItem = visualItemRect(pItem);
    int nWidth = 0;
    for (int i = 0; i < columnCount(); ++i) nWidth += header()->sectionSize(i);
    return QRect(header()->sectionViewportPosition(0), rcItem.top(), nWidth, rcItem.height());
}

std::string CTimerListCtrl::FetchText(int nRow, int nColumn) const {
    return CutToCp932Bytes(GetCell(nRow, nColumn), kCellTextBytes);
}

void CTimerListCtrl::DrawItem(QPainter* pPainter, int nRow, const QRect& rcBounds) const {
    pPainter->save();
    const QTreeWidgetItem* pItem = topLevelItem(nRow);
    const bool bSelected = pItem != nullptr && pItem->isSelected();
    const bool bFocused = pItem != nullptr && currentItem() == pItem;

    // The surface's own text colour is that of an enabled list, also when the list is disabled.
    const QPalette& pal = palette();
    QColor textColor = pal.color(QPalette::Active, QPalette::Text);
    if (!isEnabled()) {
        pPainter->fillRect(rcBounds, pal.color(QPalette::Active, QPalette::Button));
    } else if (bSelected) {
        textColor = pal.color(QPalette::Active, QPalette::HighlightedText);
        pPainter->fillRect(rcBounds, pal.color(QPalette::Active, QPalette::Highlight));
    } else {
        pPainter->fillRect(rcBounds, pal.color(QPalette::Active, QPalette::Base));
    }
    if (columnCount() > kEndColumn && FetchText(nRow, kEndColumn).starts_with("NG "))
        textColor = QColor(kNgRed);
    pPainter->setPen(textColor);
    pPainter->setFont(font());

    const QFontMetrics metrics = fontMetrics();
    const TextMeasurer measure = [&metrics](const std::string& sz) {
        return metrics.horizontalAdvance(QString::fromStdString(sz));
    };
    int x = rcBounds.left();
    for (int nColumn = 0; nColumn < columnCount(); ++nColumn) {
        const int w = header()->sectionSize(nColumn);
        const std::string szText = FetchText(nRow, nColumn);
        if (!szText.empty()) {
            const CellText cell = FitCellText(szText, w, measure);
            QRect rc;
            Qt::Alignment align = Qt::AlignLeft;
            if (cell.bEllipsis) {
                rc = QRect(QPoint(x + kTextMargin, rcBounds.top()),
                           QPoint(x + w - 1, rcBounds.bottom()));
            } else {
                rc = QRect(QPoint(x + kTextMargin, rcBounds.top()),
                           QPoint(x + w - kTextMargin - 1, rcBounds.bottom()));
                align = GetColumnAlignment(nColumn);
            }
            pPainter->drawText(rc, align | Qt::AlignVCenter | Qt::TextSingleLine,
                               QString::fromStdString(cell.szText));
        }
        x += w;
    }

    if (nRow == m_nMarkedRow) {
        QPen pen(textColor, 2);
        pPainter->setPen(pen);
        pPainter->setBrush(Qt::NoBrush);
        pPainter->drawRect(rcBounds.adjusted(1, 1, -1, -1));
    }
    if (bFocused && hasFocus()) {
        QPen pen(textColor, 1, Qt::DotLine);
        pPainter->setPen(pen);
        pPainter->setBrush(Qt::NoBrush);
        pPainter->drawRect(rcBounds.adjusted(0, 0, -1, -1));
    }
    pPainter->restore();
}

void CTimerListCtrl::drawRow(QPainter* pPainter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const int nRow = index.row();
    QRect rcBounds = GetRowBounds(nRow);
    rcBounds.setTop(option.rect.top());
    rcBounds.setHeight(option.rect.height());
    DrawItem(pPainter, nRow, rcBounds);
}

void CTimerListCtrl::OnFocusNotify() {
    if (QTreeWidgetItem* pItem = currentItem()) {
        viewport()->repaint(GetRowBounds(indexOfTopLevelItem(pItem)));
    }
}

void CTimerListCtrl::focusInEvent(QFocusEvent* pEvent) {
    QTreeWidget::focusInEvent(pEvent);
    OnFocusNotify();
}

void CTimerListCtrl::focusOutEvent(QFocusEvent* pEvent) {
    QTreeWidget::focusOutEvent(pEvent);
    OnFocusNotify();
}

void CTimerListCtrl::mouseDoubleClickEvent(QMouseEvent* pEvent) {
    QTreeWidget::mouseDoubleClickEvent(pEvent);
    emit DoubleClicked();
}

QMimeData* CTimerListCtrl::mimeData(const QList<QTreeWidgetItem*>& items) const {
    QMimeData* pData = QTreeWidget::mimeData(items);
    if (pData == nullptr) return nullptr;
    const QSet<QTreeWidgetItem*> dragged(items.begin(), items.end());
    QStringList rows;
    for (int n = 0; n < topLevelItemCount(); ++n)
        if (dragged.contains(topLevelItem(n))) rows << QString::number(n);
    pData->setData(QString::fromLatin1(kDraggedRowsType),
                   (DragOrigin(this) + QLatin1Char(' ') + rows.join(QLatin1Char(' '))).toLatin1());
    return pData;
}

void CTimerListCtrl::startDrag(Qt::DropActions /*supportedActions*/) {
    const QModelIndexList rows = selectionModel()->selectedRows();
    if (rows.isEmpty()) return;
    // The view's own drag takes the rows out once the drop says "moved", which a window system
    // may say for the drop that has already moved them (RowsDropped): here the drop alone moves
    // them, whatever the drag's end says.
    auto* pDrag = new QDrag(this);
    pDrag->setMimeData(model()->mimeData(rows));
    QRect rcRows;
    for (const QModelIndex& index : rows) rcRows |= GetRowBounds(index.row());
    rcRows &= viewport()->rect();
    if (!rcRows.isEmpty()) {
        pDrag->setPixmap(viewport()->grab(rcRows));
        pDrag->setHotSpot(viewport()->mapFromGlobal(QCursor::pos()) - rcRows.topLeft());
    }
    pDrag->exec(Qt::MoveAction, Qt::MoveAction);
}

bool CTimerListCtrl::ReadDraggedRows(const QMimeData* pData, std::vector<int>* pRows) const {
    // Only this list's own rows, from this process: a drag from elsewhere carries no rows of it.
    const QStringList words =
        QString::fromLatin1(pData->data(QString::fromLatin1(kDraggedRowsType)))
            .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QStringList origin = DragOrigin(this).split(QLatin1Char(' '));
    if (words.size() <= origin.size() || words.mid(0, origin.size()) != origin) return false;
    pRows->clear();
    for (const QString& sz : words.mid(origin.size())) {
        bool bOk = false;
        const int nRow = sz.toInt(&bOk);
        if (!bOk || nRow < 0 || nRow >= topLevelItemCount()) return false;
        pRows->push_back(nRow);
    }
    return true;
}

// The view draws where the rows would go and scrolls near the edges, but takes a drag only when
// it knows its source; the rows' own mark decides here, and what it takes is a move.
void CTimerListCtrl::TakeOwnDrag(QDropEvent* pEvent, const std::function<void()>& fnBase) {
    std::vector<int> rows;
    if (!ReadDraggedRows(pEvent->mimeData(), &rows)) {
        pEvent->ignore();
        return;
    }
    fnBase();
    pEvent->setDropAction(Qt::MoveAction);
    pEvent->accept();
}

void CTimerListCtrl::dragEnterEvent(QDragEnterEvent* pEvent) {
    TakeOwnDrag(pEvent, [this, pEvent] { QTreeWidget::dragEnterEvent(pEvent); });
}

void CTimerListCtrl::dragMoveEvent(QDragMoveEvent* pEvent) {
    TakeOwnDrag(pEvent, [this, pEvent] { QTreeWidget::dragMoveEvent(pEvent); });
}

void CTimerListCtrl::dropEvent(QDropEvent* pEvent) {
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
    std::vector<int> rows;
    if (!ReadDraggedRows(pEvent->mimeData(), &rows)) {
        pEvent->ignore();
        return;
    }
    // Before the row under the drop when it is in the row's upper half, else after it; past the
    // last row, at the end.
    const QPoint pt = pEvent->position().toPoint();
    int nBefore = topLevelItemCount();
    if (QTreeWidgetItem* pItem = itemAt(pt)) {
        nBefore = indexOfTopLevelItem(pItem);
        if (pt.y() >= visualItemRect(pItem).center().y()) ++nBefore;
    }
    // The rows are moved by whoever takes the signal; a copy action keeps the drag from
    // removing them once more.
    pEvent->setDropAction(Qt::CopyAction);
    pEvent->accept();
    emit RowsDropped(rows, nBefore);
}

void CTimerListCtrl::keyPressEvent(QKeyEvent* pEvent) {
    // The view itself would pass the key on to the window, whose default button sends the
    // editor's entry: one the user is not looking at while the focus is on the list.
    if (pEvent->key() == Qt::Key_Return || pEvent->key() == Qt::Key_Enter) {
        pEvent->accept();
        emit ReturnPressed();
        return;
    }
    QTreeWidget::keyPressEvent(pEvent);
}

QString CTimerListCtrl::GetRowToolTip(int nRow) const {
    if (!m_rowToolTip || nRow < 0 || nRow >= GetRowCount()) return {};
    return m_rowToolTip(nRow);
}

bool CTimerListCtrl::viewportEvent(QEvent* pEvent) {
    if (pEvent->type() != QEvent::ToolTip || !m_rowToolTip) {
        return QTreeWidget::viewportEvent(pEvent);
    }
    // Asked only when the mouse rests on a row, so the text is made for that row alone.
    auto* pHelp = static_cast<QHelpEvent*>(pEvent);
    QTreeWidgetItem* pItem = itemAt(pHelp->pos());
    const QString szText = pItem ? GetRowToolTip(indexOfTopLevelItem(pItem)) : QString();
    if (szText.isEmpty()) {
        QToolTip::hideText();
    } else {
        QToolTip::showText(pHelp->globalPos(), szText, viewport(), visualItemRect(pItem));
    }
    return true;
}

}  // namespace pelkam
