// CInputLock: keeps the user's input away from a window without greying its controls.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>

class QWidget;

namespace pelkam {

// While engaged, the mouse buttons, keys, shortcuts, the wheel, context menus, input-method
// text and drops meant for the window or any of its children are dropped before they arrive,
// so the controls keep their look (a list its highlighted rows) and the window takes nothing.
// Closing the window is no input and still works. Other windows (a message box) are not
// touched. Releasing gives the keyboard focus back to the control that had it, or to the
// fallback control when that one cannot take it any more.
class CInputLock : public QObject {
  public:
    CInputLock(QWidget* pWindow, QWidget* pFallbackFocus);
    ~CInputLock() override;
    CInputLock(const CInputLock&) = delete;
    CInputLock& operator=(const CInputLock&) = delete;

    void Engage();
    void Release();
    bool IsEngaged() const { return m_bEngaged; }

  protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

  private:
    QWidget* m_pWindow;
    QPointer<QWidget> m_pFallbackFocus;
    QPointer<QWidget> m_pFocus;  // the control that had the focus when the lock was engaged
    bool m_bEngaged = false;
};

}  // namespace pelkam
