// Child processes with time limits for tests and benchmarks.
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <thread>

#include "tests/support/ports_away.h"

namespace pelkam::testing {

namespace {

using Steady = std::chrono::steady_clock;

// Runs a child process, either a program or a function in a forked copy of this one, gathers its
// output and ends it when its time is up. Both ways go through Launch, which opens the streams,
// forks, and keeps the process number and the pipes' read ends. The read methods move pipe data
// into two text buffers, and Wait or Kill reaps the child once, after which m_bReaped keeps its
// number from being used again. RunChild reads to the end before it waits, since a child blocked
// on a full pipe would not end.
int RemainingMs(Steady::time_point end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Steady::now());
    // Never negative, because poll takes a negative time as no limit.
    return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// Setting -1 makes a second call do nothing; closing an old number again could hit a descriptor
// opened since.
void CloseFd(int* pFd) {
    if (*pFd >= 0) ::close(*pFd);
    *pFd = -1;
}

bool Named(const std::vector<std::string>& names, const std::string& szName) {
    return std::find(names.begin(), names.end(), szName) != names.end();
}

// This process's environment with the options' changes, as "NAME=value" entries.
std::vector<std::string> ChildEnvironment(const ChildOptions& options) {
    std::vector<std::string> env;
    for (char** p = environ; p && *p; ++p) {
        const std::string szEntry = *p;
        const std::string szName = szEntry.substr(0, szEntry.find('='));
        if (options.env.count(szName) == 0 && !Named(options.unset, szName)) {
            env.push_back(szEntry);
        }
    }
    // Names set here were left out above, so the old value does not come along. A name both set
    // and unset ends up set, as in Fork.
    for (const auto& [szName, szValue] : options.env) env.push_back(szName + "=" + szValue);
    return env;
}

// The result points into the given strings, which must outlive it unchanged. The closing null ends
// the list for execve.
std::vector<char*> Pointers(const std::vector<std::string>& strings) {
    std::vector<char*> v;
    for (const std::string& sz : strings) v.push_back(const_cast<char*>(sz.c_str()));
    v.push_back(nullptr);
    return v;
}

// One end of the child's standard output or error on this side: the pipe's read end, and the
// descriptor the child gets (a pipe's write end or the file), each -1 when not used.
struct StreamEnds {
    int nRead = -1;
    int nChild = -1;
};

// Other kinds leave both ends at -1. If the second stream fails, Launch closes the first.
// O_CLOEXEC keeps the originals out of the new program; the copies dup2 makes stay open.
bool OpenStream(ChildStream stream, const std::string& szPath, StreamEnds* pEnds) {
    if (stream == ChildStream::kPipe) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return false;
        pEnds->nRead = fds[0];
        pEnds->nChild = fds[1];
    } else if (stream == ChildStream::kFile) {
        pEnds->nChild = ::open(szPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (pEnds->nChild < 0) return false;
    }
    return true;
}

// Appends what one read gives; closes the descriptor at its end.
void ReadInto(int* pFd, std::string* pText) {
    char buffer[4096];
    const ssize_t n = ::read(*pFd, buffer, sizeof buffer);
    if (n > 0) {
        pText->append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
        // The end or a real error closes the descriptor, and its -1 ends the callers' loops; after
        // EINTR it stays open for the next read.
        CloseFd(pFd);
    }
}

ChildExit ExitOf(int nStatus, const rusage& usage) {
    ChildExit exit;
    exit.bEnded = true;
    if (WIFEXITED(nStatus)) exit.nExit = WEXITSTATUS(nStatus);
    if (WIFSIGNALED(nStatus)) exit.nSignal = WTERMSIG(nStatus);
    exit.nMaxRssKb = usage.ru_maxrss;
    return exit;
}

}  // namespace

std::string ProgramDir() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

CChildProcess::~CChildProcess() {
    if (m_nPid > 0 && !m_bReaped) Stop(std::chrono::milliseconds(5000));
    CloseFd(&m_nOut);
    CloseFd(&m_nErr);
}

bool CChildProcess::Start(const std::vector<std::string>& argv, const ChildOptions& options) {
    // execve does not search PATH, so argv[0] has to be a path to the program.
    if (argv.empty()) return false;
    // Everything the child needs is made here: between fork and exec it only calls what is
    // safe in a copy of a process with threads.
    const std::vector<std::string> env = ChildEnvironment(options);
    std::vector<char*> args = Pointers(argv);
    std::vector<char*> envp = Pointers(env);
    const std::string szDir = options.szDir;
    return Launch(
        [&] {
            if (!szDir.empty() && ::chdir(szDir.c_str()) != 0) return;
            ::execve(args[0], args.data(), envp.data());
        },
        options, true);
}

// The body's result becomes the exit code, and _exit skips exit handlers and stdio flushing, so a
// body that prints through stdio has to flush it. A directory that cannot be entered gives 126.
bool CChildProcess::Fork(const std::function<int()>& body, const ChildOptions& options) {
    return Launch(
        [&] {
            for (const std::string& szName : options.unset) ::unsetenv(szName.c_str());
            for (const auto& [szName, szValue] : options.env) {
                ::setenv(szName.c_str(), szValue.c_str(), 1);
            }
            if (!options.szDir.empty() && ::chdir(options.szDir.c_str()) != 0) ::_exit(126);
            ::_exit(body());
        },
        options, false);
}

bool CChildProcess::Launch(const std::function<void()>& run, const ChildOptions& options,
                           bool bExec) {
    // A running child must be reaped first; its number would be lost.
    if (m_nPid > 0 && !m_bReaped) return false;
    // A new child after one that has ended: nothing of the old one is left to read.
    CloseFd(&m_nOut);
    CloseFd(&m_nErr);
    m_szOut.clear();
    m_szErr.clear();
    m_nPid = -1;
    m_bReaped = false;
    m_exit = ChildExit{};
    StreamEnds out, err;
    // An exec that fails says why through this pipe; one that works closes it.
    int status[2] = {-1, -1};
    const bool bReady = OpenStream(options.out, options.szOutPath, &out) &&
                        OpenStream(options.err, options.szErrPath, &err) &&
                        (!bExec || ::pipe2(status, O_CLOEXEC) == 0);
    const pid_t nPid = bReady ? ::fork() : -1;
    if (nPid == 0) {
        if (options.fdIn >= 0) ::dup2(options.fdIn, 0);
        if (out.nChild >= 0) ::dup2(out.nChild, 1);
        // Descriptor 1 is already in its final place, so kOut sends errors wherever the output
        // goes.
        if (options.err == ChildStream::kOut) {
            ::dup2(1, 2);
        } else if (err.nChild >= 0) {
            ::dup2(err.nChild, 2);
        }
        if (!bExec) {
            // No exec closes them: the copy drops this side's descriptors itself.
            for (int* pFd : {&out.nRead, &out.nChild, &err.nRead, &err.nChild}) CloseFd(pFd);
        }
        run();  // returns only when the exec failed
        const int nError = errno;
        (void)!::write(status[1], &nError, sizeof nError);
        ::_exit(127);
    }
    // While this side kept a write end open, the reads would never see the end of the pipe.
    CloseFd(&out.nChild);
    CloseFd(&err.nChild);
    CloseFd(&status[1]);
    bool bStarted = nPid > 0;
    if (bStarted && bExec) {
        int nError = 0;
        ssize_t n;
        // Blocks until the exec closes the pipe, which reads as 0 bytes, or the child sends its
        // errno.
        while ((n = ::read(status[0], &nError, sizeof nError)) < 0 && errno == EINTR) {
        }
        if (n > 0) {
            ::waitpid(nPid, nullptr, 0);
            // The child is reaped already and m_nPid is still -1, so Wait and Kill have nothing to
            // do.
            bStarted = false;
        }
    }
    CloseFd(&status[0]);
    if (!bStarted) {
        CloseFd(&out.nRead);
        CloseFd(&err.nRead);
        return false;
    }
    m_nPid = nPid;
    m_nOut = out.nRead;
    m_nErr = err.nRead;
    return true;
}

// Takes a line from the buffer before it polls, so three lines from one read serve three calls.
// Text without a line end stays buffered when this gives false. Only standard output is drained: a
// child that fills its error pipe stops until ReadToEnd.
bool CChildProcess::ReadLine(std::string* pszLine, std::chrono::milliseconds limit) {
    const Steady::time_point end = Steady::now() + limit;
    for (;;) {
        const std::size_t nEol = m_szOut.find('\n');
        if (nEol != std::string::npos) {
            *pszLine = m_szOut.substr(0, nEol);
            m_szOut.erase(0, nEol + 1);
            return true;
        }
        if (m_nOut < 0) return false;
        pollfd p{m_nOut, POLLIN, 0};
        const int nMs = RemainingMs(end);
        if (nMs == 0 || ::poll(&p, 1, nMs) <= 0) return false;
        ReadInto(&m_nOut, &m_szOut);
    }
}

bool CChildProcess::ReadToEnd(std::chrono::milliseconds limit) {
    const Steady::time_point end = Steady::now() + limit;
    while (m_nOut >= 0 || m_nErr >= 0) {
        pollfd fds[2] = {{m_nOut, POLLIN, 0}, {m_nErr, POLLIN, 0}};  // poll passes over -1
        const int nMs = RemainingMs(end);
        if (nMs == 0) return false;
        // A time-out or a signal goes round again, and the check above ends the loop.
        if (::poll(fds, 2, nMs) <= 0) continue;
        if (fds[0].revents) ReadInto(&m_nOut, &m_szOut);
        if (fds[1].revents) ReadInto(&m_nErr, &m_szErr);
    }
    return true;
}

void CChildProcess::Signal(int nSignal) {
    // A reaped number may already belong to another process.
    if (m_nPid > 0 && !m_bReaped) ::kill(m_nPid, nSignal);
}

ChildExit CChildProcess::Wait(std::chrono::milliseconds limit) {
    if (m_nPid <= 0 || m_bReaped) return m_exit;
    const Steady::time_point end = Steady::now() + limit;
    for (;;) {
        int nStatus = 0;
        rusage usage{};
        const pid_t r = ::wait4(m_nPid, &nStatus, WNOHANG, &usage);
        // An error other than EINTR ends the wait too, with default codes; otherwise the loop
        // would run on to the limit.
        if (r == m_nPid || (r < 0 && errno != EINTR)) {
            m_bReaped = true;
            m_exit = r == m_nPid ? ExitOf(nStatus, usage) : ChildExit{.bEnded = true};
            return m_exit;
        }
        // Checked after the first wait4, so a limit of 0 still looks once.
        if (Steady::now() >= end) return m_exit;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

int CChildProcess::Stop(std::chrono::milliseconds limit) {
    Signal(SIGTERM);
    if (!Wait(limit).bEnded) Kill();
    return m_exit.nExit;
}

void CChildProcess::Kill() {
    if (m_nPid <= 0 || m_bReaped) return;
    ::kill(m_nPid, SIGKILL);
    int nStatus = 0;
    rusage usage{};
    while (::wait4(m_nPid, &nStatus, 0, &usage) < 0 && errno == EINTR) {
    }
    m_bReaped = true;
    m_exit = ExitOf(nStatus, usage);
}

namespace {

ChildResult RunToEnd(CChildProcess& child, bool bStarted, std::chrono::milliseconds limit) {
    ChildResult result;
    result.bStarted = bStarted;
    if (!bStarted) return result;
    // Reading and waiting share one limit: 7 s of reading out of 10 s leave 3 s for the wait.
    const Steady::time_point end = Steady::now() + limit;
    child.ReadToEnd(limit);
    ChildExit exit = child.Wait(std::chrono::milliseconds(RemainingMs(end)));
    if (!exit.bEnded) {
        child.Kill();
        // The codes keep their defaults, and the output gathered so far is still handed over.
        result.bTimedOut = true;
    } else {
        result.nExit = exit.nExit;
        result.nSignal = exit.nSignal;
        result.nMaxRssKb = exit.nMaxRssKb;
    }
    result.szOut = child.Out();
    result.szErr = child.Err();
    return result;
}

}  // namespace

ChildResult RunChild(const std::vector<std::string>& argv, const ChildOptions& options,
                     std::chrono::milliseconds limit) {
    CChildProcess child;
    const bool bStarted = child.Start(argv, options);
    return RunToEnd(child, bStarted, limit);
}

ChildResult RunChild(const std::function<int()>& body, const ChildOptions& options,
                     std::chrono::milliseconds limit) {
    CChildProcess child;
    const bool bStarted = child.Fork(body, options);
    return RunToEnd(child, bStarted, limit);
}

}  // namespace pelkam::testing
