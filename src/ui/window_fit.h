// Where the main window opens: its outer rectangle fitted into the available area of a screen,
// and the screen it opens on, as functions of rectangles.
#pragma once

#include <vector>

#include "ui/main_layout.h"

namespace pelkam {

// How far the window manager's frame reaches out from the client area on each side; all 0
// while the window has no frame (yet).
struct WindowFrame {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const WindowFrame&) const = default;
};

struct WindowFitInput {
    LayoutRect rcWanted;     // outer rectangle: the saved one, or where the window opened
    WindowFrame frame;       // the frame around the client area
    LayoutRect rcArea;       // the available area of the screen the window opens on
    LayoutSize sizeMinimum;  // the resize layout's minimum outer size
    bool bCanPlace = true;   // the platform lets a window place itself and read its place
};

struct WindowFitResult {
    // The outer rectangle to take. Where the window cannot place itself it keeps the wanted
    // place, and only the size counts.
    LayoutRect rcOuter;
    LayoutSize sizeClient;  // the client size that gives that outer size within the frame
};

// The wanted rectangle made no larger than the area and no smaller than the minimum, then moved
// into the area; a window taller (wider) than the area keeps its title bar (left edge) at the
// area's top (left).
WindowFitResult FitWindowRect(const WindowFitInput& in);

// Of the screens (their whole rectangles), the one holding the largest part of rc; nPrimary
// when rc lies on none of them.
int ChooseScreen(const LayoutRect& rc, const std::vector<LayoutRect>& screens, int nPrimary);

}  // namespace pelkam
