// Test helper: no port of a test program leads to a real serial device, whatever the caller's
// shell holds. Every PELKAM_COM<n> it inherited is dropped, COM1..COM4 lead to paths that do not
// exist, and the system's serial ports are switched off, so a port number that a test leaves
// unmapped has no device at all. A test that needs a line maps a port to a pseudo-terminal.
#pragma once

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

extern char** environ;

namespace pelkam::testing {

inline bool PointPortsAway() {
    std::vector<std::string> inherited;
    for (char** p = environ; p && *p; ++p) {
        if (strncmp(*p, "PELKAM_COM", 10) == 0) {
            const char* szEq = strchr(*p, '=');
            if (szEq) inherited.emplace_back(*p, static_cast<size_t>(szEq - *p));
        }
    }
    for (const std::string& szName : inherited) ::unsetenv(szName.c_str());
    for (int n = 1; n <= 4; ++n) {
        const std::string szName = "PELKAM_COM" + std::to_string(n);
        const std::string szPath = "/nonexistent/pelkam-com" + std::to_string(n);
        ::setenv(szName.c_str(), szPath.c_str(), 1);
    }
    ::setenv("PELKAM_NO_SYSTEM_PORTS", "1", 1);
    return true;
}

// Set before any test of a program that includes this header runs.
inline const bool g_bPortsPointedAway = PointPortsAway();

}  // namespace pelkam::testing
