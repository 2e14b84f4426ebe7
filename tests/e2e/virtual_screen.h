// What the end-to-end tests of the window share: programs found on the PATH, a log read as it
// grows, and a virtual X screen (Xvfb) on a display of its own.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace pelkam::testing {

// scripts/test.sh sets it: there a missing program is a failure, not a reason to skip.
inline constexpr char kRequireWindowManagerVar[] = "PELKAM_REQUIRE_WINDOW_MANAGER";

// The program's path on the PATH, empty when it is not there.
std::string FindProgram(const std::string& szName);
// The first of the names that is not on the PATH, empty when all are.
std::string FirstMissingProgram(const std::vector<std::string>& names);

std::string ReadText(const std::filesystem::path& path);
std::size_t CountOf(const std::string& sz, const std::string& szPart);

// An X server of one screen on the first free display from PELKAM_TEST_FIRST_DISPLAY (31 when
// unset: well above a desktop's own); tests that run side by side take the next free one.
class CVirtualScreen {
  public:
    // False when no display of the range was free.
    bool Start(int nWidth, int nHeight);
    void Stop();
    const std::string& Display() const { return m_szDisplay; }
    // One of the X programs (xdotool, xprop, ...), on this display.
    ChildResult Run(std::vector<std::string> argv) const;

  private:
    CChildProcess m_x;
    std::string m_szDisplay;
};

}  // namespace pelkam::testing
