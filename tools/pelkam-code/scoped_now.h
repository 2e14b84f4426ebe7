// CScopedNow: the clock fixed at one moment while a command reads it (--now).
#pragma once

#include <ctime>

#include "platform/clock.h"

namespace pelkam::tools {

// Installs a fixed clock for the life of the object.
class CScopedNow {
  public:
    explicit CScopedNow(std::time_t t) : m_clock(t) { SetClock(&m_clock); }
    ~CScopedNow() { SetClock(nullptr); }
    CScopedNow(const CScopedNow&) = delete;
    CScopedNow& operator=(const CScopedNow&) = delete;

  private:
    CFakeClock m_clock;
};

}  // namespace pelkam::tools
