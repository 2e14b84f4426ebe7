// The main window's outer rectangle fitted into a screen's available area.
#include "ui/window_fit.h"

#include <algorithm>

namespace pelkam {

namespace {

// The extent along one axis: no larger than the area, no smaller than the minimum.
int FitExtent(int nWanted, int nArea, int nMinimum) {
    return std::max(std::min(nWanted, nArea), nMinimum);
}

// The start along one axis: inside the area; at the area's start when it does not fit at all.
int FitStart(int nWanted, int nExtent, int nAreaStart, int nAreaEnd) {
    if (nExtent >= nAreaEnd - nAreaStart) return nAreaStart;
    return std::clamp(nWanted, nAreaStart, nAreaEnd - nExtent);
}

long long Overlap(const LayoutRect& a, const LayoutRect& b) {
    const long long nWidth = std::min(a.right, b.right) - std::max(a.left, b.left);
    const long long nHeight = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return nWidth > 0 && nHeight > 0 ? nWidth * nHeight : 0;
}

}  // namespace

WindowFitResult FitWindowRect(const WindowFitInput& in) {
    const int nWidth = FitExtent(in.rcWanted.Width(), in.rcArea.Width(), in.sizeMinimum.cx);
    const int nHeight = FitExtent(in.rcWanted.Height(), in.rcArea.Height(), in.sizeMinimum.cy);
    int nLeft = in.rcWanted.left, nTop = in.rcWanted.top;
    if (in.bCanPlace) {
        nLeft = FitStart(nLeft, nWidth, in.rcArea.left, in.rcArea.right);
        nTop = FitStart(nTop, nHeight, in.rcArea.top, in.rcArea.bottom);
    }
    WindowFitResult out;
    out.rcOuter = {nLeft, nTop, nLeft + nWidth, nTop + nHeight};
    out.sizeClient = {std::max(0, nWidth - in.frame.left - in.frame.right),
                      std::max(0, nHeight - in.frame.top - in.frame.bottom)};
    return out;
}

int ChooseScreen(const LayoutRect& rc, const std::vector<LayoutRect>& screens, int nPrimary) {
    int nBest = nPrimary;
    long long nBestOverlap = 0;
    for (int i = 0; i < static_cast<int>(screens.size()); ++i) {
        const long long n = Overlap(rc, screens[i]);
        if (n > nBestOverlap) {
            nBest = i;
            nBestOverlap = n;
        }
    }
    return nBest;
}

}  // namespace pelkam
