// The built program against pelkam-devsim on a pseudo-terminal: the splash probes the device,
// SIGTERM ends the program with the full save, and a save that fails after a signal never
// waits for a person who is not there.
#include <gtest/gtest.h>
#include <signal.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/profile.h"
#include "tests/support/child_process.h"

namespace pelkam {
namespace {

using namespace std::chrono_literals;
using std::chrono::steady_clock;
using testing::ChildExit;
using testing::ChildStream;

std::string ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

// The built program with COM1 on a pelkam-devsim pseudo-terminal that logs every byte, in a
// scratch folder.
class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_szLog = m_dir.filePath(QStringLiteral("devsim.log")).toStdString();
        ASSERT_TRUE(
            m_sim.Start({PELKAM_BIN_DIR "/pelkam-devsim", "--log", m_szLog, "--seconds", "120"},
                        {.err = ChildStream::kInherit}));
        ASSERT_TRUE(m_sim.ReadLine(&m_szSlave, 10s));
        ASSERT_FALSE(m_szSlave.empty());
    }
    void TearDown() override {
        m_app.Kill();  // still running: the test has failed
        m_sim.Stop(10s);
    }

    // Starts the program in szDir with args and the variables of env ("NAME=value") added, and
    // waits until its splash has probed the device (it asks for the ROM version last, after
    // "OK" and the product name); gives the device's log.
    std::string StartProgram(const std::string& szDir, bool bPipeErr,
                             const std::vector<std::string>& args = {},
                             const std::vector<std::string>& env = {}) {
        std::vector<std::string> argv = {PELKAM_BIN_DIR "/pelkam"};
        argv.insert(argv.end(), args.begin(), args.end());
        std::map<std::string, std::string> vars = {{"PELKAM_COM1", m_szSlave},
                                                   {"QT_QPA_PLATFORM", PELKAM_TEST_QPA}};
        for (const std::string& sz : env) {
            const std::size_t nEq = sz.find('=');
            vars.emplace(sz.substr(0, nEq), sz.substr(nEq + 1));  // the first of a name wins
        }
        EXPECT_TRUE(
            m_app.Start(argv, {.env = vars,
                               .szDir = szDir,
                               .out = ChildStream::kInherit,
                               .err = bPipeErr ? ChildStream::kPipe : ChildStream::kInherit}));
        const QString szLog = QString::fromStdString(m_szLog);
        const auto limit = steady_clock::now() + std::chrono::seconds(20);
        while (steady_clock::now() < limit && ReadAll(szLog).find("rx 0x30") == std::string::npos) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return ReadAll(szLog);
    }

    // Once the main window is up, SIGTERM ends the program as Esc does, with status 0.
    void EndWithSigterm() {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));  // the main window comes up
        m_app.Signal(SIGTERM);
        const ChildExit end = m_app.Wait(30s);
        ASSERT_TRUE(end.bEnded) << "pelkam did not end on SIGTERM";
        ASSERT_EQ(end.nSignal, 0);
        EXPECT_EQ(end.nExit, 0);
    }

    QTemporaryDir m_dir;
    std::string m_szLog, m_szSlave;
    testing::CChildProcess m_sim, m_app;
};

TEST_F(ProgramTest, SplashProbesTheDeviceAndSigtermSavesLikeEsc) {
    const std::string szBytes = StartProgram(m_dir.path().toStdString(), false);
    ASSERT_GT(m_app.Pid(), 0);
    EXPECT_NE(szBytes.find("rx 0x40"), std::string::npos);
    EXPECT_NE(szBytes.find("rx 0x20"), std::string::npos);
    EXPECT_NE(szBytes.find("rx 0x30"), std::string::npos);
    EndWithSigterm();
    if (HasFatalFailure()) return;

    CProfile ini;
    ASSERT_TRUE(ini.Load(m_dir.path().toStdString(), "Pelkam.ini").bOk);
    EXPECT_EQ(ini.GetInt("Pelkam", "CommPort", 0), 1);
    EXPECT_TRUE(ini.HasKey("Pelkam", "WindowRect"));
    EXPECT_TRUE(ini.HasKey("Timer List", "Comment Width"));
}

// Where the files go by the command line, and a start without Qt's translations: each run
// probes the device, shows the window and saves on SIGTERM.
struct PlaceCase {
    const char* szName;
    std::vector<std::string> args;
    std::vector<std::string> env;  // "@" stands for the scratch folder
    const char* szFilesDir;        // under the scratch folder; "work" is the working directory
};

