// Test helpers: the TZ environment variable set for one scope and restored afterwards, and a
// moment given as local time in the zone in force.
#pragma once

#include <stdlib.h>

#include <ctime>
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

inline std::time_t LocalMoment(int nYear, int nMonth, int nDay, int nHour, int nMinute,
                               int nSecond = 0) {
    std::tm tm{};
    tm.tm_year = nYear - 1900;
    tm.tm_mon = nMonth - 1;
    tm.tm_mday = nDay;
    tm.tm_hour = nHour;
    tm.tm_min = nMinute;
    tm.tm_sec = nSecond;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

}  // namespace pelkam::testing
