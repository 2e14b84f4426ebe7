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

// pelkam-devsim on a pseudo-terminal, logging every byte to szLog; ends itself after two minutes.
Child StartDevice(const std::string& szLog, std::string* pSlave) {
    Child sim =
        Spawn({PELKAM_BIN_DIR "/pelkam-devsim", "--log", szLog, "--seconds", "120"}, {}, "", true);
    if (sim.pid > 0) *pSlave = ReadLine(sim.nOut, 10000);
    return sim;
}

void StopDevice(Child& sim) {
    ::kill(sim.pid, SIGTERM);
    WaitFor(sim.pid, 10000);
    ::close(sim.nOut);
}

// The splash asks for the ROM version last; by then it has had "OK" and the product name.
// Gives the device's log up to then.
std::string WaitForProbe(const std::string& szLog) {
    const auto limit = steady_clock::now() + std::chrono::seconds(20);
    while (steady_clock::now() < limit &&
           ReadAll(QString::fromStdString(szLog)).find("rx 0x30") == std::string::npos) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return ReadAll(QString::fromStdString(szLog));
}

TEST(ProgramTest, SplashProbesTheDeviceAndSigtermSavesLikeEsc) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string szLog = dir.filePath(QStringLiteral("devsim.log")).toStdString();
    std::string szSlave;
    Child sim = StartDevice(szLog, &szSlave);
    ASSERT_GT(sim.pid, 0);
    ASSERT_FALSE(szSlave.empty());

    Child app =
        Spawn({PELKAM_BIN_DIR "/pelkam"}, {"PELKAM_COM1=" + szSlave, "QT_QPA_PLATFORM=offscreen"},
              dir.path().toStdString(), false);
    ASSERT_GT(app.pid, 0);
    const std::string szBytes = WaitForProbe(szLog);
    EXPECT_NE(szBytes.find("rx 0x40"), std::string::npos);
    EXPECT_NE(szBytes.find("rx 0x20"), std::string::npos);
    EXPECT_NE(szBytes.find("rx 0x30"), std::string::npos);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));  // the main window comes up

    ::kill(app.pid, SIGTERM);
    const int nStatus = WaitFor(app.pid, 30000);
    if (nStatus == -1) ::kill(app.pid, SIGKILL);
    StopDevice(sim);
    ASSERT_NE(nStatus, -1) << "pelkam did not end on SIGTERM";
    ASSERT_TRUE(WIFEXITED(nStatus));
    EXPECT_EQ(WEXITSTATUS(nStatus), 0);

    CProfile ini;
    ASSERT_TRUE(ini.Load(dir.path().toStdString(), "Pelkam.ini").bOk);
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

class SignalEndTest : public ::testing::TestWithParam<SignalEndCase> {};

TEST_P(SignalEndTest, FailedSaveIsReportedOnStandardErrorAndEndsWithStatus1) {
    const SignalEndCase c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string szLog = dir.filePath(QStringLiteral("devsim.log")).toStdString();
    const QString szWork = dir.filePath(QStringLiteral("work"));
    ASSERT_TRUE(QDir().mkdir(szWork));
    std::string szSlave;
    Child sim = StartDevice(szLog, &szSlave);
    ASSERT_GT(sim.pid, 0);
    ASSERT_FALSE(szSlave.empty());
    Child app =
        Spawn({PELKAM_BIN_DIR "/pelkam"}, {"PELKAM_COM1=" + szSlave, "QT_QPA_PLATFORM=offscreen"},
              szWork.toStdString(), false, true);
    ASSERT_GT(app.pid, 0);
    WaitForProbe(szLog);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));  // the main window comes up
    ASSERT_TRUE(QDir().rmdir(szWork));

    ::kill(app.pid, c.nFirst);
    int nStatus = -1;
    if (c.nSecond != 0) {
        // A person could still answer the Retry/Cancel box; the program waits for one.
        nStatus = WaitFor(app.pid, 1500);
        EXPECT_EQ(nStatus, -1) << "the program ended without asking";
        if (nStatus == -1) ::kill(app.pid, c.nSecond);
    }
    if (nStatus == -1) nStatus = WaitFor(app.pid, 5000);
    if (nStatus == -1) {
        ::kill(app.pid, SIGKILL);
        WaitFor(app.pid, 5000);
    }
    const std::string szErr = ReadRest(app.nErr);
    ::close(app.nErr);
    StopDevice(sim);
    ASSERT_NE(nStatus, -1) << "the program still waited 5 s after the last signal";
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
