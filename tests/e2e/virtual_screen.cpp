// What the end-to-end tests of the window share: the PATH, logs, a virtual X screen.
#include "tests/e2e/virtual_screen.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace pelkam::testing {

namespace {

using namespace std::chrono_literals;

// Finds programs on the PATH, reads and searches logs, and runs an X server for a test. Start
// tries the displays in turn and keeps the name of the one whose server answered; Run hands that
// name to each program as DISPLAY, so it needs a Start that returned true.
constexpr int kDefaultFirstDisplay = 31;
constexpr int kDisplays = 9;

int FirstDisplay() {
    const char* sz = std::getenv("PELKAM_TEST_FIRST_DISPLAY");
    // atoi gives 0 for text that is no number, so that falls back to the default just as an unset
    // variable does.
    const int n = sz != nullptr ? std::atoi(sz) : 0;
    return n > 0 ? n : kDefaultFirstDisplay;
}

}  // namespace

std::string FindProgram(const std::string& szName) {
    const char* szPath = std::getenv("PATH");
    std::stringstream path(szPath ? szPath : "/usr/bin:/bin");
    for (std::string szDir; std::getline(path, szDir, ':');) {
        const std::string sz = szDir + "/" + szName;
        // An empty PATH entry is passed over, not read as the current directory.
        if (!szDir.empty() && access(sz.c_str(), X_OK) == 0) return sz;
    }
    return {};
}

std::string FirstMissingProgram(const std::vector<std::string>& names) {
    for (const std::string& szName : names) {
        if (FindProgram(szName).empty()) return szName;
    }
    return {};
}

std::string ReadText(const std::filesystem::path& path) {
    // A file that cannot be opened reads as empty text, so a caller can poll a log before it
    // exists.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::size_t CountOf(const std::string& sz, const std::string& szPart) {
    std::size_t n = 0;
    // Steps on by one character, so overlapping hits count: "aa" is in "aaa" twice.
    for (std::size_t i = sz.find(szPart); i != std::string::npos; i = sz.find(szPart, i + 1)) ++n;
    return n;
}

bool CVirtualScreen::Start(int nWidth, int nHeight) {
    const std::string szScreen = std::to_string(nWidth) + "x" + std::to_string(nHeight) + "x24";
    const std::string szXvfb = FindProgram("Xvfb");
    const int nFirst = FirstDisplay();
    for (int n = nFirst; n < nFirst + kDisplays && m_szDisplay.empty(); ++n) {
        const std::string szDisplay = ":" + std::to_string(n);
        // A lock file marks the display as taken, which spares starting a server there.
        if (std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
        // Once up, the server writes its display number; one that found the display taken ends
        // without a word.
        if (!m_x.Start({szXvfb, szDisplay, "-displayfd", "1", "-screen", "0", szScreen, "-nolisten",
                        "tcp"},
                       {.err = ChildStream::kFile, .szErrPath = "/dev/null"}))
            return false;
        std::string szUp;
        if (m_x.ReadLine(&szUp, 10s) && szUp == std::to_string(n)) m_szDisplay = szDisplay;
        // Ends the server that gave no matching answer, before m_x is started again for the next
        // display.
        if (m_szDisplay.empty()) m_x.Stop(5s);
    }
    return !m_szDisplay.empty();
}

void CVirtualScreen::Stop() { m_x.Stop(5s); }

ChildResult CVirtualScreen::Run(std::vector<std::string> argv) const {
    // argv must hold at least the program's bare name, which its full path replaces here.
    argv[0] = FindProgram(argv[0]);
    return RunChild(argv, {.env = {{"DISPLAY", m_szDisplay}}}, 10s);
}

}  // namespace pelkam::testing
