// The window under a Wayland compositor: pelkam on weston, nested on Xvfb with its X11 back end
// (the headless one has no seat), without DISPLAY so that Qt cannot fall back to X11, its port
// on pelkam-devsim. Keys and clicks go to weston's X11 window through xdotool. What the program
// shows is read from its own Wayland protocol log (WAYLAND_DEBUG=client): the windows it opens by
// their titles, its pop-ups (menus, tooltips) and where the pointer is on its window, since no
// Wayland client can say where it is.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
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
using testing::ChildStream;
using testing::CountOf;
using testing::FindProgram;
using testing::ProgramDir;
using testing::ReadText;

// scripts/test.sh sets it for its Wayland stage: there a missing program is a failure.
constexpr char kRequireVar[] = "PELKAM_REQUIRE_WAYLAND";
// weston's output, as large as the Xvfb screen it is a window on; the program's window fits on
// it at its designed size.
constexpr int kWidth = 1280;
constexpr int kHeight = 1024;
// Waits for what a key or a click does; long, since a busy machine may take seconds.
constexpr auto kLimit = 30s;

constexpr char kMainTitle[] = "set_title(\"ペルカム\")";  // the splash's and the main window's
constexpr char kPopup[] = ".get_popup(";
// A window getting the keyboard; the group is its surface.
constexpr char kKeyboardEnter[] = "wl_keyboard@[0-9]+\\.enter\\([0-9]+, wl_surface@([0-9]+)";
// The simulated device's report of a timer code it received ("... at 38400 bit/s: ビクター１ ...").
constexpr char kCodeReport[] = " bit/s: ";

// A rectangle on weston's output.
struct Place {
    int x = 0, y = 0, w = 0, h = 0;
};

// The integers of a WindowRect value: its width and height, and where it is.
struct SavedRect {
    int nLeft = 0, nTop = 0, nWidth = 0, nHeight = 0;
};

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = kLimit) {
    for (auto end = std::chrono::steady_clock::now() + limit;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(50ms);
    }
}

class WaylandTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string szMissing = testing::FirstMissingProgram({"Xvfb", "weston", "xdotool"});
        if (!szMissing.empty()) {
            if (std::getenv(kRequireVar) != nullptr) FAIL() << szMissing << " is not installed";
            GTEST_SKIP() << szMissing << " is not installed (scripts/deps.sh installs weston, "
                         << "xdotool and xvfb)";
        }
        ASSERT_FALSE(m_dir.Path().empty());
        m_szRuntime = m_dir.Path() + "/run";
        ASSERT_EQ(mkdir(m_szRuntime.c_str(), 0700), 0);
        m_szFiles = m_dir.Path() + "/files";
        ASSERT_EQ(mkdir(m_szFiles.c_str(), 0700), 0);
        m_szDevLog = m_dir.Path() + "/devsim.log";
        m_szDevOut = m_dir.Path() + "/devsim.out";
        m_szClientLog = m_dir.Path() + "/client.log";
        ASSERT_TRUE(m_device.Start(
            {ProgramDir() + "/pelkam-devsim", "--log", m_szDevLog, "--seconds", "300"},
            {.out = ChildStream::kFile, .szOutPath = m_szDevOut, .err = ChildStream::kInherit}));
        ASSERT_TRUE(WaitFor([this] {
            m_szSlave = DeviceOut().substr(0, DeviceOut().find('\n'));
            return DeviceOut().find('\n') != std::string::npos;
        })) << "pelkam-devsim told no pseudo-terminal";
        ASSERT_TRUE(m_screen.Start(kWidth, kHeight)) << "no free display for Xvfb";
        StartWeston();
    }

    void TearDown() override {
        m_app.Kill();  // still running: the test has failed
        m_weston.Stop(5s);
        m_screen.Stop();
        m_device.Stop(5s);
    }

    void StartWeston() {
        // Without the panel the whole output is the windows'; without weston's own on-screen
        // keyboard, whose text input would take the keys, they reach the program as typed.
        const std::string szConfig = m_dir.Path() + "/weston.ini";
        std::ofstream(szConfig) << "[core]\nidle-time=0\n[shell]\npanel-position=none\n"
                                   "locking=false\n[input-method]\npath=\n";
        m_szSocket = "pelkam-test-" + std::to_string(getpid());
        ASSERT_TRUE(m_weston.Start(
            {FindProgram("weston"), "--config=" + szConfig, "--backend=x11-backend.so",
             "--use-pixman", "--socket=" + m_szSocket, "--width=" + std::to_string(kWidth),
             "--height=" + std::to_string(kHeight)},
            {.env = {{"DISPLAY", m_screen.Display()}, {"XDG_RUNTIME_DIR", m_szRuntime}},
             .out = ChildStream::kFile,
             .szOutPath = m_dir.Path() + "/weston.log",
             .err = ChildStream::kOut}));
        ASSERT_TRUE(WaitFor([this] {
            return std::filesystem::exists(m_szRuntime + "/" + m_szSocket) &&
                   !X({"xdotool", "search", "--class", "^weston"}).szOut.empty();
        })) << "weston did not start on "
            << m_screen.Display() << ":\n"
            << ReadText(m_dir.Path() + "/weston.log");
        // The X server gives the keys to the window under the pointer, there being no window
        // manager: weston's, which fills the screen.
        AlignPointer();
    }

    testing::ChildResult X(std::vector<std::string> argv) { return m_screen.Run(std::move(argv)); }
    void Keys(const std::vector<std::string>& keys) {
        std::vector<std::string> argv = {"xdotool", "key", "--delay", "80"};
        argv.insert(argv.end(), keys.begin(), keys.end());
        X(argv);
    }
    void Pointer(int x, int y) {
        X({"xdotool", "mousemove", std::to_string(x), std::to_string(y)});
    }
    // weston's X11 back end moves its pointer by the X pointer's steps, and holds it at the
    // edges of its output, so the two part when the X pointer starts or ends up elsewhere than
    // weston thinks: one step to the far corner and one back to the near one hold both at the
    // near corner, whatever they were.
    void AlignPointer() {
        Pointer(kWidth - 1, kHeight - 1);
        Pointer(0, 0);
    }

    std::string DeviceOut() const { return ReadText(m_szDevOut); }
    std::size_t Probes() const { return CountOf(ReadText(m_szDevLog), "rx 0x30"); }
    std::string ClientLog() const { return ReadText(m_szClientLog); }
    // How often the log has szPart after its first nFrom bytes.
    std::size_t CountInLogFrom(std::size_t nFrom, const std::string& szPart) const {
        const std::string sz = ClientLog();
        return nFrom < sz.size() ? CountOf(sz.substr(nFrom), szPart) : 0;
    }
    // Waits until the log has szPart after its first nFrom bytes.
    bool WaitForInLog(std::size_t nFrom, const std::string& szPart) const {
        return WaitFor([&] { return CountInLogFrom(nFrom, szPart) > 0; });
    }
    // Waits until the simulated device has reported n timer codes it decoded as szEntry (a
    // pattern), and the program has ended the last transfer with 0x01, by when "送信" takes
    // Enter again.
    bool WaitForCodes(const std::string& szEntry, std::size_t n) const {
        const std::regex entry(szEntry);
        return WaitFor([&] {
            const std::string sz = DeviceOut();
            const std::string szLog = ReadText(m_szDevLog);
            const std::size_t nLast = szLog.rfind("# timer code");
            return static_cast<std::size_t>(
                       std::distance(std::sregex_iterator(sz.begin(), sz.end(), entry),
                                     std::sregex_iterator())) >= n &&
                   nLast != std::string::npos &&
                   szLog.find("rx 0x01 9600", nLast) != std::string::npos;
        });
    }

    void WriteListFile(int nRows) {
        std::ofstream out(m_szFiles + "/Pelkam.Dat", std::ios::binary);
        out << "[Pelkam List]\r\n";
        // 金 7:05 to 7:30 on channel 9, in cp932.
        for (int i = 0; i < nRows; ++i)
            out << "Timer" << i << "=\x8b\xe0,7:05,7:30,9,\x95\x57\x8f\x80,\xcb\xde\xb8\xc0\xb0"
                << "1[A],\r\n";
    }

    // Starts pelkam on the files and waits until its main window, after the splash's probe, has
    // the keyboard.
    void StartProgram(std::map<std::string, std::string> env = {}) {
        const std::size_t nProbes = Probes();
        env.insert({{"QT_QPA_PLATFORM", "wayland"},
                    {"WAYLAND_DISPLAY", m_szSocket},
                    {"WAYLAND_DEBUG", "client"},
                    {"XDG_RUNTIME_DIR", m_szRuntime},
                    {"PELKAM_COM1", m_szSlave}});
        ASSERT_TRUE(m_app.Start({ProgramDir() + "/pelkam", "--dir", m_szFiles},
                                {.env = env,
                                 .unset = {"DISPLAY"},
                                 .out = ChildStream::kInherit,
                                 .err = ChildStream::kFile,
                                 .szErrPath = m_szClientLog}));
        ASSERT_TRUE(WaitFor([&] { return Probes() > nProbes; })) << "the device saw no probe\n"
                                                                 << ClientLog().substr(0, 4000);
        // The splash's window, then the main window's, which gets the keyboard.
        ASSERT_TRUE(WaitFor([this] {
            const std::string sz = ClientLog();
            const std::size_t nSplash = sz.find(kMainTitle);
            const std::size_t nMain =
                nSplash == std::string::npos ? nSplash : sz.find(kMainTitle, nSplash + 1);
            std::smatch m;
            const std::string szMain = nMain == std::string::npos ? "" : sz.substr(nMain);
            if (!std::regex_search(szMain, m, std::regex(kKeyboardEnter))) return false;
            m_szMainSurface = m[1];
            return true;
        })) << "no main window";
    }

    // Waits until a window gets the keyboard after the log's first nFrom bytes: the main window,
    // or (bMain false) another; keys sent before would go to the window that had it.
    bool WaitForKeyboard(std::size_t nFrom, bool bMain) const {
        const std::regex enter(kKeyboardEnter);
        return WaitFor([&] {
            const std::string sz = ClientLog();
            const std::string szAfter = nFrom < sz.size() ? sz.substr(nFrom) : "";
            std::string szLast;
            for (auto it = std::sregex_iterator(szAfter.begin(), szAfter.end(), enter);
                 it != std::sregex_iterator(); ++it)
                szLast = (*it)[1];
            return !szLast.empty() && (szLast == m_szMainSurface) == bMain;
        });
    }

    // Ends the program and gives its exit status.
    int WaitForEnd() {
        const testing::ChildExit end = m_app.Wait(kLimit);
        EXPECT_TRUE(end.bEnded) << "pelkam did not end";
        if (!end.bEnded) m_app.Kill();
        return end.nExit;
    }

    // Where the main window is, weston having put it where it likes: the pointer is moved to
    // and fro between two points a pixel apart in the middle of the output, which any window of
    // the program's size covers, until the window is told both places on its surface (the
    // nearer one is the point's). The size is the one the program last gave the main window's
    // surface.
    Place Locate() {
        const int x = kWidth / 2, y = kHeight / 2;
        AlignPointer();
        const std::size_t nFrom = ClientLog().size();
        const std::regex at(
            "wl_pointer@[0-9]+\\.(?:enter\\([0-9]+, wl_surface@[0-9]+|"
            "motion\\([0-9]+), ([-0-9.]+), ([-0-9.]+)\\)");
        std::optional<std::pair<int, int>> near, far;  // the places of (x, y) and (x+1, y+1)
        EXPECT_TRUE(WaitFor([&] {
            Pointer(x, y);
            Pointer(x + 1, y + 1);
            std::this_thread::sleep_for(100ms);
            const std::string sz = ClientLog().substr(nFrom);
            std::vector<std::pair<int, int>> places;
            for (auto it = std::sregex_iterator(sz.begin(), sz.end(), at);
                 it != std::sregex_iterator(); ++it)
                places.emplace_back(static_cast<int>(std::stod((*it)[1])),
                                    static_cast<int>(std::stod((*it)[2])));
            for (const auto& p : places) {
                for (const auto& q : places) {
                    if (q.first == p.first + 1 && q.second == p.second + 1) near = p, far = q;
                }
            }
            return near.has_value();
        })) << "the pointer was not told its place on the window";
        if (!near) return {};
        Place place{.x = x - near->first, .y = y - near->second};
        // The main window's surface is the one after the splash's, both titled alike.
        const std::string sz = ClientLog();
        const std::size_t nMain = sz.find(kMainTitle, sz.find(kMainTitle) + 1);
        const std::regex geometry("set_window_geometry\\(0, 0, ([0-9]+), ([0-9]+)\\)");
        const std::string szMain =
            nMain == std::string::npos ? "" : sz.substr(nMain, nFrom - nMain);
        for (auto it = std::sregex_iterator(szMain.begin(), szMain.end(), geometry);
             it != std::sregex_iterator(); ++it) {
            place.w = std::stoi((*it)[1]);
            place.h = std::stoi((*it)[2]);
        }
        EXPECT_GT(place.w, 0) << "no size of the window's surface";
        return place;
    }

    void Click(int x, int y) {
        Pointer(x, y);
        std::this_thread::sleep_for(200ms);
        X({"xdotool", "click", "1"});
    }

    std::optional<SavedRect> Saved() const {
        CProfile ini;
        if (!ini.Load(m_szFiles, "Pelkam.ini").bOk) return std::nullopt;
        const std::optional<WindowRect> rc = ParseWindowRect(ini.GetString("Pelkam", "WindowRect"));
        if (!rc) return std::nullopt;
        return SavedRect{rc->nLeft, rc->nTop, rc->nRight - rc->nLeft, rc->nBottom - rc->nTop};
    }

    testing::CTempDir m_dir{"pelkam-wayland"};
    std::string m_szRuntime, m_szFiles, m_szDevLog, m_szDevOut, m_szClientLog, m_szSlave;
    std::string m_szSocket, m_szMainSurface;
    testing::CVirtualScreen m_screen;
    testing::CChildProcess m_device, m_weston, m_app;
};

