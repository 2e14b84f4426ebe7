// Time services: local calendar time, a monotonic clock and a sleep, replaceable by tests.
#pragma once

#include <chrono>
#include <ctime>

namespace pelkam {

// The moment of a wall-clock time in the zone in force, as mktime takes it (a day past the
// month's end runs on into the next, a time in an hour the clock skipped moves forward); -1 when
// there is none. *pbExact, when given, says whether the moment is the very time asked for.
std::time_t MakeLocalTime(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond = 0,
                          bool* pbExact = nullptr);

class Clock {
  public:
    using MonoTime = std::chrono::steady_clock::time_point;

    virtual ~Clock() = default;
    // Seconds since the epoch, as time() gives them; converted with localtime_r by callers.
    virtual std::time_t Now() const = 0;
    virtual MonoTime Monotonic() const = 0;
    virtual void SleepMs(int nMs) = 0;
    // Sleeps until the monotonic clock reaches t (returns at once when t is past).
    virtual void SleepUntil(MonoTime t) = 0;
};

class CSystemClock : public Clock {
  public:
    std::time_t Now() const override;
    MonoTime Monotonic() const override;
    void SleepMs(int nMs) override;
    void SleepUntil(MonoTime t) override;
};

// A clock that stands still until told otherwise: sleeping advances the monotonic time (and the
// wall time with it) by exactly the time asked for, so tests can measure pauses without waiting.
class CFakeClock : public Clock {
  public:
    explicit CFakeClock(std::time_t now = 0) : m_now(now) {}
    std::time_t Now() const override;
    MonoTime Monotonic() const override { return m_mono; }
    void SleepMs(int nMs) override;
    void SleepUntil(MonoTime t) override;

    void SetNow(std::time_t now) {
        m_now = now;
        m_wallOffset = std::chrono::nanoseconds{0};
    }
    void Advance(std::chrono::nanoseconds d);
    // Milliseconds slept through SleepMs/SleepUntil since construction.
    long long SleptMs() const { return m_nSleptNs / 1000000; }

  private:
    std::time_t m_now;
    MonoTime m_mono{};
    std::chrono::nanoseconds m_wallOffset{0};
    long long m_nSleptNs = 0;
};

// The clock the program uses; a CSystemClock unless a test installed another.
Clock& GetClock();
// Installs pClock (not owned) until the next call; nullptr restores the system clock.
void SetClock(Clock* pClock);

// Local calendar time of t: localtime_r, so the TZ environment variable applies.
std::tm LocalTime(std::time_t t);

}  // namespace pelkam
