#include "device/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "device/device_link.h"
#include "tests/support/temp_dir.h"

namespace pelkam {
namespace {

namespace fs = std::filesystem;

class SettingsTest : public testing::CTempDirTest {};

TEST_F(SettingsTest, MissingFileGivesTheDefaults) {
    Settings s;
    s.nCommPort = 9;
    ASSERT_TRUE(LoadSettings(m_dir.string(), &s).bOk);
    EXPECT_EQ(s.nCommPort, 1);
    EXPECT_EQ(s.nCommSpeed, 2);
    EXPECT_EQ(s.nCommandWait, 50);
    EXPECT_EQ(s.nDataWait, 75);
    EXPECT_EQ(s.nTimerSendWait, 15);
    EXPECT_FALSE(s.windowRect);
    EXPECT_EQ(GetColumnWidths(s, {1, 2, 3, 4, 5, 6, 7}), (std::array<int, 7>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(s.ports.empty());
}

TEST_F(SettingsTest, ExitWritesAllThirteenKeysAndTheNextStartReadsThem) {
    WriteFile("PELKAM.INI", "; mine\n[Ports]\nCOM2 = /tmp/pelkam-pty\n");
    Settings s;
    ASSERT_TRUE(LoadSettings(m_dir.string(), &s).bOk);
    EXPECT_EQ(s.ports, (std::map<int, std::string>{{2, "/tmp/pelkam-pty"}}));
    s.nCommPort = 2;
    s.nCommSpeed = 0;
    s.windowRect = WindowRect{10, 20, 400, 500};
    s.columnWidths = {80, 40, 40, 40, 32, 56, 200};
    ASSERT_TRUE(SaveSettings(m_dir.string(), s).bOk);
    EXPECT_EQ(ReadFile("PELKAM.INI"),
              "; mine\r\n[Ports]\r\nCOM2 = /tmp/pelkam-pty\r\n\r\n"
              "[Pelkam]\r\nWindowRect=10,20,400,500\r\nCommPort=2\r\nCommSpeed=0\r\n"
              "CommandWait=50\r\nDataWait=75\r\nTimerSendWait=15\r\n\r\n"
              "[Timer List]\r\nWeek Width=80\r\nStart Width=40\r\nEnd Width=40\r\n"
              "Ch Width=40\r\nMode Width=32\r\nMaker Width=56\r\nComment Width=200\r\n");
    Settings again;
    ASSERT_TRUE(LoadSettings(m_dir.string(), &again).bOk);
    EXPECT_EQ(again.nCommPort, 2);
    EXPECT_EQ(again.nCommSpeed, 0);
    EXPECT_EQ(again.windowRect, s.windowRect);
    EXPECT_EQ(again.columnWidths, s.columnWidths);
}

TEST_F(SettingsTest, PortsSectionMapsEveryPortNumber) {
    // A file from the other platform may name ports beyond COM4; keys match without case.
    WriteFile("Pelkam.ini",
              "[Ports]\nCOM1=/dev/ttyUSB0\nCOM5=/dev/ttyUSB1\ncom12=/dev/serial/by-id/x\n"
              "COM999=/tmp/last\nCOM1000=/tmp/too-far\nCOM0=/tmp/none\nCOM3=\n");
    Settings s;
    ASSERT_TRUE(LoadSettings(m_dir.string(), &s).bOk);
    EXPECT_EQ(s.ports, (std::map<int, std::string>{{1, "/dev/ttyUSB0"},
                                                   {5, "/dev/ttyUSB1"},
                                                   {12, "/dev/serial/by-id/x"},
                                                   {999, "/tmp/last"}}));
}

TEST_F(SettingsTest, UnchangedSettingsAreNotWrittenBack) {
    const std::string kFile =
        "[Pelkam]\nWindowRect=10,20,400,500\nCommPort=2\nCommSpeed=0\nCommandWait=50\n"
        "DataWait=75\nTimerSendWait=15\n[Timer List]\nWeek Width=80\nStart Width=40\n"
        "End Width=40\nCh Width=40\nMode Width=32\nMaker Width=56\nComment Width=200\n";
    WriteFile("Pelkam.ini", kFile);
    struct stat before {};
    ASSERT_EQ(::stat((m_dir / "Pelkam.ini").c_str(), &before), 0);
    Settings s;
    ASSERT_TRUE(LoadSettings(m_dir.string(), &s).bOk);
    ASSERT_TRUE(SaveSettings(m_dir.string(), s).bOk);
    struct stat after {};
    ASSERT_EQ(::stat((m_dir / "Pelkam.ini").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(ReadFile("Pelkam.ini"), kFile);
}

TEST_F(SettingsTest, ValuesAreReadAsTheirLeadingNumber) {
    WriteFile("Pelkam.ini",
              "[pelkam]\ncommport=3x\nCommSpeed=fast\nDataWait= 80 ms\nWindowRect=1,2,3\n"
              "[Timer List]\nWeek Width=abc\nComment Width=-1\n");
    Settings s;
    ASSERT_TRUE(LoadSettings(m_dir.string(), &s).bOk);
    EXPECT_EQ(s.nCommPort, 3);
    EXPECT_EQ(s.nCommSpeed, 0);
    EXPECT_EQ(s.nDataWait, 80);
    EXPECT_FALSE(s.windowRect);
    EXPECT_EQ(s.columnWidths[0], 0);
    EXPECT_EQ(s.columnWidths[6], -1);
    EXPECT_FALSE(s.columnWidths[1]);
}

// A hand-edited file may hold any number; the window computes with what it reads (the
// rectangle's width and height, the port's index in the settings dialog, the columns' total
// width), which under UndefinedBehaviorSanitizer fails the test if it overflows.
TEST(SettingsRangeTest, NumbersAtTheEndsOfTheIntRangeAreClamped) {
    struct Expected {
        int nCommPort = 1, nCommSpeed = 2, nCommandWait = 50, nDataWait = 75, nTimerSendWait = 15;
        std::optional<WindowRect> rect = std::nullopt;
        std::array<std::optional<int>, kListColumns> widths = {};
    };
    auto widths = [](int n0, int n6) {
        std::array<std::optional<int>, kListColumns> w{};
        w[0] = n0;
        w[6] = n6;
        return w;
    };
    const struct {
        const char* szLines;
        Expected expected;
    } cases[] = {
        {"[Pelkam]\nCommPort=-2147483648\n", {.nCommPort = 1}},
        {"[Pelkam]\nCommPort=0\n", {.nCommPort = 1}},
        {"[Pelkam]\nCommPort=2147483647\n", {.nCommPort = 999}},
        {"[Pelkam]\nCommPort=99999999999\n", {.nCommPort = 999}},
        {"[Pelkam]\nCommPort=999\n", {.nCommPort = 999}},
        {"[Pelkam]\nCommandWait=-2147483648\nDataWait=2147483647\n",
         {.nCommandWait = 0, .nDataWait = 10000}},
        {"[Pelkam]\nCommandWait=10000\nDataWait=0\n", {.nCommandWait = 10000, .nDataWait = 0}},
        {"[Pelkam]\nTimerSendWait=2147483647\n", {.nTimerSendWait = 6000}},
        {"[Pelkam]\nTimerSendWait=-1\n", {.nTimerSendWait = 0}},
        // A speed outside 0..2 keeps its meaning: no speed command, the code goes at 9600.
        {"[Pelkam]\nCommSpeed=-2147483648\n", {.nCommSpeed = -2147483647 - 1}},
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
        Settings s;
        ReadSettings(profile, &s);
        const Expected& e = c.expected;
        EXPECT_EQ(s.nCommPort, e.nCommPort);
        EXPECT_EQ(s.nCommSpeed, e.nCommSpeed);
        EXPECT_EQ(s.nCommandWait, e.nCommandWait);
        EXPECT_EQ(s.nDataWait, e.nDataWait);
        EXPECT_EQ(s.nTimerSendWait, e.nTimerSendWait);
        EXPECT_EQ(s.windowRect, e.rect);
        EXPECT_EQ(s.columnWidths, e.widths);

        EXPECT_GE(s.nCommPort - 1, 0);
        if (s.windowRect) {
            EXPECT_GE(s.windowRect->nRight - s.windowRect->nLeft, 0);
            EXPECT_GE(s.windowRect->nBottom - s.windowRect->nTop, 0);
        }
        int nTotal = 0;
        for (int n : GetColumnWidths(s, {100, 50, 50, 50, 40, 70, 200})) nTotal += n;
        EXPECT_LE(nTotal, kListColumns * 32767);
        EXPECT_EQ(LookUpSpeed(s.nCommSpeed).nBaud, LookUpSpeed(e.nCommSpeed).nBaud);
    }
}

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
    EXPECT_EQ(ComputeCommentWidthDefault(600, {100, 50, 50, 50, 40, 70}, 17), 223);
    EXPECT_EQ(ComputeCommentWidthDefault(377, {100, 50, 50, 50, 40, 70}, 17), -1);
    EXPECT_EQ(ComputeCommentWidthDefault(378, {100, 50, 50, 50, 40, 70}, 17), 1);
}

TEST_F(SettingsTest, UnreadableFileIsReportedAndLeftAlone) {
    fs::create_directory(m_dir / "Pelkam.ini");
    Settings s;
    FileResult r = LoadSettings(m_dir.string(), &s);
    EXPECT_FALSE(r.bOk);
    EXPECT_NE(r.szError.find("Pelkam.ini"), std::string::npos) << r.szError;
    EXPECT_EQ(s.nCommSpeed, 2);
    EXPECT_FALSE(SaveSettings(m_dir.string(), s).bOk);
    EXPECT_TRUE(fs::is_directory(m_dir / "Pelkam.ini"));

    // Readable again at exit: still not overwritten with this run's defaults.
    fs::remove(m_dir / "Pelkam.ini");
    WriteFile("Pelkam.ini", "[Pelkam]\nCommPort=4\n");
    EXPECT_FALSE(SaveSettings(m_dir.string(), s).bOk);
    EXPECT_EQ(ReadFile("Pelkam.ini"), "[Pelkam]\nCommPort=4\n");
}

}  // namespace
}  // namespace pelkam
