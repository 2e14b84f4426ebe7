// The tick loop's timing on the fake clock: period, overrun, dropped ticks.
#include "device/tick_loop.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/clock.h"

namespace pelkam {
namespace {

struct OverrunCase {
    int nBusyMs;  // how long the second tick works
    std::vector<long long> ticksAtMs;
    long long nDropped;
};

class TickLoopTest : public ::testing::TestWithParam<OverrunCase> {
  protected:
    void SetUp() override { SetClock(&m_clock); }
    void TearDown() override { SetClock(nullptr); }
    long long NowMs() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   m_clock.Monotonic().time_since_epoch())
            .count();
    }
    CFakeClock m_clock;
};

TEST_P(TickLoopTest, OverrunGivesOneOverdueTickThenThePeriodRunsOn) {
    const OverrunCase& c = GetParam();
    CTickLoop loop(100);
    std::vector<long long> ticks;
    loop.Run([&] {
        ticks.push_back(NowMs());
        if (ticks.size() == 2) m_clock.SleepMs(c.nBusyMs);
        return ticks.size() < c.ticksAtMs.size();
    });
    EXPECT_EQ(ticks, c.ticksAtMs);
    EXPECT_EQ(loop.GetDroppedCount(), c.nDropped);
}

INSTANTIATE_TEST_SUITE_P(
    Overruns, TickLoopTest,
    ::testing::Values(OverrunCase{0, {100, 200, 300, 400}, 0},
                      OverrunCase{60, {100, 200, 300, 400}, 0},
                      // Busy until exactly the next due time: that tick is overdue, at once.
                      OverrunCase{100, {100, 200, 300, 400}, 0},
                      OverrunCase{150, {100, 200, 350, 450}, 0},
                      // 525 ms: due times 300..700 pass; one tick at 725, four dropped.
                      OverrunCase{525, {100, 200, 725, 825, 925}, 4}));

}  // namespace
}  // namespace pelkam
