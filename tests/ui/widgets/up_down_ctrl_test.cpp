// The up/down arrows: the change each one asks for, and a position that a receiver keeps at 50.
#include "ui/widgets/up_down_ctrl.h"

#include <gtest/gtest.h>
#include <QtTest/QTest>
#include <QtWidgets/QToolButton>

#include <vector>

namespace pelkam {
namespace {

// Clicks the two arrow buttons and checks both the change that is signalled and the position that
// results. The receiver sets 50 during the signal and the step is applied afterwards to that
// value, so three up clicks end at 49, not 47, and the down click at 51. With no receiver the
// steps add up until the range ends.
TEST(UpDownCtrl, UpAsksMinusOneDownPlusOneAndReceiverResetsTheBase) {
    CUpDownCtrl updown;
    updown.SetPos(50);
    updown.show();
    std::vector<int> deltas;
    std::vector<int> positionsSeen;
    QObject::connect(&updown, &CUpDownCtrl::DeltaPos, [&](int nDelta) {
        deltas.push_back(nDelta);
        updown.SetPos(50);
        positionsSeen.push_back(updown.GetPos());
    });
    for (int i = 0; i < 3; ++i) QTest::mouseClick(updown.GetUpButton(), Qt::LeftButton);
    EXPECT_EQ(updown.GetPos(), 49);
    QTest::mouseClick(updown.GetDownButton(), Qt::LeftButton);
    EXPECT_EQ(updown.GetPos(), 51);
    EXPECT_EQ(deltas, (std::vector<int>{-1, -1, -1, +1}));
    EXPECT_EQ(positionsSeen, (std::vector<int>{50, 50, 50, 50}));
}

TEST(UpDownCtrl, WithoutReceiverThePositionStopsAtTheEndOfTheRange) {
    CUpDownCtrl updown;
    updown.SetPos(1);
    updown.show();
    // One click takes 1 to 0; the other two must leave it there.
    for (int i = 0; i < 3; ++i) QTest::mouseClick(updown.GetUpButton(), Qt::LeftButton);
    EXPECT_EQ(updown.GetPos(), 0);
}

}  // namespace
}  // namespace pelkam
