// CTabCtrl: a tab strip over a framed pane, and the keys that switch its tabs.
#include "ui/widgets/tab_ctrl.h"

#include <QtGui/QKeySequence>
#include <QtGui/QPainter>
#include <QtGui/QShortcut>
#include <QtWidgets/QStyleOptionTabWidgetFrame>
#include <QtWidgets/QStylePainter>
#include <QtWidgets/QTabBar>

namespace pelkam {

// Lays a QTabBar along the top of the widget and paints the pane's frame beneath it. The bar's
// currentChanged is the one source of SelChange: clicks and StepTab reach it with m_bSetting false
// and are reported, while InsertItem and SetCurSel raise the flag around their calls and stay
// silent. The strip is sized on insertion and on resize, no wider than the widget.
CTabCtrl::CTabCtrl(QWidget* pParent) : QWidget(pParent), m_pTabBar(new QTabBar(this)) {
    m_pTabBar->setExpanding(false);
    m_pTabBar->setDrawBase(false);
    m_pTabBar->setFocusPolicy(Qt::NoFocus);
    m_pTabBar->setUsesScrollButtons(false);
    connect(m_pTabBar, &QTabBar::currentChanged, this, [this](int nIndex) {
        if (!m_bSetting && nIndex >= 0) emit SelChange(nIndex);
    });
    // The strip never takes the focus, so its tabs are switched from wherever the focus is in
    // the window, with the keys every desktop's tab widgets know. Shift+Tab comes as Backtab.
    const std::pair<QList<QKeySequence>, int> steps[] = {
        {{QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)}, +1},
        {{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
          QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
         -1},
    };
    for (const auto& [keys, nBy] : steps) {
        auto* pShortcut = new QShortcut(this);
        pShortcut->setKeys(keys);
        pShortcut->setContext(Qt::WindowShortcut);
        // The init-capture copies the step, because nBy refers into steps, which is gone once the
        // constructor returns.
        connect(pShortcut, &QShortcut::activated, this, [this, nBy = nBy] { StepTab(nBy); });
    }
}

void CTabCtrl::StepTab(int nBy) {
    const int nCount = m_pTabBar->count();
    if (nCount < 2) return;
    const int nFrom = std::max(m_pTabBar->currentIndex(), 0);
    // The remainder keeps the sign of its dividend, so the count is added before the second one:
    // with 3 tabs, -1 from tab 0 gives -1, then 2.
    m_pTabBar->setCurrentIndex(((nFrom + nBy) % nCount + nCount) % nCount);
}

int CTabCtrl::InsertItem(int nIndex, const QString& szText) {
    // The first tab put into an empty bar becomes current and fires currentChanged, which must not
    // pass for a user's choice.
    m_bSetting = true;
    int n = m_pTabBar->insertTab(nIndex, szText);
    m_bSetting = false;
    m_pTabBar->resize(
        m_pTabBar->sizeHint().boundedTo(QSize(width(), m_pTabBar->sizeHint().height())));
    // The first tab moves the frame's top down from the widget's edge, so the pane is repainted.
    update();
    return n;
}

int CTabCtrl::GetCurSel() const { return m_pTabBar->currentIndex(); }

void CTabCtrl::SetCurSel(int nIndex) {
    m_bSetting = true;
    m_pTabBar->setCurrentIndex(nIndex);
    m_bSetting = false;
}

int CTabCtrl::GetItemCount() const { return m_pTabBar->count(); }

void CTabCtrl::resizeEvent(QResizeEvent*) {
    m_pTabBar->resize(
        QSize(std::min(width(), m_pTabBar->sizeHint().width()), m_pTabBar->sizeHint().height()));
}

void CTabCtrl::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionTabWidgetFrame opt;
    opt.initFrom(this);
    int nBarHeight = m_pTabBar->count() > 0 ? m_pTabBar->sizeHint().height() : 0;
    // The frame overlaps the strip's last pixel row: a 24-pixel strip in a 200-pixel widget gives
    // top 23 and height 177, ending on row 199.
    opt.rect = QRect(0, nBarHeight - 1, width(), height() - nBarHeight + 1);
    opt.shape = QTabBar::RoundedNorth;
    opt.tabBarSize = m_pTabBar->size();
    opt.tabBarRect = m_pTabBar->geometry();
    opt.selectedTabRect = m_pTabBar->tabRect(m_pTabBar->currentIndex());
    opt.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    painter.drawPrimitive(QStyle::PE_FrameTabWidget, opt);
}

}  // namespace pelkam
