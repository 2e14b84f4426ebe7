// The frame that an X11 window manager has put around a top-level window, read from the window
// manager's own record of it (_NET_FRAME_EXTENTS), and word when that record changes.
#pragma once

#include <QtCore/QAbstractNativeEventFilter>
#include <QtCore/QMargins>
#include <functional>
#include <optional>

class QWidget;

namespace pelkam {

// Qt's copy of the frame can lag behind the window manager for as long as the window does not
// move, or hold a reading made while the window manager was still taking the window in; the
// property is what the window manager says now. Nothing where the platform is not X11, the
// window is not made yet or the window manager keeps no such record. In Qt's pixels.
std::optional<QMargins> ReadX11Frame(const QWidget& window);

// Calls changed whenever the window manager changes its record of the window's frame, while
// the object lives. Does nothing where the platform is not X11.
class CX11FrameEvents : public QAbstractNativeEventFilter {
  public:
    CX11FrameEvents(const QWidget& window, std::function<void()> changed);
    ~CX11FrameEvents() override;
    CX11FrameEvents(const CX11FrameEvents&) = delete;
    CX11FrameEvents& operator=(const CX11FrameEvents&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* pMessage, qintptr* pResult) override;

  private:
    const QWidget& m_window;
    std::function<void()> m_changed;
    bool m_bInstalled = false;
};

}  // namespace pelkam
