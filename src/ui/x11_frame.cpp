// The X11 window manager's record of a window's frame, read through the connection Qt has open.
#include "ui/x11_frame.h"

#include <xcb/xcb.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>
#include <QtWidgets/QWidget>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace pelkam {

namespace {

// Reads the frame property by a blocking request on Qt's own connection, and watches for its
// changes with a native event filter. The filter carries no value: it only calls back, and whoever
// wants the new frame calls ReadX11Frame. Both paths need a connection, an existing native window
// and the same atom, and do nothing when the connection or window is missing.
xcb_connection_t* X11Connection() {
    auto* pX11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return pX11 ? pX11->connection() : nullptr;
}

xcb_atom_t FrameExtentsAtom(xcb_connection_t* pConnection) {
    // Asked of the server once per process, on the first call, and kept even if that call failed.
    // The 0 below (only_if_exists) makes the server create a missing atom, so XCB_ATOM_NONE means
    // that no reply came.
    static const xcb_atom_t atom = [pConnection] {
        static const char kName[] = "_NET_FRAME_EXTENTS";
        xcb_intern_atom_reply_t* pReply = xcb_intern_atom_reply(
            pConnection, xcb_intern_atom(pConnection, 0, std::strlen(kName), kName), nullptr);
        const xcb_atom_t found = pReply ? pReply->atom : xcb_atom_t{XCB_ATOM_NONE};
        // xcb hands replies over as malloc memory that the caller frees; a null one is harmless
        // here.
        std::free(pReply);
        return found;
    }();
    return atom;
}

// The native window of a top-level widget once it exists; asking for it earlier would make it.
std::optional<xcb_window_t> NativeWindow(const QWidget& window) {
    if (!window.testAttribute(Qt::WA_WState_Created) || !window.windowHandle()) return {};
    return static_cast<xcb_window_t>(window.winId());
}

}  // namespace

std::optional<QMargins> ReadX11Frame(const QWidget& window) {
    xcb_connection_t* pConnection = X11Connection();
    const std::optional<xcb_window_t> id = NativeWindow(window);
    if (!pConnection || !id) return {};
    const xcb_atom_t atom = FrameExtentsAtom(pConnection);
    if (atom == XCB_ATOM_NONE) return {};
    xcb_get_property_reply_t* pReply = xcb_get_property_reply(
        pConnection, xcb_get_property(pConnection, 0, *id, atom, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    std::optional<QMargins> frame;
    // A window without the property gets a reply of type none and length 0. Four 32-bit values are
    // required before pData is indexed, as a shorter reply would be read past its end.
    if (pReply && pReply->type == XCB_ATOM_CARDINAL && pReply->format == 32 &&
        xcb_get_property_value_length(pReply) == 16) {
        const auto* pData = static_cast<const std::uint32_t*>(xcb_get_property_value(pReply));
        // The property counts device pixels, Qt's geometry its own scaled ones; the order is
        // left, right, top, bottom.
        const qreal dRatio = window.windowHandle()->devicePixelRatio();
        // At a ratio of 1.5, 45 device pixels become 30, and 37 become 25 by rounding.
        auto scaled = [dRatio](std::uint32_t n) {
            return static_cast<int>(std::lround(n / dRatio));
        };
        // QMargins takes left, top, right, bottom, hence the crossed indices: 4, 4, 30, 4 in the
        // property gives a top of 30 and 4 elsewhere.
        frame = QMargins(scaled(pData[0]), scaled(pData[2]), scaled(pData[1]), scaled(pData[3]));
    }
    std::free(pReply);
    return frame;
}

// Keeps a reference to the window, which therefore has to outlive this object.
CX11FrameEvents::CX11FrameEvents(const QWidget& window, std::function<void()> changed)
    : m_window(window), m_changed(std::move(changed)) {
    if (X11Connection() == nullptr) return;
    QCoreApplication::instance()->installNativeEventFilter(this);
    m_bInstalled = true;
}

CX11FrameEvents::~CX11FrameEvents() {
    // The application object may be gone before this one, and then there is nothing to remove the
    // filter from.
    if (m_bInstalled && QCoreApplication::instance()) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
}

bool CX11FrameEvents::nativeEventFilter(const QByteArray& eventType, void* pMessage, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* pEvent = static_cast<const xcb_generic_event_t*>(pMessage);
    // The top bit marks events sent by another client with SendEvent; masking it lets both kinds
    // through.
    if ((pEvent->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
    const auto* pNotify = reinterpret_cast<const xcb_property_notify_event_t*>(pEvent);
    xcb_connection_t* pConnection = X11Connection();
    const std::optional<xcb_window_t> id = NativeWindow(m_window);
    if (pConnection && id && pNotify->window == *id &&
        pNotify->atom == FrameExtentsAtom(pConnection)) {
        // Runs inside the event dispatch, before Qt has handled this event itself.
        m_changed();
    }
    return false;  // Qt takes the event as well
}

}  // namespace pelkam
