// CWindowFitter: the window's outer rectangle from the screens and the frame, and the watch for
// the frame after the first show.
#include "ui/window_fitter.h"

#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QWidget>
#include <algorithm>
#include <vector>

#include "ui/window_fit.h"
#include "ui/x11_frame.h"

namespace pelkam {

namespace {

// After the first show the window manager frames the window and tells the frame a little later
// still, and on a busy machine much later. Besides the window manager's word on X11, the window
// looks for it, first often, then less so, and for this long before it takes the frame it
// guessed as the frame.
constexpr int kFrameWatchFirstMs = 20;
constexpr int kFrameWatchLastMs = 640;
constexpr int kFrameWaitMs = 10000;
// A window manager that has not given the size a fit asked for after this long has refused it.
constexpr int kResizeAnswerMs = 3000;

// The frame around a window's client area as Qt has it; none before the window manager has
// told it.
QMargins QtFrameOf(const QWidget& w) {
    const QRect rcFrame = w.frameGeometry(), rcClient = w.geometry();
    return {rcClient.left() - rcFrame.left(), rcClient.top() - rcFrame.top(),
            rcFrame.right() - rcClient.right(), rcFrame.bottom() - rcClient.bottom()};
}

// Qt's reading of a window that is being hidden or taken in can be anything; a frame is one
// whose sides are none negative and leave the window a client area.
bool IsPlausibleFrame(const QMargins& frame, const QSize& sizeWindow) {
    return frame.left() >= 0 && frame.top() >= 0 && frame.right() >= 0 && frame.bottom() >= 0 &&
           frame.left() + frame.right() < sizeWindow.width() &&
           frame.top() + frame.bottom() < sizeWindow.height();
}

// Only a window manager frames a window, and there is one only on a desktop's platform.
bool GetsAFrame() {
    const QString szPlatform = QGuiApplication::platformName();
    return szPlatform != QLatin1String("offscreen") && szPlatform != QLatin1String("minimal");
}

// Wayland lets no window place itself or read its place.
bool PlacesItself() {
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

}  // namespace

LayoutRect ToLayoutRect(const QRect& rc) {
    return {rc.left(), rc.top(), rc.left() + rc.width(), rc.top() + rc.height()};
}

CWindowFitter::CWindowFitter(QWidget* pWindow, SmallestSizeFn smallestKept,
                             std::function<void()> relayout)
    : m_pWindow(pWindow),
      m_smallestKept(std::move(smallestKept)),
      m_relayout(std::move(relayout)) {}

CWindowFitter::~CWindowFitter() = default;

void CWindowFitter::GuessFrameFrom(const QWidget& other) {
    const QMargins frame = ReadX11Frame(other).value_or(QtFrameOf(other));
    m_frameGuess = IsPlausibleFrame(frame, other.size()) ? frame : QMargins();
}

std::optional<QMargins> CWindowFitter::ToldFrame() const {
    if (std::optional<QMargins> frame = ReadX11Frame(*m_pWindow)) return frame;
    const QMargins frame = QtFrameOf(*m_pWindow);
    if (frame.isNull() || !IsPlausibleFrame(frame, m_pWindow->size())) return {};
    return frame;
}

QMargins CWindowFitter::Frame() const { return ToldFrame().value_or(m_frameGuess); }

void CWindowFitter::FitAtStart(const std::optional<WindowRect>& rect) {
    if (rect) {
        m_rcRestore =
            QRect(rect->nLeft, rect->nTop, rect->nRight - rect->nLeft, rect->nBottom - rect->nTop);
    }
    FitToScreen();
    m_bFitAtShow = true;
}

void CWindowFitter::Shown() {
    m_bShown = true;
    if (!m_bFitAtShow) return;
    m_bFitAtShow = false;
    if (!GetsAFrame()) {
        m_bStartFitDone = true;
        return;
    }
    m_frameWatchAge.start();
    m_pFrameWatch = new QTimer(this);
    m_pFrameWatch->setSingleShot(true);
    m_pFrameWatch->setInterval(kFrameWatchFirstMs);
    connect(m_pFrameWatch, &QTimer::timeout, this, &CWindowFitter::WatchFrame);
    m_pFrameWatch->start();
    // The word comes while Qt reads the window manager's events: the fit waits until they are
    // read.
    m_pFrameEvents = std::make_unique<CX11FrameEvents>(*m_pWindow, [this] {
        QMetaObject::invokeMethod(this, &CWindowFitter::WatchFrame, Qt::QueuedConnection);
    });
}

void CWindowFitter::Stop() {
    m_pFrameEvents.reset();
    // The watch may be what calls this.
    if (m_pFrameWatch) m_pFrameWatch->deleteLater();
    m_pFrameWatch = nullptr;
}

std::optional<WindowRect> CWindowFitter::RectToSave() const {
    // A window that never showed has no place of its own: what the file said stays.
    if (!m_bShown) return {};
    // Right after the show the size is the one fitted for the guessed frame, while the frame
    // known may be the told one already: together they make another rectangle than this start
    // restored (larger by the difference of the two frames, at every start ended then). Until
    // the fit for the told frame is made and taken, the restored rectangle stays.
    const bool bSettled = m_bStartFitDone && !(m_bStartResizeAsked && IsResizePending());
    if (!bSettled && m_rcRestore) {
        const QRect& rc = *m_rcRestore;
        return WindowRect{rc.top(), rc.left(), rc.top() + rc.height(), rc.left() + rc.width()};
    }
    // The client rectangle is the window's own; the frame is added as far as it is known, so that
    // a frame not told yet saves what the next start restores alike.
    QRect rc = m_pWindow->geometry().marginsAdded(Frame());
    // Where the window cannot read its place, the place it had stays in the file.
    if (!PlacesItself() && m_rcRestore) rc.moveTopLeft(m_rcRestore->topLeft());
    return WindowRect{rc.top(), rc.left(), rc.top() + rc.height(), rc.left() + rc.width()};
}

void CWindowFitter::FitToScreen() {
    QWidget& w = *m_pWindow;
    const QMargins frame = Frame();
    const bool bPlaces = PlacesItself();
    // A window placed by nobody yet (a first start) goes where the platform puts it, and is
    // fitted once it is there.
    const bool bPlaced = m_rcRestore.has_value() || w.isVisible();
    const QRect rcWanted = m_rcRestore.value_or(w.geometry().marginsAdded(frame));

    const QScreen* pScreen = w.screen();
    if (bPlaces) {
        const QList<QScreen*> screens = QGuiApplication::screens();
        std::vector<LayoutRect> rects;
        for (const QScreen* p : screens) rects.push_back(ToLayoutRect(p->geometry()));
        const int nPrimary = static_cast<int>(screens.indexOf(QGuiApplication::primaryScreen()));
        const int n = ChooseScreen(ToLayoutRect(rcWanted), rects, std::max(nPrimary, 0));
        if (n >= 0 && n < screens.size()) pScreen = screens[n];
    }
    if (pScreen == nullptr) return;

    WindowFitInput in;
    in.rcWanted = ToLayoutRect(rcWanted);
    in.frame = {frame.left(), frame.top(), frame.right(), frame.bottom()};
    in.rcArea = ToLayoutRect(pScreen->availableGeometry());
    in.sizeMinimum = m_smallestKept(frame);
    in.bCanPlace = bPlaces;
    const WindowFitResult out = FitWindowRect(in);

    const QSize sizeClient(out.sizeClient.cx, out.sizeClient.cy);
    // The client rectangle is placed, not the frame: a move of the frame is taken by the window
    // manager by the frame Qt knows at that moment, none before the window is framed, so the
    // same start could put the frame or the client there.
    const QRect rcClient(QPoint(out.rcOuter.left + frame.left(), out.rcOuter.top + frame.top()),
                         sizeClient);
    // The minimum for this frame first: the one of another frame could hold the window larger
    // than the size it is given here. The layout leaves the size to the fit meanwhile.
    if (w.isVisible() && w.size() != sizeClient) {
        m_sizePending = sizeClient;
        m_pendingAge.start();
    }
    m_relayout();
    if (bPlaces && bPlaced && w.geometry() != rcClient) {
        w.setGeometry(rcClient);
    } else if (w.size() != sizeClient) {
        w.resize(sizeClient);
    }
}

void CWindowFitter::Resized(const QSize& size) {
    if (m_sizePending != size) return;
    m_sizePending.reset();
    m_bStartResizeAsked = false;
}

bool CWindowFitter::IsResizePending() const {
    return m_sizePending && m_pendingAge.elapsed() < kResizeAnswerMs;
}

void CWindowFitter::WatchFrame() {
    if (m_pFrameWatch == nullptr) return;  // the fit with the told frame was made
    // Once told, the frame stays as it is: the fit with it is the last. Without a word the
    // guess stays, which is what the window has been fitted for.
    const std::optional<QMargins> told = ToldFrame();
    if (!told) {
        const qint64 nAge = m_frameWatchAge.elapsed();
        if (nAge < kFrameWaitMs) {
            m_pFrameWatch->start(std::min(2 * m_pFrameWatch->interval(), kFrameWatchLastMs));
            return;
        }
    }
    Stop();
    FitToScreen();
    m_bStartFitDone = true;
    m_bStartResizeAsked = m_sizePending.has_value();
}

}  // namespace pelkam
