// Test helper: COM1..COM4 lead nowhere unless the caller chose paths, so a test program run by
// hand, outside CTest, can never reach a real serial port.
#pragma once

#include <stdlib.h>

#include <string>

namespace pelkam::testing {

inline bool PointPortsAway() {
    for (int n = 1; n <= 4; ++n) {
        const std::string szName = "PELKAM_COM" + std::to_string(n);
        const std::string szPath = "/nonexistent/pelkam-com" + std::to_string(n);
        ::setenv(szName.c_str(), szPath.c_str(), 0);
    }
    return true;
}

// Set before any test of a program that includes this header runs.
inline const bool g_bPortsPointedAway = PointPortsAway();

}  // namespace pelkam::testing
