#include "device/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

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
    EXPECT_TRUE(s.ports.empty());
}

TEST_F(SettingsTest, PortsSectionMapsEveryPortNumber) {
    // A file written by hand may name ports beyond COM4; keys match without case.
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

TEST_F(SettingsTest, ValuesAreReadAsTheirLeadingNumber) {
    WriteFile("Pelkam.ini", "[pelkam]\ncommport=3x\nCommSpeed=fast\nDataWait= 80 ms\n");
    Settings s;
    ASSERT_TRUE(LoadSettings(m_dir.string(), &s).bOk);
    EXPECT_EQ(s.nCommPort, 3);
    EXPECT_EQ(s.nCommSpeed, 0);
    EXPECT_EQ(s.nDataWait, 80);
}

// A hand-edited file may hold any number; the window computes with what it reads (the port's
// index in the settings dialog), which under UndefinedBehaviorSanitizer fails the test if it
// overflows. The window's rectangle and column widths have their own cases beside the window.
TEST(SettingsRangeTest, NumbersAtTheEndsOfTheIntRangeAreClamped) {
    struct Expected {
        int nCommPort = 1, nCommSpeed = 2, nCommandWait = 50, nDataWait = 75, nTimerSendWait = 15;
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

        EXPECT_GE(s.nCommPort - 1, 0);
        EXPECT_EQ(LookUpSpeed(s.nCommSpeed).nBaud, LookUpSpeed(e.nCommSpeed).nBaud);
    }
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

// A port chosen in the window is written at once; every other line of the file keeps its bytes
// (a save writes CRLF line ends, as every save of the settings does).
TEST_F(SettingsTest, PortPathsAreWrittenAndRemovedLeavingTheOtherLinesAsTheyWere) {
    const std::string szOther =
        "; written by hand\r\n[Pelkam]\r\nCommPort=2\r\n\r\n[Ports]\r\nCOM2=/dev/ttyUSB1\r\n"
        "com3 = /dev/ttyS2 \r\n[Timer List]\r\nWeek Width=105\r\n";
    const struct {
        const char* szName;
        std::string szBefore;
        std::map<int, std::string> changes;
        std::string szAfter;
    } cases[] = {
        {"a new file", "", {{1, "/dev/ttyUSB0"}}, "[Ports]\r\nCOM1=/dev/ttyUSB0\r\n"},
        {"a key added to the section",
         szOther,
         {{1, "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"}},
         "; written by hand\r\n[Pelkam]\r\nCommPort=2\r\n\r\n[Ports]\r\nCOM2=/dev/ttyUSB1\r\n"
         "com3 = /dev/ttyS2 \r\n"
         "COM1=/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0\r\n"
         "[Timer List]\r\nWeek Width=105\r\n"},
        {"a key replaced where it is, in the case the file wrote it",
         szOther,
         {{3, "/dev/ttyACM0"}},
         "; written by hand\r\n[Pelkam]\r\nCommPort=2\r\n\r\n[Ports]\r\nCOM2=/dev/ttyUSB1\r\n"
         "com3=/dev/ttyACM0\r\n[Timer List]\r\nWeek Width=105\r\n"},
        {"an empty path removes the key",
         szOther,
         {{2, ""}},
         "; written by hand\r\n[Pelkam]\r\nCommPort=2\r\n\r\n[Ports]\r\n"
         "com3 = /dev/ttyS2 \r\n[Timer List]\r\nWeek Width=105\r\n"},
        {"the same path changes nothing", szOther, {{3, "/dev/ttyS2"}}, szOther},
        {"nor does it rewrite the line ends",
         "[Ports]\nCOM1=/dev/ttyUSB0\n",
         {{1, "/dev/ttyUSB0"}},
         "[Ports]\nCOM1=/dev/ttyUSB0\n"},
        {"a path in Japanese is cp932 in the file",
         "",
         {{4, "/dev/シリアル"}},
         "[Ports]\r\nCOM4=/dev/\x83\x56\x83\x8A\x83\x41\x83\x8B\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        fs::remove(m_dir / "Pelkam.ini");
        if (!c.szBefore.empty()) WriteFile("Pelkam.ini", c.szBefore);
        Settings s;
        ASSERT_TRUE(LoadSettings(m_dir.string(), &s).bOk);
        FileResult r = SavePortPaths(m_dir.string(), s, c.changes);
        ASSERT_TRUE(r.bOk) << r.szError;
        EXPECT_EQ(ReadFile("Pelkam.ini"), c.szAfter);
        // What was written is what the next start reads.
        Settings again;
        ASSERT_TRUE(LoadSettings(m_dir.string(), &again).bOk);
        for (const auto& [nPort, szPath] : c.changes) {
            EXPECT_EQ(again.ports.count(nPort) ? again.ports[nPort] : "", szPath) << nPort;
        }
    }
}

TEST_F(SettingsTest, PortPathsAreNotWrittenIntoAFileThatWasNotRead) {
    // Unreadable at start-up, readable now: left alone, as the exit's save leaves it.
    Settings s;
    s.bFileUnreadable = true;
    WriteFile("Pelkam.ini", "[Pelkam]\nCommPort=4\n");
    FileResult r = SavePortPaths(m_dir.string(), s, {{1, "/dev/ttyUSB0"}});
    EXPECT_FALSE(r.bOk);
    EXPECT_NE(r.szError.find("Pelkam.ini"), std::string::npos) << r.szError;
    EXPECT_EQ(ReadFile("Pelkam.ini"), "[Pelkam]\nCommPort=4\n");

    // A path that cp932 cannot hold would come back as another path: not written at all.
    s.bFileUnreadable = false;
    r = SavePortPaths(m_dir.string(), s, {{1, "/dev/ttyUSB0"}, {2, "/dev/tty\xC3\xA9"}});
    EXPECT_FALSE(r.bOk);
    EXPECT_EQ(r.reason, FileReason::kNotCp932);
    EXPECT_NE(r.szError.find("cp932"), std::string::npos) << r.szError;
    EXPECT_EQ(ReadFile("Pelkam.ini"), "[Pelkam]\nCommPort=4\n");
}

// Both saves of a settings file read at start-up, the second after the first, leave a file that
// another program changed since as it is.
TEST_F(SettingsTest, SavesLeaveAFileAnotherProgramChangedAlone) {
    const struct {
        const char* szWhat;
        // Saves a value n into the file.
        std::function<FileResult(Settings&, int n, FileSeen*)> save;
    } cases[] = {
        {"the exit's save",
         [this](Settings& s, int n, FileSeen* pSeen) {
             s.nCommSpeed = n;
             return SaveSettings(m_dir.string(), s, {}, pSeen);
         }},
        {"a port's device",
         [this](Settings& s, int n, FileSeen* pSeen) {
             return SavePortPaths(m_dir.string(), s, {{1, "/dev/ttyUSB" + std::to_string(n)}},
                                  pSeen);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szWhat);
        WriteFile("Pelkam.ini", "[Pelkam]\r\nCommPort=4\r\n");
        Settings s;
        FileSeen seen;
        ASSERT_TRUE(LoadSettings(m_dir.string(), &s, {}, &seen).bOk);
        FileResult r = c.save(s, 0, &seen);
        ASSERT_TRUE(r.bOk) << r.szError;
        WriteFile("Pelkam.ini", "[Pelkam]\r\nCommPort=3\r\n");
        r = c.save(s, 1, &seen);
        EXPECT_EQ(r.step, FileStep::kChanged);
        EXPECT_EQ(ReadFile("Pelkam.ini"), "[Pelkam]\r\nCommPort=3\r\n");
    }
}

TEST(ChangedPortPathsTest, NamesThePortsThatDiffer) {
    const std::map<int, std::string> before{{1, "/dev/ttyUSB0"}, {2, "/dev/ttyUSB1"}, {5, "/x"}};
    const std::map<int, std::string> after{{1, "/dev/ttyUSB0"}, {2, "/dev/ttyACM0"}, {3, "/y"}};
    EXPECT_EQ(ChangedPortPaths(before, after),
              (std::map<int, std::string>{{2, "/dev/ttyACM0"}, {3, "/y"}, {5, ""}}));
    EXPECT_TRUE(ChangedPortPaths(before, before).empty());
}

}  // namespace
}  // namespace pelkam
