// CInputLock: keeps the user's input away from a window without greying its controls.
#include "ui/input_lock.h"

#include <QtCore/QEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace pelkam {

namespace {

bool IsUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
            return true;
        default:
            return false;
    }
}

bool CanTakeFocus(const QWidget* pWidget) {
    return pWidget != nullptr && pWidget->isEnabled() && pWidget->isVisible() &&
           pWidget->focusPolicy() != Qt::NoFocus;
}

}  // namespace

CInputLock::CInputLock(QWidget* pWindow, QWidget* pFallbackFocus)
    : QObject(pWindow), m_pWindow(pWindow), m_pFallbackFocus(pFallbackFocus) {}

CInputLock::~CInputLock() {
    if (m_bEngaged) qApp->removeEventFilter(this);
}

void CInputLock::Engage() {
    if (m_bEngaged) return;
    m_bEngaged = true;
    m_pFocus = m_pWindow->focusWidget();
    // The filter sees every event of the program, so it is there only while the lock is.
    qApp->installEventFilter(this);
}

void CInputLock::Release() {
    if (!m_bEngaged) return;
    m_bEngaged = false;
    qApp->removeEventFilter(this);
    QWidget* pTarget = m_pFocus;
    if (!CanTakeFocus(pTarget) || pTarget->window() != m_pWindow) pTarget = m_pFallbackFocus;
    if (CanTakeFocus(pTarget)) pTarget->setFocus(Qt::OtherFocusReason);
    m_pFocus = nullptr;
}

bool CInputLock::eventFilter(QObject* pWatched, QEvent* pEvent) {
    if (!IsUserInput(pEvent->type()) || !pWatched->isWidgetType()) return false;
    if (static_cast<QWidget*>(pWatched)->window() != m_pWindow) return false;
    // Claiming the key keeps any shortcut from acting on it; the key itself is dropped next.
    if (pEvent->type() == QEvent::ShortcutOverride) pEvent->accept();
    return true;
}

}  // namespace pelkam
