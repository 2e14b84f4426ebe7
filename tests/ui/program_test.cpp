// The built program against pelkam-devsim on a pseudo-terminal: the splash probes the device,
// SIGTERM ends the program with the full save, and a save that fails after a signal never
// waits for a person who is not there.
#include <gtest/gtest.h>
#include <signal.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <chrono>
#include <string>
#include <thread>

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

    // Starts the program in szDir and waits until its splash has probed the device (it asks
    // for the ROM version last, after "OK" and the product name); gives the device's log.
    std::string StartProgram(const std::string& szDir, bool bPipeErr) {
        EXPECT_TRUE(
            m_app.Start({PELKAM_BIN_DIR "/pelkam"},
                        {.env = {{"PELKAM_COM1", m_szSlave}, {"QT_QPA_PLATFORM", "offscreen"}},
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
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));  // the main window comes up

    m_app.Signal(SIGTERM);
    const ChildExit end = m_app.Wait(30s);
    ASSERT_TRUE(end.bEnded) << "pelkam did not end on SIGTERM";
    ASSERT_EQ(end.nSignal, 0);
    EXPECT_EQ(end.nExit, 0);

    CProfile ini;
    ASSERT_TRUE(ini.Load(m_dir.path().toStdString(), "Pelkam.ini").bOk);
    EXPECT_EQ(ini.GetInt("Pelkam", "CommPort", 0), 1);
    EXPECT_TRUE(ini.HasKey("Pelkam", "WindowRect"));
    EXPECT_TRUE(ini.HasKey("Timer List", "Comment Width"));
}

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
