// The main window's rectangle fitted into a screen as numbers: a frame like a window manager's
// (1 px sides, a 20 px title bar, a 5 px bottom edge) and the window at its designed client size
// of 620 x 810.
#include "ui/window_fit.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace pelkam {

std::ostream& operator<<(std::ostream& os, const LayoutRect& rc) {
    return os << "(" << rc.left << "," << rc.top << ")-(" << rc.right << "," << rc.bottom << ")";
}

namespace {

constexpr WindowFrame kFrame{1, 20, 1, 5};
constexpr LayoutSize kMinimum{457, 587};
constexpr LayoutRect kLaptop{0, 0, 1366, 768};
constexpr LayoutRect kDesktop{0, 0, 1920, 1080};

struct FitCase {
    const char* szName;
    WindowFitInput in;
    LayoutRect rcOuter;
};

const FitCase kFitCases[] = {
    {"FitsAsItIs", {{200, 100, 822, 935}, kFrame, kDesktop, kMinimum}, {200, 100, 822, 935}},
    // What the window wrote on a 768 px screen when it opened at its designed size.
    {"TallerThanTheScreen", {{362, -20, 984, 815}, kFrame, kLaptop, kMinimum}, {362, 0, 984, 768}},
    {"OffTheRightAndBottom",
     {{1000, 500, 1622, 1335}, kFrame, kLaptop, kMinimum},
     {744, 0, 1366, 768}},
    {"OffTheLeftAndTop", {{-300, -200, 322, 400}, kFrame, kLaptop, kMinimum}, {0, 0, 622, 600}},
    {"WiderThanTheScreen", {{-50, 100, 1500, 700}, kFrame, kLaptop, kMinimum}, {0, 100, 1366, 700}},
    // A second screen right of the first, with a panel along its top.
    {"IntoAnAreaAwayFromTheOrigin",
     {{1800, 0, 2422, 835}, kFrame, {1920, 30, 3200, 1024}, kMinimum},
     {1920, 30, 2542, 865}},
    // The minimum wins over the area, the title bar stays at the area's top.
    {"MinimumTallerThanTheArea",
     {{100, 100, 722, 935}, kFrame, {0, 24, 1024, 524}, kMinimum},
     {100, 24, 722, 611}},
    {"MinimumWiderThanTheArea",
     {{100, 100, 722, 700}, kFrame, {0, 0, 400, 768}, kMinimum},
     {0, 100, 457, 700}},
    // A hand-edited rectangle of no size at all.
    {"NothingBelowTheMinimum", {{10, 10, 10, 10}, kFrame, kDesktop, kMinimum}, {10, 10, 467, 597}},
    // Where the window can neither place itself nor read its place, only the size fits.
    {"WithoutPlacingOnlyTheSizeFits",
     {{362, -20, 984, 815}, kFrame, kLaptop, kMinimum, false},
     {362, -20, 984, 748}},
    {"WithoutPlacingTheMinimumStays",
     {{1200, 700, 1822, 1535}, kFrame, {0, 0, 1024, 500}, kMinimum, false},
     {1200, 700, 1822, 1287}},
    {"WithoutPlacingAFittingSizeStays",
     {{-400, 50, 222, 885}, kFrame, kDesktop, kMinimum, false},
     {-400, 50, 222, 885}},
};

class WindowFitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(WindowFitTest, OuterRectangleAndTheClientSizeWithinTheFrame) {
    const FitCase& c = GetParam();
    const WindowFitResult out = FitWindowRect(c.in);
    EXPECT_EQ(out.rcOuter, c.rcOuter);
    EXPECT_EQ(out.sizeClient.cx, c.rcOuter.Width() - kFrame.left - kFrame.right);
    EXPECT_EQ(out.sizeClient.cy, c.rcOuter.Height() - kFrame.top - kFrame.bottom);
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowFitTest, ::testing::ValuesIn(kFitCases),
                         [](const auto& info) { return std::string(info.param.szName); });

// Without a frame (a platform that draws none) the client is the whole outer rectangle.
TEST(WindowFitFrameTest, NoFrameGivesTheOuterSizeToTheClient) {
    const WindowFitResult out = FitWindowRect({{0, 0, 620, 900}, {}, kLaptop, kMinimum});
    EXPECT_EQ(out.rcOuter, (LayoutRect{0, 0, 620, 768}));
    EXPECT_EQ(out.sizeClient, (LayoutSize{620, 768}));
}

TEST(ChooseScreenTest, TheScreenWithTheLargestPartAndThePrimaryForNone) {
    const std::vector<LayoutRect> screens = {kDesktop, {1920, 0, 3200, 1024}};
    const struct {
        LayoutRect rc;
        int nPrimary;
        int nScreen;
    } cases[] = {
        {{100, 100, 722, 935}, 1, 0},
        {{2000, 100, 2622, 935}, 0, 1},
        {{1700, 100, 2322, 935}, 0, 1},  // 220 px on the first, 402 on the second
        {{1500, 100, 2122, 935}, 1, 0},  // 420 px on the first
        {{4000, 100, 4622, 935}, 1, 1},  // on no screen: the primary
        {{-900, -900, -300, -100}, 0, 0},
        {{100, 1100, 722, 1935}, 1, 1},  // below the first: also on none
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseScreen(c.rc, screens, c.nPrimary), c.nScreen) << c.rc;
}

}  // namespace
}  // namespace pelkam