class ProgramPlaceTest : public ProgramTest, public ::testing::WithParamInterface<PlaceCase> {
  protected:
    std::string InScratch(std::string sz) const {
        if (const std::size_t n = sz.find('@'); n != std::string::npos) {
            sz.replace(n, 1, m_dir.path().toStdString());
        }
        return sz;
    }
};

TEST_P(ProgramPlaceTest, FilesGoWhereTheCommandLineSays) {
    const PlaceCase c = GetParam();
    const QDir scratch(m_dir.path());
    ASSERT_TRUE(scratch.mkpath(QStringLiteral("work")));
    ASSERT_TRUE(scratch.mkpath(QStringLiteral("empty")));
    std::vector<std::string> args, env = {"HOME=" + InScratch("@/home")};
    for (const std::string& sz : c.args) args.push_back(InScratch(sz));
    for (const std::string& sz : c.env) env.push_back(InScratch(sz));
    const std::string szBytes =
        StartProgram(scratch.filePath(QStringLiteral("work")).toStdString(), false, args, env);
    ASSERT_GT(m_app.Pid(), 0);
    EXPECT_NE(szBytes.find("rx 0x30"), std::string::npos) << "the splash did not probe";
    EndWithSigterm();
    if (HasFatalFailure()) return;

    const QString szFiles = scratch.filePath(QString::fromUtf8(c.szFilesDir));
    EXPECT_TRUE(QFile::exists(QDir(szFiles).filePath(QStringLiteral("Pelkam.ini"))))
        << c.szFilesDir;
    if (std::string(c.szFilesDir) != "work") {
        EXPECT_FALSE(QFile::exists(scratch.filePath(QStringLiteral("work/Pelkam.ini"))));
        EXPECT_EQ(QFile::permissions(szFiles) & 0x7777, QFile::ReadOwner | QFile::WriteOwner |
                                                            QFile::ExeOwner | QFile::ReadUser |
                                                            QFile::WriteUser | QFile::ExeUser);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Places, ProgramPlaceTest,
    ::testing::Values(
        PlaceCase{"DesktopEntryFlag", {"--config-home"}, {"XDG_CONFIG_HOME=@/cfg"}, "cfg/pelkam"},
        PlaceCase{"DesktopEntryFlagWithRelativeXdg",
                  {"--config-home"},
                  {"XDG_CONFIG_HOME=cfg"},
                  "home/.config/pelkam"},
        PlaceCase{"DirFlag", {"--dir=@/mine"}, {}, "mine"},
        PlaceCase{"WithoutQtTranslations", {}, {"PELKAM_QT_TRANSLATIONS=@/empty"}, "work"}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return info.param.szName; });

// A second window on the folder of a running one, named by the same path or through a link,
// says which process holds it and ends with status 1, its files untouched; once the first one
// is killed, the folder is free again.
class SecondWindowTest : public ProgramTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SecondWindowTest, IsRefusedAndTheFirstOnesFilesStayAsTheyAre) {
    const bool bThroughLink = GetParam();
    const QString szWork = m_dir.filePath(QStringLiteral("work"));
    ASSERT_TRUE(QDir().mkdir(szWork));
    const std::map<std::string, std::string> files = {
        {"Pelkam.Dat", "[Pelkam List]\r\nTimer0=a,b,c,d,e,f,g,h\r\n"},
        {"Pelkam.ini", "[Pelkam]\r\nCommSpeed=1\r\n"}};
    for (const auto& [szName, szBytes] : files) {
        QFile f(QDir(szWork).filePath(QString::fromStdString(szName)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(szBytes.data(), static_cast<qint64>(szBytes.size()));
    }
    const QString szLink = m_dir.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(szWork, szLink));
    const std::string szSecondDir = (bThroughLink ? szLink : szWork).toStdString();
    StartProgram(szWork.toStdString(), false);
    ASSERT_GT(m_app.Pid(), 0);

    testing::CChildProcess second;
    const std::vector<std::string> args =
        bThroughLink ? std::vector<std::string>{"--dir", szSecondDir} : std::vector<std::string>{};
    std::vector<std::string> argv = {PELKAM_BIN_DIR "/pelkam"};
    argv.insert(argv.end(), args.begin(), args.end());
    ASSERT_TRUE(second.Start(
        argv, {.env = {{"PELKAM_COM1", "/nonexistent/com1"}, {"QT_QPA_PLATFORM", "offscreen"}},
               .szDir = szWork.toStdString(),
               .out = ChildStream::kPipe,
               .err = ChildStream::kOut}));
    std::string szLine;
    const auto limit = steady_clock::now() + 10s;
    while (steady_clock::now() < limit && szLine.find(" are in use by ") == std::string::npos) {
        if (!second.ReadLine(&szLine, 1s)) szLine.clear();
    }
    EXPECT_EQ(szLine, "pelkam: the files in " + (bThroughLink ? szSecondDir : std::string(".")) +
                          " are in use by process " + std::to_string(m_app.Pid()) +
                          " (pelkam); only one window may use a folder");
    // Its box waits for a person; a signal closes it as the person's OK would.
    second.Signal(SIGTERM);
    const ChildExit end = second.Wait(5s);
    ASSERT_TRUE(end.bEnded) << "the second window did not end";
    EXPECT_EQ(end.nSignal, 0);
    EXPECT_EQ(end.nExit, 1);
    EXPECT_EQ(QDir(szWork).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({QStringLiteral("Pelkam.Dat"), QStringLiteral("Pelkam.ini")}));
    for (const auto& [szName, szBytes] : files) {
        EXPECT_EQ(ReadAll(QDir(szWork).filePath(QString::fromStdString(szName))), szBytes);
    }

    m_app.Kill();
    StartProgram(szWork.toStdString(), false, args);
    EndWithSigterm();
}

INSTANTIATE_TEST_SUITE_P(Paths, SecondWindowTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "ThroughALink" : "SameFolder";
                         });

