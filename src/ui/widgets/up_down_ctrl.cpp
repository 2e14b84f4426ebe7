// CUpDownCtrl: two small arrows that ask for a position change of -1 (up) or +1 (down).
#include "ui/widgets/up_down_ctrl.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>

namespace pelkam {

namespace {

// Turns clicks on two stacked arrow buttons and the Up and Down keys into signed steps. Both ways
// end in Step, which sizes the change, emits it and then stores the clamped position; the clock
// started by a button press is what lets a held button take larger steps.
constexpr int kMinPos = 0;
constexpr int kMaxPos = 100;

}  // namespace

CUpDownCtrl::CUpDownCtrl(QWidget* pParent)
    : QWidget(pParent), m_pUp(new QToolButton(this)), m_pDown(new QToolButton(this)) {
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(0);
    for (QToolButton* pButton : {m_pUp, m_pDown}) {
        pButton->setArrowType(pButton == m_pUp ? Qt::UpArrow : Qt::DownArrow);
        pButton->setAutoRepeat(true);
        pButton->setFocusPolicy(Qt::NoFocus);
        pButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        pButton->setIconSize(QSize(7, 5));
        pLayout->addWidget(pButton);
        const int nDirection = pButton == m_pUp ? -1 : +1;
        // An auto-repeating button reports released and pressed again on every repeat while it
        // stays down; the hold lasts until it is really let go.
        connect(pButton, &QToolButton::pressed, this, [this] {
            // Starting only a stopped clock keeps the time of the first press through the repeats.
            if (!m_held.isValid()) m_held.start();
        });
        connect(pButton, &QToolButton::released, this, [this, pButton] {
            if (!pButton->isDown()) m_held.invalidate();
        });
        // A repeat clicks with the button still down; the click of the final release finds it up
        // and so counts as a single step.
        connect(pButton, &QToolButton::clicked, this,
                [this, nDirection, pButton] { Step(nDirection, pButton->isDown()); });
    }
    setFocusPolicy(Qt::ClickFocus);
}

void CUpDownCtrl::SetPos(int nPos) { m_nPos = std::clamp(nPos, kMinPos, kMaxPos); }

QSize CUpDownCtrl::sizeHint() const { return QSize(14, 22); }

void CUpDownCtrl::Step(int nDirection, bool bRepeat) {
    int nStep = 1;
    // Key presses do not start the clock, so a held key alone keeps steps of 1.
    if (bRepeat && m_held.isValid()) {
        const qint64 nMs = m_held.elapsed();
        // Down held for 3000 ms gives +5.
        nStep = nMs >= 5000 ? 20 : nMs >= 2000 ? 5 : 1;
    }
    const int nDelta = nDirection * nStep;
    emit DeltaPos(nDelta);
    // Receivers hear the unclamped change: from 98, +5 is emitted but 100 is stored.
    SetPos(m_nPos + nDelta);
}

void CUpDownCtrl::keyPressEvent(QKeyEvent* pEvent) {
    if (pEvent->key() == Qt::Key_Up) {
        Step(-1, pEvent->isAutoRepeat());
    } else if (pEvent->key() == Qt::Key_Down) {
        Step(+1, pEvent->isAutoRepeat());
    } else {
        QWidget::keyPressEvent(pEvent);
    }
}

}  // namespace pelkam