// Ended by Esc, by the close box of the window's title bar (Qt draws it on Wayland) and by
// SIGTERM: each start probes, ends with status 0, and keeps the size of the first; the place,
// which a Wayland window cannot know, stays as the first start wrote it.
TEST_F(WaylandTest, ThreeStartsKeepOneSizeProbeAndEndWithStatusZero) {
    std::optional<SavedRect> first;
    for (int nStart = 1; nStart <= 3; ++nStart) {
        StartProgram();
        ASSERT_FALSE(HasFatalFailure()) << "start " << nStart;
        const Place place = Locate();
        if (nStart == 1) {
            Keys({"Escape"});
        } else if (nStart == 2) {
            // The close box: the rightmost button of the title bar Qt draws, 30 pixels high.
            Click(place.x + place.w - 17, place.y + 15);
        } else {
            m_app.Signal(SIGTERM);
        }
        EXPECT_EQ(WaitForEnd(), 0) << "start " << nStart;
        const std::optional<SavedRect> saved = Saved();
        ASSERT_TRUE(saved.has_value()) << "start " << nStart;
        if (nStart == 1) first = saved;
        EXPECT_EQ(saved->nWidth, first->nWidth) << "start " << nStart;
        EXPECT_EQ(saved->nHeight, first->nHeight) << "start " << nStart;
        EXPECT_EQ(saved->nLeft, first->nLeft) << "start " << nStart;
        EXPECT_EQ(saved->nTop, first->nTop) << "start " << nStart;
        // The window holds the size it saves, its frame included.
        EXPECT_EQ(saved->nWidth, place.w) << "start " << nStart;
        EXPECT_EQ(saved->nHeight, place.h) << "start " << nStart;
    }
}

