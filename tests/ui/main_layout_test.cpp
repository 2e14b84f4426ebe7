// The main window's resize layout as numbers: the band, the list and the four buttons.
#include "ui/main_layout.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace pelkam {
namespace {

constexpr int kFrame = 4;
constexpr int kCaption = 20;

LayoutRect ClientRect(const LayoutRect& W, int x, int y, int cx, int cy) {
    const int nLeft = W.left + kFrame + x;
    const int nTop = W.top + kCaption + kFrame + y;
    return {nLeft, nTop, nLeft + cx, nTop + cy};
}

// A window at (100, 50) of outer size w x h, its controls where the template puts them at
// 1.5 px per horizontal and 2 px per vertical dialog unit.
MainLayoutInput Window(int w, int h) {
    MainLayoutInput in;
    in.W = {100, 50, 100 + w, 50 + h};
    in.T = ClientRect(in.W, 14, 48, 365, 216);
    in.F = ClientRect(in.W, 14, 276, 509, 34);
    in.L = ClientRect(in.W, 14, 312, 509, 432);
    in.I = ClientRect(in.W, 354, 280, 48, 28);
    in.D = ClientRect(in.W, 405, 280, 48, 28);
    in.S = ClientRect(in.W, 456, 280, 48, 28);
    in.P = ClientRect(in.W, 506, 280, 14, 28);
    in.cx = w - 2 * kFrame;
    in.cy = h - kCaption - 2 * kFrame;
    in.nFrameX = kFrame;
    in.nFrameY = kFrame;
    in.nCaption = kCaption;
    return in;
}

// The list's right edge in client coordinates once laid out.
int ListRight(const MainLayoutInput& in, const MainLayoutResult& out) {
    return (in.L.left - in.W.left - in.nFrameX) + out.sizeList.cx;
}

TEST(MainLayoutTest, MinimumSizeComesFromTheTabControl) {
    const MainLayoutInput in = Window(545, 800);
    // Tab at outer x 118..483, y bottom 50+24+48+216 = 338.
    EXPECT_EQ(MainMinimumSize(in), (LayoutSize{18 + 383, 2 * 288}));
}

TEST(MainLayoutTest, WideningBy40WidensBandAndListAndMovesButtons) {
    const MainLayoutInput before = Window(545, 800);
    const MainLayoutInput after = Window(585, 800);
    const MainLayoutResult a = LayOutMainWindow(before);
    const MainLayoutResult b = LayOutMainWindow(after);
    EXPECT_FALSE(a.bResizeWindow);
    EXPECT_FALSE(b.bResizeWindow);
    EXPECT_EQ(b.sizeBand.cx - a.sizeBand.cx, 40);
    EXPECT_EQ(b.sizeList.cx - a.sizeList.cx, 40);
    EXPECT_EQ(b.sizeBand.cy, before.F.Height());
    EXPECT_EQ(b.sizeList.cy, a.sizeList.cy);
    const LayoutPoint pa[] = {a.ptInsert, a.ptDelete, a.ptSeparator, a.ptUpDown};
    const LayoutPoint pb[] = {b.ptInsert, b.ptDelete, b.ptSeparator, b.ptUpDown};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pb[i].x - pa[i].x, 40) << i;
        EXPECT_EQ(pb[i].y, pa[i].y) << i;
    }
}

TEST(MainLayoutTest, MarginsOfBandAndListEqualTheirLeftMargin) {
    const MainLayoutInput in = Window(600, 820);
    const MainLayoutResult out = LayOutMainWindow(in);
    const int nMargin = in.L.left - in.W.left;  // 18 from the outer left edge
    EXPECT_EQ(out.sizeBand.cx, 600 - 2 * (in.F.left - in.W.left));
    EXPECT_EQ(out.sizeList.cx, 600 - 2 * nMargin);
    EXPECT_EQ(in.L.top + out.sizeList.cy + nMargin, in.W.bottom);
}

TEST(MainLayoutTest, ButtonsStandThreePixelsApartEndingThreeLeftOfTheListEdge) {
    const MainLayoutInput in = Window(640, 800);
    const MainLayoutResult out = LayOutMainWindow(in);
    const int right = ListRight(in, out);
    EXPECT_EQ(out.ptUpDown.x + in.P.Width(), right - 3);
    EXPECT_EQ(out.ptSeparator.x + in.S.Width(), out.ptUpDown.x - 3);
    EXPECT_EQ(out.ptDelete.x + in.D.Width(), out.ptSeparator.x - 3);
    EXPECT_EQ(out.ptInsert.x + in.I.Width(), out.ptDelete.x - 3);
    // All on the Insert button's row, in client coordinates.
    for (const LayoutPoint& p : {out.ptInsert, out.ptDelete, out.ptSeparator, out.ptUpDown}) {
        EXPECT_EQ(p.y, 280);
    }
}

