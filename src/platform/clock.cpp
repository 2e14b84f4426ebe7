// Local times made from their parts, the system clock, the fake clock for tests, and the
// process-wide clock selection.
#include "platform/clock.h"

#include <atomic>
#include <thread>

namespace pelkam {

// Time and sleep go through whichever clock GetClock returns, the real one until SetClock swaps in
// another. The fake clock never waits: both its sleeps call Advance, which moves monotonic and
// wall time together, then add to the slept total. Calendar conversion asks the C library
// directly, whichever clock is installed.
std::time_t MakeLocalTime(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond,
                          bool* pbExact) {
    std::tm tm{};
    tm.tm_year = nYear - 1900;
    tm.tm_mon = nMonth - 1;
    tm.tm_mday = nDay;
    tm.tm_hour = nHour;
    tm.tm_min = nMinute;
    tm.tm_sec = nSecond;
    // Negative lets mktime decide whether summer time applies; a fixed 0 would shift summer times.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    // mktime normalises tm in place, so 31 April comes back as 1 May and counts as inexact.
    if (pbExact != nullptr) {
        *pbExact = t != static_cast<std::time_t>(-1) && tm.tm_year == nYear - 1900 &&
                   tm.tm_mon == nMonth - 1 && tm.tm_mday == nDay && tm.tm_hour == nHour &&
                   tm.tm_min == nMinute && tm.tm_sec == nSecond;
    }
    return t;
}

std::time_t CSystemClock::Now() const { return std::time(nullptr); }

Clock::MonoTime CSystemClock::Monotonic() const { return std::chrono::steady_clock::now(); }

void CSystemClock::SleepMs(int nMs) {
    if (nMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(nMs));
}

void CSystemClock::SleepUntil(MonoTime t) { std::this_thread::sleep_until(t); }

// The offset keeps nanoseconds and is cut to seconds only here, so two advances of 600 ms add one
// second.
std::time_t CFakeClock::Now() const {
    return m_now + std::chrono::duration_cast<std::chrono::seconds>(m_wallOffset).count();
}

void CFakeClock::Advance(std::chrono::nanoseconds d) {
    m_mono += d;
    m_wallOffset += d;
}

void CFakeClock::SleepMs(int nMs) {
    if (nMs <= 0) return;
    Advance(std::chrono::milliseconds(nMs));
    // Widened before multiplying, since 3000 ms in nanoseconds already overflows a 32-bit int.
    m_nSleptNs += static_cast<long long>(nMs) * 1000000;
}

void CFakeClock::SleepUntil(MonoTime t) {
    if (t <= m_mono) return;
    auto d = t - m_mono;
    Advance(d);
    m_nSleptNs += std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
}

namespace {
CSystemClock g_systemClock;
std::atomic<Clock*> g_pClock{&g_systemClock};
}  // namespace

Clock& GetClock() { return *g_pClock.load(std::memory_order_acquire); }

void SetClock(Clock* pClock) {
    // Release pairs with the acquire in GetClock, so a thread that sees the new pointer also sees
    // the clock's earlier setup.
    g_pClock.store(pClock ? pClock : &g_systemClock, std::memory_order_release);
}

std::tm LocalTime(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

}  // namespace pelkam
