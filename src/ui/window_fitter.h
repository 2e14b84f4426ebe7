// CWindowFitter: the main window's place at start, fitted into its screen, and again once the
// window manager has told the frame.
#pragma once

#include <QtCore/QElapsedTimer>
#include <QtCore/QMargins>
#include <QtCore/QObject>
#include <QtCore/QRect>
#include <functional>
#include <memory>
#include <optional>

#include "ui/main_layout.h"
#include "ui/window_settings.h"

class QTimer;
class QWidget;

namespace pelkam {

class CX11FrameEvents;

// A rectangle of Qt's as the layouts' arithmetic takes it.
LayoutRect ToLayoutRect(const QRect& rc);

// The saved outer rectangle (or, on a first start, where the window opened) fitted into the
// screen (window_fit.cpp does the arithmetic), once with the frame the window is likely to get
// and again for a while after the first show, whenever the frame turns out otherwise.
class CWindowFitter : public QObject {
  public:
    // The smallest outer size that the window's layout leaves as it is, with a frame.
    using SmallestSizeFn = std::function<LayoutSize(const QMargins& frame)>;
    // pWindow: the top-level window placed; relayout: its layout run again at its size, which
    // sets the minimum the window manager keeps for a frame.
    CWindowFitter(QWidget* pWindow, SmallestSizeFn smallestKept, std::function<void()> relayout);
    ~CWindowFitter() override;

    // The frame that the window manager gave another window (the splash): the same one frames
    // this window, most likely alike, until its own is told.
    void GuessFrameFrom(const QWidget& other);
    // Start-up: the rectangle fitted now; the first show then watches for the frame.
    void FitAtStart(const std::optional<WindowRect>& rect);
    // The window's show event.
    void Shown();
    // The end: no fit any more, so the rectangle saved is the one the window has.
    void Stop();
    // The outer rectangle to save; where the window cannot read its place, the place it had;
    // the restored one until the fit after the show is made; none for a window never shown.
    std::optional<WindowRect> RectToSave() const;
    // The frame as far as it is known: the window manager's word for it, or until then the
    // guess. Everything that turns the client rectangle into the outer one takes this one, so
    // that a frame Qt has not heard of yet does not go into the window's size.
    QMargins Frame() const;

    // The window's resize event, of the size it has now.
    void Resized(const QSize& size);
    // From a fit's resize of the shown window until the window has that size: sizes before it
    // are the window manager's answers to earlier requests.
    bool IsResizePending() const;

    // Until the window manager has told the frame, or long enough that there is none.
    bool IsWatchingFrame() const { return m_pFrameWatch != nullptr; }

  private:
    // The frame the window manager has told, if it has.
    std::optional<QMargins> ToldFrame() const;
    void FitToScreen();
    void WatchFrame();

    QWidget* m_pWindow;
    SmallestSizeFn m_smallestKept;
    std::function<void()> m_relayout;
    std::optional<QRect> m_rcRestore;  // the outer rectangle read at start-up
    QMargins m_frameGuess;             // the splash's frame, ours until the window manager tells it
    bool m_bShown = false;
    bool m_bFitAtShow = false;  // set by start-up: the first show watches for the frame
    QTimer* m_pFrameWatch = nullptr;
    QElapsedTimer m_frameWatchAge;
    std::unique_ptr<CX11FrameEvents> m_pFrameEvents;
    std::optional<QSize> m_sizePending;  // the size a fit gave the shown window, until it has it
    bool m_bStartFitDone = false;        // the fit for the frame told (or for none) after the show
    bool m_bStartResizeAsked = false;    // ... asked for a size the window has not had yet
    QElapsedTimer m_pendingAge;
};

}  // namespace pelkam