// One start taken through by the keyboard and the mouse: an entry typed and sent, the tabs
// switched with Ctrl+Tab and Ctrl+Shift+Tab, the context menu with the device information and
// its port settings, the plan, a row's tooltip, Return on a row, Esc.
TEST_F(WaylandTest, TheWindowsFlowsWorkOnWeston) {
    WriteListFile(30);
    StartProgram();
    ASSERT_FALSE(HasFatalFailure());
    const Place place = Locate();
    // Off the window, where no row's tooltip pops up and takes the keys.
    Pointer(kWidth - 1, kHeight - 1);

    // Typed into the editor from the start hour on (the edits move on by themselves), then
    // Tab to "月" through the comment, "３倍" and "ＢＳ"; Enter on a day button sends.
    X({"xdotool", "type", "--delay", "80", "210022544"});
    Keys({"Tab", "Tab", "Tab", "Tab", "Tab", "space", "Return"});
    const std::string szFirst = "ビクター１ 月 21:00-22:54 CH4 標準 Ａ";
    EXPECT_TRUE(WaitForCodes(szFirst, 1)) << DeviceOut();
    // The second tab's codes carry the day of the month of the next Monday.
    Keys({"ctrl+Tab", "Return"});
    EXPECT_TRUE(WaitForCodes("ビクター2 day [0-9]+ 21:00-22:54 CH4 標準 Ａ", 1)) << DeviceOut();
    Keys({"ctrl+shift+Tab", "Return"});
    EXPECT_TRUE(WaitForCodes(szFirst, 2)) << DeviceOut();

    // The context menu's first item: the device information, which probes again, and its port
    // settings; Esc closes each.
    std::size_t nFrom = ClientLog().size();
    const std::size_t nProbes = Probes();
    Keys({"Menu"});
    EXPECT_TRUE(WaitForInLog(nFrom, kPopup)) << "no context menu";
    Keys({"Down", "Return"});
    EXPECT_TRUE(WaitForInLog(nFrom, kMainTitle)) << "no device information window";
    EXPECT_TRUE(WaitForKeyboard(nFrom, false)) << "the device information has no keyboard";
    EXPECT_TRUE(WaitFor([&] { return Probes() > nProbes; })) << "no probe from the window";
    nFrom = ClientLog().size();
    Keys({"Tab", "space"});
    EXPECT_TRUE(WaitForInLog(nFrom, "set_title(\"設定\")")) << "no port settings";
    EXPECT_TRUE(WaitForKeyboard(nFrom, false)) << "the port settings have no keyboard";
    nFrom = ClientLog().size();
    Keys({"Escape"});
    EXPECT_TRUE(WaitForKeyboard(nFrom, false)) << "the device information has no keyboard";
    nFrom = ClientLog().size();
    Keys({"Escape"});
    EXPECT_TRUE(WaitForKeyboard(nFrom, true)) << "the main window has no keyboard";

    // Shift+F10 and the second item: the plan, a window of its own beside the main one.
    nFrom = ClientLog().size();
    Keys({"shift+F10"});
    EXPECT_TRUE(WaitForInLog(nFrom, kPopup)) << "no context menu";
    Keys({"Down", "Down", "Return"});
    EXPECT_TRUE(WaitForInLog(nFrom, "set_title(\"予約の予定\")")) << "no plan window";
    EXPECT_TRUE(WaitForKeyboard(nFrom, false)) << "the plan has no keyboard";
    nFrom = ClientLog().size();
    Keys({"Escape"});
    EXPECT_TRUE(WaitForKeyboard(nFrom, true)) << "the main window has no keyboard";

    // The list fills the lower half of the window: the mouse resting there is on a row, whose
    // tooltip pops up.
    const int x = place.x + place.w / 2;
    const int y = place.y + place.h * 3 / 4;
    nFrom = ClientLog().size();
    Pointer(x, y - 5);
    std::this_thread::sleep_for(200ms);
    Pointer(x, y);
    EXPECT_TRUE(WaitForInLog(nFrom, kPopup)) << "no tooltip";

    // Return on the row loads it and sends nothing; Tab goes on to "送信", where Return sends
    // the row as the editor holds it now.
    Click(x, y);
    const std::size_t nCodes = CountOf(DeviceOut(), kCodeReport);
    Keys({"Return"});
    std::this_thread::sleep_for(3s);  // a send would have reached the device by now
    EXPECT_EQ(CountOf(DeviceOut(), kCodeReport), nCodes) << DeviceOut();
    Keys({"Tab", "Return"});
    EXPECT_TRUE(WaitForCodes("ビクター１ 金 7:05-7:30 CH9 標準 Ａ", 1)) << DeviceOut();

    Keys({"Escape"});
    EXPECT_EQ(WaitForEnd(), 0);
}

