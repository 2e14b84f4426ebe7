// The window's rectangle and column widths in the settings file, beside the port and timing
// values: the whole file as the window reads and writes it.
#include "ui/window_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>

#include "device/settings.h"
#include "tests/support/temp_dir.h"

namespace pelkam {
namespace {

class WindowSettingsTest : public testing::CTempDirTest {
  protected:
    // The file as the window loads and saves it: the core's values and its own.
    FileResult Load(Settings* pSettings, WindowSettings* pWindow) {
        // The callback gets the profile of the same load, so one call fills both structs.
        return LoadSettings(m_dir.string(), pSettings,
                            [pWindow](const CProfile& p) { ReadWindowSettings(p, pWindow); });
    }
    FileResult Save(const Settings& settings, const WindowSettings& window) {
        return SaveSettings(m_dir.string(), settings,
                            [&window](CProfile& p) { WriteWindowSettings(window, p); });
    }
};

TEST_F(WindowSettingsTest, MissingFileGivesNoRectangleAndTheMeasuredWidths) {
    Settings s;
    WindowSettings w;
    ASSERT_TRUE(Load(&s, &w).bOk);
    EXPECT_FALSE(w.windowRect);
    // A column without a stored width takes the measured one at its index; with no file, that is
    // all seven.
    EXPECT_EQ(GetColumnWidths(w, {1, 2, 3, 4, 5, 6, 7}), (std::array<int, 7>{1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(WindowSettingsTest, ExitWritesAllThirteenKeysAndTheNextStartReadsThem) {
    // The file starts with an upper-case name, a comment, a foreign section and bare \n line ends.
    // The save must keep the name, the comment and the port line, add its own sections after them,
    // and turn the line ends into \r\n.
    WriteFile("PELKAM.INI", "; mine\n[Ports]\nCOM2 = /tmp/pelkam-pty\n");
    Settings s;
    WindowSettings w;
    ASSERT_TRUE(Load(&s, &w).bOk);
    EXPECT_EQ(s.ports, (std::map<int, std::string>{{2, "/tmp/pelkam-pty"}}));
    // Only the port and speed are changed here. The waits of 50, 75 and 15 in the expected text
    // are the values the load left for keys the file lacks.
    s.nCommPort = 2;
    s.nCommSpeed = 0;
    w.windowRect = WindowRect{10, 20, 400, 500};
    w.columnWidths = {80, 40, 40, 40, 32, 56, 200};
    ASSERT_TRUE(Save(s, w).bOk);
    EXPECT_EQ(ReadFile("PELKAM.INI"),
              "; mine\r\n[Ports]\r\nCOM2 = /tmp/pelkam-pty\r\n\r\n"
              "[Pelkam]\r\nWindowRect=10,20,400,500\r\nCommPort=2\r\nCommSpeed=0\r\n"
              "CommandWait=50\r\nDataWait=75\r\nTimerSendWait=15\r\n\r\n"
              "[Timer List]\r\nWeek Width=80\r\nStart Width=40\r\nEnd Width=40\r\n"
              "Ch Width=40\r\nMode Width=32\r\nMaker Width=56\r\nComment Width=200\r\n");
    Settings again;
    WindowSettings windowAgain;
    ASSERT_TRUE(Load(&again, &windowAgain).bOk);
    EXPECT_EQ(again.nCommPort, 2);
    EXPECT_EQ(again.nCommSpeed, 0);
    EXPECT_EQ(windowAgain.windowRect, w.windowRect);
    EXPECT_EQ(windowAgain.columnWidths, w.columnWidths);
}

TEST_F(WindowSettingsTest, UnchangedSettingsAreNotWrittenBack) {
    const std::string kFile =
        "[Pelkam]\nWindowRect=10,20,400,500\nCommPort=2\nCommSpeed=0\nCommandWait=50\n"
        "DataWait=75\nTimerSendWait=15\n[Timer List]\nWeek Width=80\nStart Width=40\n"
        "End Width=40\nCh Width=40\nMode Width=32\nMaker Width=56\nComment Width=200\n";
    WriteFile("Pelkam.ini", kFile);
    struct stat before {};
    ASSERT_EQ(::stat((m_dir / "Pelkam.ini").c_str(), &before), 0);
    Settings s;
    WindowSettings w;
    ASSERT_TRUE(Load(&s, &w).bOk);
    ASSERT_TRUE(Save(s, w).bOk);
    struct stat after {};
    ASSERT_EQ(::stat((m_dir / "Pelkam.ini").c_str(), &after), 0);
    // A save that replaced the file with a new one would change the inode. One that rewrote it in
    // place would not, so the text is compared too: its bare \n line ends would have become \r\n.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(ReadFile("Pelkam.ini"), kFile);
}

TEST_F(WindowSettingsTest, ValuesAreReadAsTheirLeadingNumber) {
    WriteFile("Pelkam.ini",
              "[pelkam]\nWindowRect=1,2,3\n"
              "[Timer List]\nWeek Width=abc\nComment Width=-1\n");
    Settings s;
    WindowSettings w;
    ASSERT_TRUE(Load(&s, &w).bOk);
    EXPECT_FALSE(w.windowRect);
    // Text without a leading number reads as 0, which differs from a missing key: column 1 has no
    // line in the file and stays without a value.
    EXPECT_EQ(w.columnWidths[0], 0);
    EXPECT_EQ(w.columnWidths[6], -1);
    EXPECT_FALSE(w.columnWidths[1]);
}

// A hand-edited file may hold any number; the window computes with what it reads (the
// rectangle's width and height, the columns' total width), which must not overflow.
TEST(WindowSettingsRangeTest, NumbersAtTheEndsOfTheIntRangeAreClamped) {
    // The defaults mean "nothing read", so each case names just the part its lines set and the
    // other part is checked to be empty.
    struct Expected {
        std::optional<WindowRect> rect = std::nullopt;
        std::array<std::optional<int>, kListColumns> widths = {};
    };
    auto widths = [](int n0, int n6) {
        std::array<std::optional<int>, kListColumns> w{};
        w[0] = n0;
        w[6] = n6;
        return w;
    };
    // Rectangle edges are limited to -32768 to 32767, and a right or bottom edge that would then
    // lie before its opposite is raised to it: in the third case -2147483648 becomes 32767, giving
    // width 0. Column widths have the same upper limit, but any negative number becomes -1, as -7
    // does.
    const struct {
        const char* szLines;
        Expected expected;
    } cases[] = {
        {"[Pelkam]\nWindowRect=0,-2147483648,100,2147483647\n",
         {.rect = WindowRect{0, -32768, 100, 32767}}},
        {"[Pelkam]\nWindowRect=-2147483648,0,2147483647,100\n",
         {.rect = WindowRect{-32768, 0, 32767, 100}}},
        {"[Pelkam]\nWindowRect=2147483647,2147483647,-2147483648,-2147483648\n",
         {.rect = WindowRect{32767, 32767, 32767, 32767}}},
        {"[Pelkam]\nWindowRect=-8,-8,1032,1288\n", {.rect = WindowRect{-8, -8, 1032, 1288}}},
        {"[Timer List]\nWeek Width=2147483647\nComment Width=-2147483648\n",
         {.widths = widths(32767, -1)}},
        {"[Timer List]\nWeek Width=32767\nComment Width=-7\n", {.widths = widths(32767, -1)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szLines);
        CProfile profile;
        profile.Parse(c.szLines);
        WindowSettings w;
        ReadWindowSettings(profile, &w);
        const Expected& e = c.expected;
        EXPECT_EQ(w.windowRect, e.rect);
        EXPECT_EQ(w.columnWidths, e.widths);

        // After clamping, the largest possible difference is 32767 + 32768 = 65535, so these
        // subtractions cannot overflow.
        if (w.windowRect) {
            EXPECT_GE(w.windowRect->nRight - w.windowRect->nLeft, 0);
            EXPECT_GE(w.windowRect->nBottom - w.windowRect->nTop, 0);
        }
        int nTotal = 0;
        for (int n : GetColumnWidths(w, {100, 50, 50, 50, 40, 70, 200})) nTotal += n;
        // Seven columns at the upper limit add up to 229369, far inside the range of int.
        EXPECT_LE(nTotal, kListColumns * 32767);
    }
}

// Spaces around a number are accepted, but a missing number, an empty field or letters reject the
// whole text; no partial rectangle comes back. Formatting writes no spaces.
TEST(WindowRectTest, OnlyFourIntegersMakeARectangle) {
    const struct {
        const char* szText;
        std::optional<WindowRect> rect;
    } cases[] = {
        {"10,20,400,500", WindowRect{10, 20, 400, 500}},
        {"-8, -8 ,1032,1288", WindowRect{-8, -8, 1032, 1288}},
        {"1,2,3", std::nullopt},
        {"1,2,,4", std::nullopt},
        {"a,b,c,d", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseWindowRect(c.szText), c.rect) << c.szText;
    EXPECT_EQ(FormatWindowRect({-8, -8, 1032, 1288}), "-8,-8,1032,1288");
}

TEST(CommentWidthTest, IsWhatTheSixDefaultsAndTheArrowLeave) {
    // The six widths add up to 360, and 600 - 360 - 17 leaves 223. At 377 exactly 0 is left, which
    // gives -1 instead of a zero width; one pixel more gives 1.
    EXPECT_EQ(ComputeCommentWidthDefault(600, {100, 50, 50, 50, 40, 70}, 17), 223);
    EXPECT_EQ(ComputeCommentWidthDefault(377, {100, 50, 50, 50, 40, 70}, 17), -1);
    EXPECT_EQ(ComputeCommentWidthDefault(378, {100, 50, 50, 50, 40, 70}, 17), 1);
}

}  // namespace
}  // namespace pelkam
