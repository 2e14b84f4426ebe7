// Child processes with time limits for the end-to-end tests.
#include "child_process.h"

#include "tests/support/ports_away.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace pelkam::testing {

namespace {

using Steady = std::chrono::steady_clock;

// Never negative, because poll takes a negative time as "wait for ever". A part of a millisecond
// is cut off, so 0.9 ms counts as 0.
int RemainingMs(Steady::time_point end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Steady::now());
    return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// The pointers lead into the strings of argv, which must outlive the result. execv finds the end
// of the list by the null pointer.
std::vector<char*> Argv(const std::vector<std::string>& argv) {
    std::vector<char*> v;
    for (const std::string& sz : argv) v.push_back(const_cast<char*>(sz.c_str()));
    v.push_back(nullptr);
    return v;
}

// Waits for pid until end; kills it after that. The exit code, or -1.
int Reap(int nPid, Steady::time_point end, bool* pbTimedOut) {
    int nStatus = 0;
    for (;;) {
        // WNOHANG makes the call return 0 while the child runs, so the limit can be checked.
        // Asking before looking at the clock means a child that has already ended gives its exit
        // code even when the limit is past.
        const pid_t r = waitpid(nPid, &nStatus, WNOHANG);
        if (r == nPid) break;
        if (r < 0 && errno != EINTR) return -1;
        if (Steady::now() >= end) {
            kill(nPid, SIGKILL);
            // Blocks until the killed child is collected, so no zombie stays behind.
            waitpid(nPid, &nStatus, 0);
            if (pbTimedOut) *pbTimedOut = true;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A child ended by a signal has no exit code and gives -1 as well, but without the time-out
    // flag.
    return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
}

}  // namespace

std::string ProgramDir() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

ChildResult RunChild(const std::vector<std::string>& argv,
                     const std::map<std::string, std::string>& env, const std::string& szDir,
                     std::chrono::milliseconds limit, const std::vector<std::string>& unset) {
    ChildResult result;
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return result;
    const pid_t nPid = fork();
    if (nPid == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]);
        close(err[0]);
        // Additions come before removals, so a name in both env and unset ends up unset.
        for (const auto& [szName, szValue] : env) setenv(szName.c_str(), szValue.c_str(), 1);
        for (const std::string& szName : unset) unsetenv(szName.c_str());
        // _exit leaves without flushing the output buffers copied from the test program. 126 means
        // the folder could not be entered, 127 that the program could not be started.
        if (!szDir.empty() && chdir(szDir.c_str()) != 0) _exit(126);
        std::vector<char*> v = Argv(argv);
        execv(v[0], v.data());
        _exit(127);
    }
    // As long as the parent held these write ends, read would never report the end of the output.
    close(out[1]);
    close(err[1]);
    const Steady::time_point end = Steady::now() + limit;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int nOpen = 2;
    // Both pipes are read in turn as data comes; a child that fills one while the parent waits on
    // the other would block.
    while (nOpen > 0 && Steady::now() < end) {
        if (poll(fds, 2, RemainingMs(end)) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                (i == 0 ? result.szOut : result.szErr).append(buffer, static_cast<std::size_t>(n));
            } else {
                close(fds[i].fd);
                // poll ignores negative descriptors, so the closed pipe drops out while the other
                // is still read.
                fds[i].fd = -1;
                --nOpen;
            }
        }
    }
    for (const pollfd& p : fds) {
        if (p.fd >= 0) close(p.fd);
    }
    // Uses the same deadline as the reading, so both together stay within limit.
    result.nExit = Reap(nPid, end, &result.bTimedOut);
    return result;
}

CChild::~CChild() {
    Stop(std::chrono::milliseconds(5000));
    if (m_nOut >= 0) close(m_nOut);
}

bool CChild::Start(const std::vector<std::string>& argv) {
    int out[2];
    if (pipe(out) != 0) return false;
    const pid_t nPid = fork();
    if (nPid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        std::vector<char*> v = Argv(argv);
        execv(v[0], v.data());
        _exit(127);
    }
    close(out[1]);
    m_nPid = nPid;
    m_nOut = out[0];
    // True means that the fork worked. A program that cannot be started shows later, as exit code
    // 127 from Stop.
    return nPid > 0;
}

bool CChild::ReadLine(std::string* pszLine, std::chrono::milliseconds limit) {
    const Steady::time_point end = Steady::now() + limit;
    for (;;) {
        // Looks in the buffer first: one read may bring several lines, and those are handed out
        // even after the pipe has closed.
        const std::size_t nEol = m_szBuffer.find('\n');
        if (nEol != std::string::npos) {
            *pszLine = m_szBuffer.substr(0, nEol);
            m_szBuffer.erase(0, nEol + 1);
            return true;
        }
        if (m_nOut < 0) return false;
        pollfd p{m_nOut, POLLIN, 0};
        const int nMs = RemainingMs(end);
        if (nMs == 0 || poll(&p, 1, nMs) <= 0) return false;
        char buffer[4096];
        const ssize_t n = read(m_nOut, buffer, sizeof buffer);
        if (n <= 0) {
            close(m_nOut);
            m_nOut = -1;
        } else {
            m_szBuffer.append(buffer, static_cast<std::size_t>(n));
        }
    }
}

int CChild::Stop(std::chrono::milliseconds limit) {
    // Also keeps kill from being called with -1, which would signal every process it may reach.
    if (m_nPid <= 0) return -1;
    kill(m_nPid, SIGTERM);
    const int nExit = Reap(m_nPid, Steady::now() + limit, nullptr);
    // Forgets the collected pid, so the destructor's Stop does nothing and cannot hit a later
    // process with the same number.
    m_nPid = -1;
    return nExit;
}

}  // namespace pelkam::testing
