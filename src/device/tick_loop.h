// CTickLoop: a periodic tick outside an event loop, timed like a precise window timer.
#pragma once

#include <functional>

namespace pelkam {

// Ticks every nPeriodMs on the monotonic clock of platform/clock.h. A tick that overran one or
// more due times is followed at once by one overdue tick; the missed ones are dropped and the
// period runs on from that overdue tick.
class CTickLoop {
  public:
    explicit CTickLoop(int nPeriodMs = 100) : m_nPeriodMs(nPeriodMs) {}

    // Calls onTick on every tick until it returns false; the first tick is one period from now.
    void Run(const std::function<bool()>& onTick);

    // Ticks handled, and due times dropped because a tick overran them.
    long long GetTickCount() const { return m_nTicks; }
    long long GetDroppedCount() const { return m_nDropped; }

  private:
    int m_nPeriodMs;
    long long m_nTicks = 0;
    long long m_nDropped = 0;
};

}  // namespace pelkam
