// The window under a real window manager: pelkam on Xvfb with openbox, which frames every
// window, its port on pelkam-devsim. Four starts keep the window's size; on a laptop's 1366 x 768
// screen the whole frame is on the screen, from a fresh folder and from a rectangle saved partly
// off the screen; on a screen lower than the window's minimum the title bar stays on it.
#ifdef PELKAM_WITH_GUI

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/profile.h"
#include "tests/e2e/virtual_screen.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"
#include "ui/window_settings.h"

namespace pelkam {
namespace {

using namespace std::chrono_literals;
using testing::ChildResult;
using testing::ChildStream;
using testing::CountOf;
using testing::FindProgram;
using testing::ProgramDir;
using testing::ReadText;

// The integer after szLabel in a program's output, if there is one.
std::optional<int> NumberAfter(const std::string& sz, const std::string& szLabel) {
    const std::size_t n = sz.find(szLabel);
    if (n == std::string::npos) return std::nullopt;
    return std::atoi(sz.c_str() + n + szLabel.size());
}

// A window's outer rectangle, frame included, on the screen.
struct Frame {
    int nLeft = 0, nTop = 0, nWidth = 0, nHeight = 0;
    bool operator==(const Frame&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Frame& f) {
    return os << f.nWidth << "x" << f.nHeight << " at " << f.nLeft << "," << f.nTop;
}

Frame FrameOf(const WindowRect& rc) {
    return {rc.nLeft, rc.nTop, rc.nRight - rc.nLeft, rc.nBottom - rc.nTop};
}

class WindowManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string szMissing =
            testing::FirstMissingProgram({"Xvfb", "openbox", "xdotool", "xprop", "xwininfo"});
        if (!szMissing.empty()) {
            if (std::getenv(testing::kRequireWindowManagerVar) != nullptr)
                FAIL() << szMissing << " is not installed";
            GTEST_SKIP() << szMissing << " is not installed (scripts/deps.sh installs openbox, "
                         << "xdotool, x11-utils and xvfb)";
        }
        ASSERT_FALSE(m_dir.Path().empty());
        m_szRuntime = m_dir.Path() + "/run";
        ASSERT_EQ(mkdir(m_szRuntime.c_str(), 0700), 0);
        m_szFiles = m_dir.Path() + "/files";
        ASSERT_EQ(mkdir(m_szFiles.c_str(), 0700), 0);
        m_szLog = m_dir.Path() + "/devsim.log";
        ASSERT_TRUE(
            m_device.Start({ProgramDir() + "/pelkam-devsim", "--log", m_szLog, "--seconds", "300"},
                           {.err = ChildStream::kInherit}));
        ASSERT_TRUE(m_device.ReadLine(&m_szSlave, 10s));
    }

    void TearDown() override {
        m_app.Kill();  // still running: the test has failed
        m_wm.Stop(5s);
        m_screen.Stop();
        m_device.Stop(5s);
    }

