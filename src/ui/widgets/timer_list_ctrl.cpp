// CTimerListCtrl: the timer list of the main window, drawn row by row by itself.
#include "ui/widgets/timer_list_ctrl.h"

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
    auto* pItem = new QTreeWidgetItem;
    pItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    insertTopLevelItem(nRow, pItem);
    if (m_nMarkedRow >= nRow) ++m_nMarkedRow;
}

void CTimerListCtrl::RemoveRow(int nRow) {
    if (nRow < 0 || nRow >= topLevelItemCount()) return;
    delete takeTopLevelItem(nRow);
    if (m_nMarkedRow == nRow)
        m_nMarkedRow = -1;
    else if (m_nMarkedRow > nRow)
        --m_nMarkedRow;
}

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
