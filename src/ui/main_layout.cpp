// The main window's layout on resize.
#include "ui/main_layout.h"

#include <algorithm>

namespace pelkam {

LayoutSize MainMinimumSize(const MainLayoutInput& in) {
    return {(in.T.left - in.W.left) + (in.T.right - in.W.left), 2 * (in.T.bottom - in.W.top)};
}

MainLayoutResult LayOutMainWindow(const MainLayoutInput& in) {
    MainLayoutResult out;
    const LayoutSize sizeMin = MainMinimumSize(in);
    const int nBandMargin = in.F.left - in.W.left;
    const int nListMargin = in.L.left - in.W.left;
    LayoutRect W = in.W;
    // The minimum is an outer size, yet it is compared with the client size, so a window
    // within the frame's width of it is pulled to exactly the minimum.
    if (sizeMin.cx > in.cx || sizeMin.cy > in.cy) {
        const int nNewW = std::max(sizeMin.cx, in.cx);
        const int nNewH = std::max(sizeMin.cy, in.cy);
        out.bResizeWindow = true;
        out.sizeWindow = {nNewW, nNewH};
        out.sizeBand = {nNewW - 2 * nBandMargin, in.F.Height()};
        out.sizeList = {nNewW - 2 * nListMargin, nNewH - (in.L.top - in.W.top) - nListMargin};
        W.right = W.left + nNewW;
        W.bottom = W.top + nNewH;
    } else {
        out.sizeBand = {W.Width() - 2 * nBandMargin, in.F.Height()};
        out.sizeList = {W.Width() - 2 * nListMargin, (W.bottom - in.L.top) - nListMargin};
    }

    const int wI = in.I.Width(), wD = in.D.Width(), wS = in.S.Width(), wP = in.P.Width();
    const int E = W.right - in.L.left - in.nFrameX;
    const int Y = in.I.top - W.top - in.nCaption - in.nFrameY;
    out.ptInsert = {E - (wI + wD + wS + wP) - 12, Y};
    out.ptDelete = {E - (wD + wS + wP) - 9, Y};
    out.ptSeparator = {E - (wS + wP) - 6, Y};
    out.ptUpDown = {E - wP - 3, Y};
    return out;
}

}  // namespace pelkam
