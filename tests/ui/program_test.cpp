// The built program against pelkam-devsim on a pseudo-terminal: the splash probes the device,
// SIGTERM ends the program with the full save, and a save that fails after a signal never
// waits for a person who is not there.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/profile.h"

extern char** environ;

namespace pelkam {
namespace {

using std::chrono::steady_clock;

struct Child {
    pid_t pid = -1;
    int nOut = -1;  // read end of its standard output, or -1
    int nErr = -1;  // read end of its standard error, or -1
};

Child Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
            const std::string& szDir, bool bPipeOut, bool bPipeErr = false) {
    std::vector<std::string> env(extraEnv);
    for (char** p = environ; *p; ++p) env.emplace_back(*p);  // the first of a name wins
    std::vector<char*> argv, envp;
    for (const std::string& s : args) argv.push_back(const_cast<char*>(s.c_str()));
    argv.push_back(nullptr);
    for (const std::string& s : env) envp.push_back(const_cast<char*>(s.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int fds[2] = {-1, -1};
    if (bPipeOut && ::pipe(fds) == 0) {
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
    }
    int errFds[2] = {-1, -1};
    if (bPipeErr && ::pipe(errFds) == 0) {
        posix_spawn_file_actions_adddup2(&actions, errFds[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, errFds[0]);
        posix_spawn_file_actions_addclose(&actions, errFds[1]);
    }
    if (!szDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, szDir.c_str());
    Child child;
    if (posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
        child.pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    for (int fd : {fds[1], errFds[1]}) {
        if (fd >= 0) ::close(fd);
    }
    child.nOut = fds[0];
    child.nErr = errFds[0];
    return child;
}

std::string ReadLine(int fd, int nTimeoutMs) {
    std::string line;
    const auto limit = steady_clock::now() + std::chrono::milliseconds(nTimeoutMs);
    while (steady_clock::now() < limit) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        char c;
        if (::read(fd, &c, 1) != 1) break;
        if (c == '\n') return line;
        line += c;
    }
    return line;
}

// What is left to read from a pipe whose writer has ended.
std::string ReadRest(int fd) {
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) text.append(buf, n);
    return text;
}

// Waits for a child's exit; gives its wait status, or -1 after the time limit.
int WaitFor(pid_t pid, int nTimeoutMs) {
    const auto limit = steady_clock::now() + std::chrono::milliseconds(nTimeoutMs);
    while (steady_clock::now() < limit) {
        int nStatus = 0;
        if (::waitpid(pid, &nStatus, WNOHANG) == pid) return nStatus;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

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
        m_sim = Spawn({PELKAM_BIN_DIR "/pelkam-devsim", "--log", m_szLog, "--seconds", "120"}, {},
                      "", true);
        ASSERT_GT(m_sim.pid, 0);
        m_szSlave = ReadLine(m_sim.nOut, 10000);
        ASSERT_FALSE(m_szSlave.empty());
    }
    void TearDown() override {
        if (m_app.pid > 0) {  // still running: the test has failed
            ::kill(m_app.pid, SIGKILL);
            WaitFor(m_app.pid, 5000);
        }
        if (m_app.nErr >= 0) ::close(m_app.nErr);
        if (m_sim.pid > 0) {
            ::kill(m_sim.pid, SIGTERM);
            WaitFor(m_sim.pid, 10000);
            ::close(m_sim.nOut);
        }
    }

    // Starts the program in szDir with args and the variables of env added, and waits until
    // its splash has probed the device (it asks for the ROM version last, after "OK" and the
    // product name); gives the device's log.
    std::string StartProgram(const std::string& szDir, bool bPipeErr,
                             const std::vector<std::string>& args = {},
                             const std::vector<std::string>& env = {}) {
        std::vector<std::string> argv = {PELKAM_BIN_DIR "/pelkam"};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<std::string> vars = {"PELKAM_COM1=" + m_szSlave, "QT_QPA_PLATFORM=offscreen"};
        vars.insert(vars.end(), env.begin(), env.end());
        m_app = Spawn(argv, vars, szDir, false, bPipeErr);
        EXPECT_GT(m_app.pid, 0);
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
        ::kill(m_app.pid, SIGTERM);
        const int nStatus = WaitForProgram(30000);
        ASSERT_NE(nStatus, -1) << "pelkam did not end on SIGTERM";
        ASSERT_TRUE(WIFEXITED(nStatus));
        EXPECT_EQ(WEXITSTATUS(nStatus), 0);
    }

    // Waits for the program's exit; gives its wait status, or -1 while it still runs.
    int WaitForProgram(int nTimeoutMs) {
        const int nStatus = WaitFor(m_app.pid, nTimeoutMs);
        if (nStatus != -1) m_app.pid = -1;  // reaped: the number may belong to another process
        return nStatus;
    }

    QTemporaryDir m_dir;
    std::string m_szLog, m_szSlave;
    Child m_sim, m_app;
};

TEST_F(ProgramTest, SplashProbesTheDeviceAndSigtermSavesLikeEsc) {
    const std::string szBytes = StartProgram(m_dir.path().toStdString(), false);
    ASSERT_GT(m_app.pid, 0);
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
    ASSERT_GT(m_app.pid, 0);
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
    ASSERT_GT(m_app.pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));  // the main window comes up
    ASSERT_TRUE(QDir(szWork).removeRecursively());

    ::kill(m_app.pid, c.nFirst);
    int nStatus = -1;
    if (c.nSecond != 0) {
        // A person could still answer the Retry/Cancel box; the program waits for one.
        nStatus = WaitForProgram(1500);
        EXPECT_EQ(nStatus, -1) << "the program ended without asking";
        if (nStatus == -1) ::kill(m_app.pid, c.nSecond);
    }
    if (nStatus == -1) nStatus = WaitForProgram(5000);
    ASSERT_NE(nStatus, -1) << "the program still waited 5 s after the last signal";
    const std::string szErr = ReadRest(m_app.nErr);
    ASSERT_TRUE(WIFEXITED(nStatus));
    EXPECT_EQ(WEXITSTATUS(nStatus), 1);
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