// A Japanese input method on Wayland: fcitx5 with its Qt 6 front end and Anthy, on a D-Bus
// session of the test's own. The comment is typed as "nihon", converted with Space and taken
// with Return; the entry inserted into the list keeps it through the list file.
TEST_F(WaylandTest, ACommentTypedThroughFcitx5ReachesTheList) {
    const bool bFrontEnd = [] {
        std::error_code ec;
        for (const auto& lib : std::filesystem::directory_iterator("/usr/lib", ec)) {
            if (std::filesystem::exists(lib.path() / "qt6/plugins/platforminputcontexts/"
                                                     "libfcitx5platforminputcontextplugin.so"))
                return true;
        }
        return false;
    }();
    const std::string szMissing = !bFrontEnd ? "fcitx5-frontend-qt6"
                                  : !std::filesystem::exists("/usr/share/fcitx5/addon/anthy.conf")
                                      ? "fcitx5-anthy"
                                      : testing::FirstMissingProgram({"fcitx5", "dbus-daemon"});
    if (!szMissing.empty()) {
        if (std::getenv(kRequireVar) != nullptr) FAIL() << szMissing << " is not installed";
        GTEST_SKIP() << szMissing << " is not installed (scripts/deps.sh installs fcitx5, "
                     << "fcitx5-frontend-qt6, fcitx5-anthy and dbus-daemon)";
    }
    testing::CChildProcess bus, im;
    ASSERT_TRUE(bus.Start(
        {FindProgram("dbus-daemon"), "--session", "--nofork", "--nopidfile", "--print-address=1"},
        {.err = ChildStream::kInherit}));
    std::string szBus;
    ASSERT_TRUE(bus.ReadLine(&szBus, kLimit)) << "no D-Bus session";
    // Anthy the input method of the only group, so that Ctrl+Space turns it on.
    const std::string szHome = m_dir.Path() + "/home";
    std::filesystem::create_directories(szHome + "/.config/fcitx5");
    std::ofstream(szHome + "/.config/fcitx5/profile")
        << "[Groups/0]\nName=Default\nDefault Layout=us\nDefaultIM=anthy\n\n"
        << "[Groups/0/Items/0]\nName=keyboard-us\nLayout=\n\n"
        << "[Groups/0/Items/1]\nName=anthy\nLayout=\n\n[GroupOrder]\n0=Default\n";
    const std::string szImLog = m_dir.Path() + "/fcitx5.log";
    // Only its D-Bus front end: the program's Qt plugin hands it the keys.
    ASSERT_TRUE(im.Start({FindProgram("fcitx5"), "--disable=wayland,xim,x11"},
                         {.env = {{"HOME", szHome},
                                  {"XDG_CONFIG_HOME", szHome + "/.config"},
                                  {"XDG_DATA_HOME", szHome + "/.local/share"},
                                  {"XDG_RUNTIME_DIR", m_szRuntime},
                                  {"DBUS_SESSION_BUS_ADDRESS", szBus}},
                          .unset = {"DISPLAY", "WAYLAND_DISPLAY"},
                          .out = ChildStream::kFile,
                          .szOutPath = szImLog,
                          .err = ChildStream::kOut}));
    ASSERT_TRUE(WaitFor([&] { return CountOf(ReadText(szImLog), "Loaded addon anthy") > 0; }))
        << ReadText(szImLog);

    StartProgram({{"QT_IM_MODULE", "fcitx"}, {"DBUS_SESSION_BUS_ADDRESS", szBus}});
    ASSERT_FALSE(HasFatalFailure());
    // The times and the channel, then Tab to the comment.
    X({"xdotool", "type", "--delay", "80", "210022544"});
    Keys({"Tab", "ctrl+space"});
    X({"xdotool", "type", "--delay", "120", "nihon"});
    Keys({"space", "Return", "ctrl+space"});
    // On through "３倍", "ＢＳ" and "日" to "月", chosen with Space; then through the other day
    // buttons, "毎週", the weeks, "Ａ" and "Ｂ" to "挿入".
    Keys({"Tab", "Tab", "Tab", "Tab", "space"});
    Keys({"Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab",
          "space"});
    Keys({"Escape"});
    EXPECT_EQ(WaitForEnd(), 0);
    // The row's last cell: 日本 in cp932, the list file's encoding.
    const std::string szList = ReadText(m_szFiles + "/Pelkam.Dat");
    EXPECT_NE(szList.find(",\x93\xfa\x96\x7b\r\n"), std::string::npos) << szList;
    im.Stop(5s);
    bus.Stop(5s);
}

}  // namespace
}  // namespace pelkam
