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

namespace pelkam {

namespace {

// After the first show the window manager frames the window and tells the frame a little later
// still; the window looks for it this often, and this long before it takes the window as
// unframed.
constexpr int kFrameWatchMs = 20;
constexpr int kFrameWaitMs = 2000;

// The frame around a window's client area; none before the window manager has told it.
QMargins FrameMarginsOf(const QWidget& w) {
    const QRect rcFrame = w.frameGeometry(), rcClient = w.geometry();
    return {rcClient.left() - rcFrame.left(), rcClient.top() - rcFrame.top(),
            rcFrame.right() - rcClient.right(), rcFrame.bottom() - rcClient.bottom()};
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

void CWindowFitter::GuessFrameFrom(const QWidget& other) { m_frameGuess = FrameMarginsOf(other); }

void CWindowFitter::FitAtStart(const std::optional<WindowRect>& rect) {
    if (rect) {
        m_rcRestore =
            QRect(rect->nLeft, rect->nTop, rect->nRight - rect->nLeft, rect->nBottom - rect->nTop);
    }
    FitToScreen();
    m_bFitAtShow = true;
}

void CWindowFitter::Shown() {
    if (!m_bFitAtShow) return;
    m_bFitAtShow = false;
    m_frameWatchAge.start();
    m_pFrameWatch = new QTimer(this);
    m_pFrameWatch->setInterval(kFrameWatchMs);
    connect(m_pFrameWatch, &QTimer::timeout, this, &CWindowFitter::WatchFrame);
    m_pFrameWatch->start();
}

void CWindowFitter::Stop() {
    delete m_pFrameWatch;
    m_pFrameWatch = nullptr;
}

WindowRect CWindowFitter::RectToSave() const {
    QRect rc = m_pWindow->frameGeometry();
    // Where the window cannot read its place, the place it had stays in the file.
    if (!PlacesItself() && m_rcRestore) rc.moveTopLeft(m_rcRestore->topLeft());
    return {rc.top(), rc.left(), rc.top() + rc.height(), rc.left() + rc.width()};
}

void CWindowFitter::FitToScreen() {
    QWidget& w = *m_pWindow;
    QMargins frame = FrameMarginsOf(w);
    if (frame.isNull()) frame = m_frameGuess;
    const bool bPlaces = PlacesItself();
    // A window placed by nobody yet (a first start) goes where the platform puts it, and is
    // fitted once it is there.
    const bool bPlaced = m_rcRestore.has_value() || w.isVisible();
    const QRect rcWanted =
        m_rcRestore.value_or(QRect(w.frameGeometry().topLeft(), w.size().grownBy(frame)));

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

    const QPoint ptOuter(out.rcOuter.left, out.rcOuter.top);
    // A top-level window's move places its frame.
    if (bPlaces && bPlaced && w.frameGeometry().topLeft() != ptOuter) w.move(ptOuter);
    const QSize sizeClient(out.sizeClient.cx, out.sizeClient.cy);
    if (w.size() != sizeClient) {
        w.resize(sizeClient);
    } else {
        m_relayout();  // the minimum the window manager keeps, for this frame
    }
}

void CWindowFitter::WatchFrame() {
    // Once told, the frame stays as it is: the fit with it is the last.
    if (FrameMarginsOf(*m_pWindow).isNull()) {
        if (m_frameWatchAge.elapsed() < kFrameWaitMs) return;
        m_frameGuess = QMargins();  // no frame came after all
    }
    m_pFrameWatch->deleteLater();
    m_pFrameWatch = nullptr;
    FitToScreen();
}

}  // namespace pelkam
