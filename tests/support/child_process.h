// Child processes for tests and benchmarks: a built program, or a function of this process, run
// in a child whose standard streams are piped, sent to a file or shared; every wait has a time
// limit, so a stuck child fails the test instead of holding it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace pelkam::testing {

// Directory of the running program (the programs under test sit beside it).
std::string ProgramDir();

// Where a standard stream of the child goes.
enum class ChildStream {
    kPipe,     // a pipe this process reads (ReadLine, ReadToEnd)
    kInherit,  // this process's own
    kFile,     // a file, created or truncated (it may be /dev/full)
    kOut,      // standard error only: wherever standard output goes
};

struct ChildOptions {
    std::map<std::string, std::string> env{};  // set in the child, over this process's own
    std::vector<std::string> unset{};          // not passed on from this process's own
    std::string szDir{};                       // its working folder; empty: this process's
    int fdIn = -1;                             // its standard input; -1: this process's
    ChildStream out = ChildStream::kPipe;
    std::string szOutPath{};  // with kFile
    ChildStream err = ChildStream::kPipe;
    std::string szErrPath{};  // with kFile
};

// How a child ended, or that it has not.
struct ChildExit {
    bool bEnded = false;  // it ended (and was reaped) within the time limit
    int nExit = -1;       // its exit code; -1 when a signal ended it, or it has not ended
    int nSignal = 0;      // the signal that ended it; 0 when it exited
    long nMaxRssKb = 0;   // the most memory it held at once (resident, KiB), for benchmarks
};

// One child. The destructor stops one that still runs, as Stop does.
class CChildProcess {
  public:
    CChildProcess() = default;
    ~CChildProcess();
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;

    // Runs argv[0] (a path; no PATH search) with argv. False when it could not be started, or
    // the last child still runs; a child that has ended may be followed by a new one.
    bool Start(const std::vector<std::string>& argv, const ChildOptions& options = {});
    // A copy of this process that runs body and exits with what it returns.
    bool Fork(const std::function<int()>& body, const ChildOptions& options = {});

    // The child's process id, also after it ended; -1 before a start.
    pid_t Pid() const { return m_nPid; }

    // The next line of its standard output (a pipe), false when none came within limit. The
    // lines it wrote before it ended can still be read.
    bool ReadLine(std::string* pszLine, std::chrono::milliseconds limit);
    // Reads its pipes until it closes them or limit has passed: false then. What came (after
    // the lines ReadLine took) is in Out() and Err().
    bool ReadToEnd(std::chrono::milliseconds limit);
    const std::string& Out() const { return m_szOut; }
    const std::string& Err() const { return m_szErr; }

    // Sends a signal to a child that has not been reaped yet.
    void Signal(int nSignal);
    // Waits for its end, at most limit; a child that has not ended goes on running.
    ChildExit Wait(std::chrono::milliseconds limit);
    // SIGTERM, then SIGKILL if it has not ended within limit. Its exit code, or -1 when a signal
    // ended it.
    int Stop(std::chrono::milliseconds limit);
    // SIGKILL, and waits for its end.
    void Kill();

  private:
    bool Launch(const std::function<void()>& run, const ChildOptions& options, bool bExec);

    pid_t m_nPid = -1;
    bool m_bReaped = false;
    ChildExit m_exit;
    int m_nOut = -1;  // read ends of its pipes, or -1
    int m_nErr = -1;
    std::string m_szOut, m_szErr;
};

// What a child did from its start to its end.
struct ChildResult {
    bool bStarted = false;
    bool bTimedOut = false;  // it ran past the time limit and was killed
    int nExit = -1;          // its exit code; -1 when a signal ended it
    int nSignal = 0;         // the signal that ended it; 0 when it exited
    std::string szOut;       // its standard output and error, where they went to pipes
    std::string szErr;
    long nMaxRssKb = 0;  // the most memory it held at once (resident, KiB), once it ended
};

// Runs argv to its end, killing it after limit.
ChildResult RunChild(const std::vector<std::string>& argv, const ChildOptions& options,
                     std::chrono::milliseconds limit);
// Runs body in a copy of this process to its end, killing it after limit.
ChildResult RunChild(const std::function<int()>& body, const ChildOptions& options,
                     std::chrono::milliseconds limit);

}  // namespace pelkam::testing
