// The main window's layout on resize, as a function of rectangles: the list band, the list and
// the four list buttons follow the window; the window keeps a minimum size.
#pragma once

namespace pelkam {

// Edges in pixels; right and bottom lie just outside the rectangle.
struct LayoutRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const LayoutRect&) const = default;
};

struct LayoutPoint {
    int x = 0, y = 0;
    bool operator==(const LayoutPoint&) const = default;
};

struct LayoutSize {
    int cx = 0, cy = 0;
    bool operator==(const LayoutSize&) const = default;
};

// Outer rectangles in screen coordinates: W the window, T the tab control, F the list band, L
// the list, I, D, S, P the Insert, Delete and Separator buttons and the up-down control; cx, cy
// the new client size; the frame and caption metrics.
struct MainLayoutInput {
    LayoutRect W, T, F, L, I, D, S, P;
    int cx = 0, cy = 0;
    int nFrameX = 0;   // width of the side border
    int nFrameY = 0;   // height of the top and bottom border
    int nCaption = 0;  // height of the title bar
};

struct MainLayoutResult {
    bool bResizeWindow = false;  // the window was too small: its outer size becomes sizeWindow
    LayoutSize sizeWindow;
    LayoutSize sizeBand;  // new sizes of the band and the list; both keep their places
    LayoutSize sizeList;
    LayoutPoint ptInsert, ptDelete, ptSeparator, ptUpDown;  // client coordinates
};

// Minimum outer size: the tab control's right edge from the window's left edge plus its left
// margin again; twice the tab control's bottom from the window's top.
LayoutSize MainMinimumSize(const MainLayoutInput& in);

MainLayoutResult LayOutMainWindow(const MainLayoutInput& in);

}  // namespace pelkam
