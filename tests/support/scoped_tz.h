// Test helper: the TZ environment variable set for one scope and restored afterwards (a moment
// given as local time in the zone in force is MakeLocalTime's).
#pragma once

#include <stdlib.h>

#include <optional>
#include <string>

namespace pelkam::testing {

class CScopedTz {
  public:
    explicit CScopedTz(const char* szTz) {
        if (const char* szOld = getenv("TZ")) m_szOld = szOld;
        setenv("TZ", szTz, 1);
        tzset();
    }
    ~CScopedTz() {
        if (m_szOld) {
            setenv("TZ", m_szOld->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    CScopedTz(const CScopedTz&) = delete;
    CScopedTz& operator=(const CScopedTz&) = delete;

  private:
    std::optional<std::string> m_szOld;
};

}  // namespace pelkam::testing
