// The built program against pelkam-devsim on a pseudo-terminal: the splash probes the device,
// and SIGTERM ends the program with the full save.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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
};

Child Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
            const std::string& szDir, bool bPipeOut) {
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
    if (!szDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, szDir.c_str());
    Child child;
    if (posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
        child.pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    if (fds[1] >= 0) ::close(fds[1]);
    child.nOut = fds[0];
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

TEST(ProgramTest, SplashProbesTheDeviceAndSigtermSavesLikeEsc) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string szLog = dir.filePath(QStringLiteral("devsim.log")).toStdString();
    Child sim =
        Spawn({PELKAM_BIN_DIR "/pelkam-devsim", "--log", szLog, "--seconds", "120"}, {}, "", true);
    ASSERT_GT(sim.pid, 0);
    const std::string szSlave = ReadLine(sim.nOut, 10000);
    ASSERT_FALSE(szSlave.empty());

    Child app =
        Spawn({PELKAM_BIN_DIR "/pelkam"}, {"PELKAM_COM1=" + szSlave, "QT_QPA_PLATFORM=offscreen"},
              dir.path().toStdString(), false);
    ASSERT_GT(app.pid, 0);
    // The splash asks for the ROM version last; by then it has had "OK" and the product name.
    const auto limit = steady_clock::now() + std::chrono::seconds(20);
    while (steady_clock::now() < limit &&
           ReadAll(QString::fromStdString(szLog)).find("rx 0x30") == std::string::npos) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const std::string szBytes = ReadAll(QString::fromStdString(szLog));
    EXPECT_NE(szBytes.find("rx 0x40"), std::string::npos);
    EXPECT_NE(szBytes.find("rx 0x20"), std::string::npos);
    EXPECT_NE(szBytes.find("rx 0x30"), std::string::npos);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));  // the main window comes up

    ::kill(app.pid, SIGTERM);
    const int nStatus = WaitFor(app.pid, 30000);
    if (nStatus == -1) ::kill(app.pid, SIGKILL);
    ::kill(sim.pid, SIGTERM);
    WaitFor(sim.pid, 10000);
    ::close(sim.nOut);
    ASSERT_NE(nStatus, -1) << "pelkam did not end on SIGTERM";
    ASSERT_TRUE(WIFEXITED(nStatus));
    EXPECT_EQ(WEXITSTATUS(nStatus), 0);

    CProfile ini;
    ASSERT_TRUE(ini.Load(dir.path().toStdString(), "Pelkam.ini").bOk);
    EXPECT_EQ(ini.GetInt("Pelkam", "CommPort", 0), 1);
    EXPECT_TRUE(ini.HasKey("Pelkam", "WindowRect"));
    EXPECT_TRUE(ini.HasKey("Timer List", "Comment Width"));
}

}  // namespace
}  // namespace pelkam
