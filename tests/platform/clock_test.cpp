/*
 * Checks that the fake clock moves only by the sleeps asked of it, and that the global clock can
 * be swapped and put back.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

namespace pelkam {
namespace {

TEST(FakeClockTest, SleepAdvancesBothClocksByTheTimeAsked) {
    CFakeClock clock(1000);
    Clock::MonoTime start = clock.Monotonic();
    clock.SleepMs(1500);
    clock.SleepUntil(clock.Monotonic() - std::chrono::milliseconds(1));  // in the past
    EXPECT_EQ(clock.Monotonic() - start, std::chrono::milliseconds(1500));
    // 1000 s plus 1.5 s reads as 1001, in whole seconds.
    EXPECT_EQ(clock.Now(), 1001);
    EXPECT_EQ(clock.SleptMs(), 1500);
}

TEST(ClockTest, SetClockReplacesAndRestores) {
    CFakeClock fake(42);
    SetClock(&fake);
    EXPECT_EQ(GetClock().Now(), 42);
    SetClock(nullptr);
    EXPECT_NE(GetClock().Now(), 42);
}

}  // namespace
}  // namespace pelkam
