// The tick loop used where no window timer exists (pelkam-code, benchmarks).
#include "device/tick_loop.h"

#include <chrono>

#include "platform/clock.h"

namespace pelkam {

void CTickLoop::Run(const std::function<bool()>& onTick) {
    Clock& clock = GetClock();
    const std::chrono::milliseconds period(m_nPeriodMs);
    Clock::MonoTime due = clock.Monotonic() + period;
    for (;;) {
        clock.SleepUntil(due);
        ++m_nTicks;
        if (!onTick()) return;
        due += period;
        const Clock::MonoTime now = clock.Monotonic();
        if (due <= now) {
            // The tick overran: one overdue tick now, the rest dropped, as a window timer does.
            m_nDropped += (now - due) / period;
            due = now;
        }
    }
}

}  // namespace pelkam