TEST(MainLayoutTest, TooNarrowSetsTheOuterWidthToTheMinimum) {
    MainLayoutInput in = Window(300, 800);  // client 292 < 401
    const LayoutSize sizeMin = MainMinimumSize(in);
    const MainLayoutResult out = LayOutMainWindow(in);
    ASSERT_TRUE(out.bResizeWindow);
    EXPECT_EQ(out.sizeWindow.cx, sizeMin.cx);
    // The height becomes the larger of the minimum and the reported client height.
    EXPECT_EQ(out.sizeWindow.cy, std::max(sizeMin.cy, in.cy));
    EXPECT_EQ(out.sizeList.cx, sizeMin.cx - 2 * (in.L.left - in.W.left));
    EXPECT_EQ(out.sizeBand, (LayoutSize{sizeMin.cx - 2 * (in.F.left - in.W.left), in.F.Height()}));
    // The buttons follow the list's new right edge.
    EXPECT_EQ(out.ptUpDown.x + in.P.Width(), ListRight(in, out) - 3);
}

TEST(MainLayoutTest, TooShortSetsTheOuterHeightToTheMinimum) {
    const MainLayoutInput in = Window(600, 500);  // client 472 < 576
    const LayoutSize sizeMin = MainMinimumSize(in);
    const MainLayoutResult out = LayOutMainWindow(in);
    ASSERT_TRUE(out.bResizeWindow);
    EXPECT_EQ(out.sizeWindow.cy, sizeMin.cy);
    EXPECT_EQ(out.sizeWindow.cx, in.cx);  // the client width, as the comparison uses it
    EXPECT_EQ(out.sizeList.cy, sizeMin.cy - (in.L.top - in.W.top) - (in.L.left - in.W.left));
}

// Client sizes at and just below the minimum: the window is resized only below it, and the band
// and the list always fill the width (and the list the height) the window ends up with.
struct BoundaryCase {
    const char* szName;
    int nClientDx, nClientDy;  // the client size less the minimum outer size
    bool bWantResize;
};

class MainLayoutBoundary : public ::testing::TestWithParam<BoundaryCase> {};

TEST_P(MainLayoutBoundary, ResizesOnlyBelowTheMinimumAndFillsTheWindow) {
    const BoundaryCase& c = GetParam();
    const LayoutSize sizeMin = MainMinimumSize(Window(600, 800));
    const MainLayoutInput in = Window(sizeMin.cx + c.nClientDx + 2 * kFrame,
                                      sizeMin.cy + c.nClientDy + kCaption + 2 * kFrame);
    ASSERT_EQ(in.cx - sizeMin.cx, c.nClientDx);
    ASSERT_EQ(in.cy - sizeMin.cy, c.nClientDy);
    const MainLayoutResult out = LayOutMainWindow(in);
    EXPECT_EQ(out.bResizeWindow, c.bWantResize);
    LayoutSize sizeWindow{in.W.Width(), in.W.Height()};
    if (c.bWantResize) {
        sizeWindow = {std::max(sizeMin.cx, in.cx), std::max(sizeMin.cy, in.cy)};
        EXPECT_EQ(out.sizeWindow, sizeWindow);
    }
    const int nListMargin = in.L.left - in.W.left;
    EXPECT_EQ(out.sizeBand,
              (LayoutSize{sizeWindow.cx - 2 * (in.F.left - in.W.left), in.F.Height()}));
    EXPECT_EQ(out.sizeList, (LayoutSize{sizeWindow.cx - 2 * nListMargin,
                                        sizeWindow.cy - (in.L.top - in.W.top) - nListMargin}));
    EXPECT_EQ(out.ptUpDown.x + in.P.Width(), ListRight(in, out) - 3);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, MainLayoutBoundary,
    ::testing::Values(BoundaryCase{"ExactlyTheMinimum", 0, 0, false},
                      BoundaryCase{"ExactlyTheMinimumHeight", 40, 0, false},
                      BoundaryCase{"OnePixelBelowTheMinimumHeight", 40, -1, true},
                      BoundaryCase{"ExactlyTheMinimumWidth", 0, 40, false},
                      BoundaryCase{"OnePixelBelowTheMinimumWidth", -1, 40, true},
                      BoundaryCase{"BelowBoth", -30, -20, true}),
    [](const auto& info) { return std::string(info.param.szName); });

TEST(MainLayoutTest, ClientWidthWithinTheFrameOfTheMinimumIsPulledToIt) {
    // The minimum is an outer size compared with the client size: an outer width of minW + 4
    // (client minW - 4) still counts as too narrow.
    const MainLayoutInput probe = Window(600, 800);
    const int nMinW = MainMinimumSize(probe).cx;
    const MainLayoutResult out = LayOutMainWindow(Window(nMinW + 4, 800));
    EXPECT_TRUE(out.bResizeWindow);
    EXPECT_EQ(out.sizeWindow.cx, nMinW);
}

}  // namespace
}  // namespace pelkam