    // An X server of that size on a free display, and openbox on it.
    void StartScreen(int nWidth, int nHeight) {
        ASSERT_TRUE(m_screen.Start(nWidth, nHeight)) << "no free display for Xvfb";
        m_szDisplay = m_screen.Display();
        // Its own configuration folders, so that a user's openbox settings play no part.
        ASSERT_TRUE(m_wm.Start({FindProgram("openbox"), "--sm-disable"},
                               {.env = {{"DISPLAY", m_szDisplay},
                                        {"XDG_CONFIG_HOME", m_dir.Path() + "/config"},
                                        {"XDG_CACHE_HOME", m_dir.Path() + "/cache"}},
                                .out = ChildStream::kFile,
                                .szOutPath = "/dev/null",
                                .err = ChildStream::kFile,
                                .szErrPath = "/dev/null"}));
        for (auto end = std::chrono::steady_clock::now() + 10s;
             std::chrono::steady_clock::now() < end;) {
            if (X({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).szOut.find("window id") !=
                std::string::npos)
                return;
            std::this_thread::sleep_for(50ms);
        }
        FAIL() << "openbox did not start on " << m_szDisplay;
    }

    // One of the X programs, on the test's display.
    ChildResult X(std::vector<std::string> argv) { return m_screen.Run(std::move(argv)); }

    void WriteSettings(const std::string& szText) {
        std::ofstream(m_szFiles + "/Pelkam.ini", std::ios::binary) << szText;
    }

    // WindowRect as the last run left it.
    std::optional<Frame> SavedFrame() {
        CProfile ini;
        if (!ini.Load(m_szFiles, "Pelkam.ini").bOk) return std::nullopt;
        const std::optional<WindowRect> rc = ParseWindowRect(ini.GetString("Pelkam", "WindowRect"));
        if (!rc) return std::nullopt;
        return FrameOf(*rc);
    }

    // Starts pelkam on the files, waits for its main window to settle in its frame and ends it
    // as a user does: Esc, or SIGTERM from the session; gives the frame it had.
    Frame RunOnce(bool bSigterm) {
        const std::size_t nProbes = CountOf(ReadText(m_szLog), "rx 0x30");
        EXPECT_TRUE(m_app.Start({ProgramDir() + "/pelkam", "--dir", m_szFiles},
                                {.env = {{"DISPLAY", m_szDisplay},
                                         {"QT_QPA_PLATFORM", "xcb"},
                                         {"XDG_RUNTIME_DIR", m_szRuntime},
                                         {"PELKAM_COM1", m_szSlave}},
                                 .unset = {"WAYLAND_DISPLAY"},
                                 .out = ChildStream::kInherit,
                                 .err = ChildStream::kInherit}));
        // The splash closes itself once the device has told its ROM version.
        for (auto end = std::chrono::steady_clock::now() + 20s;
             std::chrono::steady_clock::now() < end &&
             CountOf(ReadText(m_szLog), "rx 0x30") == nProbes;) {
            std::this_thread::sleep_for(50ms);
        }
        const std::string szWindow = FindMainWindow();
        EXPECT_FALSE(szWindow.empty()) << "no main window of pelkam on " << m_szDisplay;
        Frame frame;
        if (!szWindow.empty()) frame = SettledFrame(szWindow);
        if (bSigterm || szWindow.empty()) {
            m_app.Signal(SIGTERM);
        } else {
            X({"xdotool", "windowactivate", "--sync", szWindow, "key", "Escape"});
        }
        const testing::ChildExit end = m_app.Wait(30s);
        EXPECT_TRUE(end.bEnded) << "pelkam did not end";
        EXPECT_EQ(end.nExit, 0);
        if (!end.bEnded) m_app.Kill();
        return frame;
    }

    // Starts pelkam on a port without a device, so that its splash stays up, and ends it with
    // SIGTERM while the splash is still there, before the main window has been in its frame.
    void RunEndedAtTheSplash() {
        EXPECT_TRUE(m_app.Start({ProgramDir() + "/pelkam", "--dir", m_szFiles},
                                {.env = {{"DISPLAY", m_szDisplay},
                                         {"QT_QPA_PLATFORM", "xcb"},
                                         {"XDG_RUNTIME_DIR", m_szRuntime},
                                         {"PELKAM_COM1", "/nonexistent/pelkam-wm-port"}},
                                 .unset = {"WAYLAND_DISPLAY"},
                                 .out = ChildStream::kInherit,
                                 .err = ChildStream::kInherit}));
        bool bSplash = false;
        for (auto end = std::chrono::steady_clock::now() + 20s;
             !bSplash && std::chrono::steady_clock::now() < end;) {
            bSplash = !X({"xdotool", "search", "--onlyvisible", "--pid",
                          std::to_string(m_app.Pid()), "--name", "^ペルカム$"})
                           .szOut.empty();
            std::this_thread::sleep_for(50ms);
        }
        EXPECT_TRUE(bSplash) << "no splash of pelkam on " << m_szDisplay;
        std::this_thread::sleep_for(300ms);  // framed by now
        m_app.Signal(SIGTERM);
        const testing::ChildExit end = m_app.Wait(30s);
        EXPECT_TRUE(end.bEnded) << "pelkam did not end";
        EXPECT_EQ(end.nExit, 0);
        if (!end.bEnded) m_app.Kill();
    }

    // The program's window that can be resized: the splash and the message boxes cannot.
    std::string FindMainWindow() {
        for (auto end = std::chrono::steady_clock::now() + 20s;
             std::chrono::steady_clock::now() < end;) {
            const ChildResult found = X({"xdotool", "search", "--all", "--onlyvisible", "--pid",
                                         std::to_string(m_app.Pid()), "--name", "^ペルカム$"});
            std::stringstream ids(found.szOut);
            for (std::string szId; ids >> szId;) {
                const std::string szHints = X({"xprop", "-id", szId, "WM_NORMAL_HINTS"}).szOut;
                if (szHints.find("minimum size") != std::string::npos &&
                    szHints.find("maximum size") == std::string::npos)
                    return szId;
            }
            std::this_thread::sleep_for(50ms);
        }
        return {};
    }

    // The window's frame once the window manager has told it and nothing has moved for a while.
    Frame SettledFrame(const std::string& szWindow) {
        std::optional<Frame> last;
        int nSame = 0;
        for (auto end = std::chrono::steady_clock::now() + 10s;
             std::chrono::steady_clock::now() < end && nSame < 5;) {
            std::this_thread::sleep_for(100ms);
            const std::optional<Frame> now = ReadFrame(szWindow);
            nSame = now && now == last ? nSame + 1 : 0;
            last = now;
        }
        EXPECT_EQ(nSame, 5) << "the window did not settle in its frame";
        return last.value_or(Frame{});
    }

    std::optional<Frame> ReadFrame(const std::string& szWindow) {
        const std::string szInfo = X({"xwininfo", "-id", szWindow}).szOut;
        const std::string szExtents = X({"xprop", "-id", szWindow, "_NET_FRAME_EXTENTS"}).szOut;
        const std::size_t nEq = szExtents.find(" = ");
        const auto x = NumberAfter(szInfo, "Absolute upper-left X:");
        const auto y = NumberAfter(szInfo, "Absolute upper-left Y:");
        const auto w = NumberAfter(szInfo, "Width:");
        const auto h = NumberAfter(szInfo, "Height:");
        if (!x || !y || !w || !h || nEq == std::string::npos) return std::nullopt;
        int nLeft = 0, nRight = 0, nTop = 0, nBottom = 0;
        if (std::sscanf(szExtents.c_str() + nEq, " = %d, %d, %d, %d", &nLeft, &nRight, &nTop,
                        &nBottom) != 4)
            return std::nullopt;
        return Frame{*x - nLeft, *y - nTop, *w + nLeft + nRight, *h + nTop + nBottom};
    }

    // The whole frame lies on a screen of that size.
    static void ExpectOnScreen(const Frame& f, int nWidth, int nHeight, int nStart) {
        EXPECT_GE(f.nLeft, 0) << f << ", start " << nStart;
        EXPECT_GE(f.nTop, 0) << f << ", start " << nStart;
        EXPECT_LE(f.nLeft + f.nWidth, nWidth) << f << ", start " << nStart;
        EXPECT_LE(f.nTop + f.nHeight, nHeight) << f << ", start " << nStart;
    }

    // Starts from what the folder holds, each ended by Esc and SIGTERM in turn: each one's frame
    // is the first one's and is what it saved.
    Frame ExpectStartsAlike(int nStarts, int nWidth, int nHeight, bool bOnScreen) {
        Frame first;
        for (int i = 1; i <= nStarts; ++i) {
            const Frame frame = RunOnce(i % 2 == 0);
            if (i == 1) first = frame;
            EXPECT_EQ(frame, first) << "start " << i;
            EXPECT_EQ(SavedFrame(), frame) << "start " << i;
            if (bOnScreen) ExpectOnScreen(frame, nWidth, nHeight, i);
        }
        return first;
    }

    testing::CTempDir m_dir{"pelkam-wm"};
    std::string m_szRuntime, m_szFiles, m_szLog, m_szSlave, m_szDisplay;
    testing::CVirtualScreen m_screen;
    testing::CChildProcess m_device, m_wm, m_app;
};

TEST_F(WindowManagerTest, FourStartsKeepTheSize) {
    StartScreen(1920, 1080);
    ASSERT_FALSE(HasFatalFailure());
    ExpectStartsAlike(4, 1920, 1080, true);
}

// A start that the session ends while the splash is still up (here: no device, so the splash
// waits for the user) leaves the window's rectangle as the file had it: the window never had a
// place of its own.
TEST_F(WindowManagerTest, StartsEndedAtTheSplashLeaveTheRectangleAsItWas) {
    StartScreen(1920, 1080);
    ASSERT_FALSE(HasFatalFailure());
    WriteSettings("[Pelkam]\r\nWindowRect=100,200,935,822\r\n");
    for (int i = 1; i <= 3; ++i) {
        RunEndedAtTheSplash();
        EXPECT_EQ(SavedFrame(), (Frame{200, 100, 622, 835})) << "start " << i;
    }
}

TEST_F(WindowManagerTest, OnALaptopScreenTheWholeFrameIsOnIt) {
    StartScreen(1366, 768);
    ASSERT_FALSE(HasFatalFailure());
    const Frame fresh = ExpectStartsAlike(2, 1366, 768, true);
    EXPECT_EQ(fresh.nHeight, 768);  // the window's designed height is more
    // 800 x 900 from 300 px left of the screen and 200 above it.
    WriteSettings("[Pelkam]\r\nWindowRect=-200,-300,700,500\r\n");
    const Frame fitted = ExpectStartsAlike(2, 1366, 768, true);
    EXPECT_EQ(fitted, (Frame{0, 0, 800, 768}));
}

TEST_F(WindowManagerTest, OnAScreenLowerThanTheMinimumTheTitleBarIsOnIt) {
    StartScreen(1024, 480);
    ASSERT_FALSE(HasFatalFailure());
    const Frame frame = ExpectStartsAlike(2, 1024, 480, false);
    EXPECT_EQ(frame.nTop, 0);
    EXPECT_GT(frame.nHeight, 480);
    EXPECT_GE(frame.nLeft, 0);
    EXPECT_LE(frame.nLeft + frame.nWidth, 1024);
}

}  // namespace
}  // namespace pelkam

#endif  // PELKAM_WITH_GUI
