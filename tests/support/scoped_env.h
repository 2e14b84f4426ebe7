// Test helper: one environment variable set (or removed) for a scope and restored afterwards.
#pragma once

#include <stdlib.h>

#include <optional>
#include <string>

namespace pelkam::testing {

class CScopedEnv {
  public:
    // szValue nullptr: the variable is removed for the scope.
    CScopedEnv(const char* szName, const char* szValue) : m_szName(szName) {
        if (const char* szOld = getenv(szName)) m_szOld = szOld;
        if (szValue) {
            setenv(szName, szValue, 1);
        } else {
            unsetenv(szName);
        }
    }
    ~CScopedEnv() {
        if (m_szOld) {
            setenv(m_szName.c_str(), m_szOld->c_str(), 1);
        } else {
            unsetenv(m_szName.c_str());
        }
    }
    CScopedEnv(const CScopedEnv&) = delete;
    CScopedEnv& operator=(const CScopedEnv&) = delete;

  private:
    std::string m_szName;
    std::optional<std::string> m_szOld;
};

}  // namespace pelkam::testing