// The working folder is gone when a signal ends the program, so neither file can be saved.
struct SignalEndCase {
    const char* szName;
    int nFirst;
    int nSecond;  // 0: none
};

class SignalEndTest : public ProgramTest, public ::testing::WithParamInterface<SignalEndCase> {};

TEST_P(SignalEndTest, FailedSaveIsReportedOnStandardErrorAndEndsWithStatus1) {
    const SignalEndCase c = GetParam();
    const QString szWork = m_dir.filePath(QStringLiteral("work"));
    ASSERT_TRUE(QDir().mkdir(szWork));
    // A row with a cell beyond the seventh is written back without it, so the list has changed
    // and its save is tried too (an unchanged list would not be written at all).
    {
        QFile list(QDir(szWork).filePath(QStringLiteral("Pelkam.Dat")));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write("[Pelkam List]\r\nTimer0=a,b,c,d,e,f,g,h\r\n");
    }
    StartProgram(szWork.toStdString(), true);
    ASSERT_GT(m_app.Pid(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));  // the main window comes up
    ASSERT_TRUE(QDir(szWork).removeRecursively());

    m_app.Signal(c.nFirst);
    ChildExit end;
    if (c.nSecond != 0) {
        // A person could still answer the Retry/Cancel box; the program waits for one.
        end = m_app.Wait(1500ms);
        EXPECT_FALSE(end.bEnded) << "the program ended without asking";
        if (!end.bEnded) m_app.Signal(c.nSecond);
    }
    if (!end.bEnded) end = m_app.Wait(5s);
    ASSERT_TRUE(end.bEnded) << "the program still waited 5 s after the last signal";
    m_app.ReadToEnd(5s);  // its standard error, whose writer has ended
    const std::string szErr = m_app.Err();
    ASSERT_EQ(end.nSignal, 0);
    EXPECT_EQ(end.nExit, 1);
    EXPECT_NE(szErr.find("Pelkam.Dat"), std::string::npos) << szErr;
    EXPECT_NE(szErr.find("Pelkam.ini"), std::string::npos) << szErr;
}

INSTANTIATE_TEST_SUITE_P(
    Signals, SignalEndTest,
    ::testing::Values(SignalEndCase{"HangUpAsksNothing", SIGHUP, 0},
                      SignalEndCase{"SecondTermEndsTheQuestion", SIGTERM, SIGTERM},
                      SignalEndCase{"HangUpEndsTheQuestionOfInt", SIGINT, SIGHUP},
                      SignalEndCase{"IntEndsTheQuestionOfTerm", SIGTERM, SIGINT}),
    [](const ::testing::TestParamInfo<SignalEndCase>& info) { return info.param.szName; });

}  // namespace
}  // namespace pelkam
