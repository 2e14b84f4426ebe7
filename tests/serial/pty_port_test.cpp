// CTcommSio with CPosixSerialDevice on a pseudo-terminal: traffic, speeds, locking, hang-ups.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <string>
#include <thread>
#include <vector>

#include "serial/posix_serial_device.h"
#include "serial/tcomm_sio.h"
#include "serial/termios2_line.h"
#include "tests/support/child_process.h"
#include "tests/support/ports_away.h"
#include "tests/support/pty.h"
#include "tests/support/scoped_env.h"

namespace pelkam {
namespace {

// The port map points this port at the pty; its PELKAM_COM<n> is cleared for each test, since
// the variable would win over the map.
constexpr int kPort = 9;

double ProcessCpuSeconds() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

class PtyPortTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_nMaster = testing::OpenPtyMaster(&m_szSlave);
        ASSERT_GE(m_nMaster, 0);
        char szDir[] = "/tmp/pelkam-lock-XXXXXX";
        ASSERT_NE(mkdtemp(szDir), nullptr);
        m_szLockDir = szDir;
        Attach(m_sio);
    }
    void TearDown() override {
        m_sio.Close();
        if (m_nMaster >= 0) close(m_nMaster);
        std::error_code error;
        std::filesystem::remove_all(m_szLockDir, error);
        EXPECT_FALSE(error) << error.message();
    }
    void Attach(CTcommSio& sio) {
        sio.SetPortMap({{kPort, m_szSlave}});
        std::string szLockDir = m_szLockDir;
        sio.SetDeviceFactory([szLockDir](const std::string&) {
            return std::make_unique<CPosixSerialDevice>(szLockDir);
        });
    }
    std::string LockFile() const {
        return m_szLockDir + "/LCK.." + m_szSlave.substr(5).replace(3, 1, "_");
    }
    // The process number a lock file holds in its text form; 0 when it holds none.
    static int PidIn(const std::string& szFile) {
        std::ifstream in(szFile);
        int nPid = 0;
        in >> nPid;
        return nPid;
    }
    void WaitForRx(int nCount) {
        for (int i = 0; i < 5000 && m_sio.GetRxCount() < nCount; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(m_sio.GetRxCount(), nCount);
    }
    // The far end can hold every byte before the writer has booked its write() in the ring's
    // count, so an empty ring is waited for, not looked at once.
    int WaitForTxEmpty() {
        auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (m_sio.GetTxCount() > 0 && std::chrono::steady_clock::now() < tEnd)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return m_sio.GetTxCount();
    }
    // Nobody reads the master side: blocks go until the pty's buffers are full and a write ends
    // by its time-out with bytes left in the ring. Returns every byte appended.
    std::vector<std::uint8_t> FillUntilHeld() {
        std::vector<std::uint8_t> all;
        std::vector<std::uint8_t> block(CTcommSio::kBufferSize);
        bool bHeld = false;
        for (int i = 0; i < 200 && !bHeld; ++i) {
            for (size_t j = 0; j < block.size(); ++j)
                block[j] = static_cast<std::uint8_t>((all.size() + j) * 31 / 7);
            m_sio.PutBlock(block.data(), static_cast<int>(block.size()));
            all.insert(all.end(), block.begin(), block.end());
            // (The kernel may make room again soon after, so this is looked at only once.)
            bHeld = m_sio.GetTxCount() > 0;
        }
        EXPECT_TRUE(bHeld);
        return all;
    }
    // Opens kPort with a port object of a child process: an open that hangs then fails the test
    // instead of holding it, and the child can first become another user (nobody).
    struct ChildOpen {
        bool bFinished = false;
        int nResult = -1;  // Open's result; 99: the child could not become nobody
        std::string szError;
    };
    ChildOpen OpenInChild(bool bAsNobody) {
        const testing::ChildResult r = testing::RunChild(
            [&] {
                if (bAsNobody && (setgid(65534) != 0 || setuid(65534) != 0 || getuid() != 65534))
                    return 99;
                CTcommSio sio;
                Attach(sio);
                const int nResult = sio.Open(kPort, 9600, 'n', 8, 1, 0);
                const std::string szError = sio.GetLastError();
                sio.Close();
                (void)!write(STDOUT_FILENO, szError.data(), szError.size());
                return nResult;
            },
            {.err = testing::ChildStream::kInherit}, std::chrono::seconds(5));
        ChildOpen outcome;
        outcome.bFinished = r.bStarted && !r.bTimedOut;
        outcome.nResult = r.nExit;
        outcome.szError = r.szOut;
        return outcome;
    }
    std::vector<std::uint8_t> ReadMaster(size_t nCount) {
        std::vector<std::uint8_t> got;
        std::uint8_t buf[4096];
        auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (got.size() < nCount && std::chrono::steady_clock::now() < tEnd) {
            pollfd fd = {m_nMaster, POLLIN, 0};
            if (poll(&fd, 1, 50) <= 0) continue;
            ssize_t n = read(m_nMaster, buf, sizeof buf);
            if (n > 0) got.insert(got.end(), buf, buf + n);
        }
        return got;
    }

    testing::CScopedEnv m_noPortVariable{"PELKAM_COM9", nullptr};
    int m_nMaster = -1;
    std::string m_szSlave;
    std::string m_szLockDir;
    CTcommSio m_sio;
};

TEST_F(PtyPortTest, BytesGoBothWays) {
    ASSERT_EQ(m_sio.Open(kPort, 9600, 'n', 8, 1, 0), 0) << m_sio.GetLastError();
    EXPECT_EQ(m_sio.GetDevicePath(), m_szSlave);
    const std::uint8_t reply[] = {'O', 'K', 0x00, 0xFF, '\n', '\r'};
    ASSERT_EQ(write(m_nMaster, reply, sizeof reply), static_cast<ssize_t>(sizeof reply));
    WaitForRx(6);
    for (std::uint8_t c : reply) EXPECT_EQ(m_sio.GetRxChar(), c);  // raw: nothing translated

    std::vector<std::uint8_t> data(3000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 13);
    // A pty has no modem lines: the calls report failure and nothing else changes.
    EXPECT_EQ(m_sio.RtsOn(), 0);
    EXPECT_EQ(m_sio.RtsOff(), 0);
    m_sio.PutBlock(data.data(), static_cast<int>(data.size()));
    EXPECT_EQ(ReadMaster(data.size()), data);
    EXPECT_EQ(WaitForTxEmpty(), 0);
}

TEST_F(PtyPortTest, EverySpeedOfTheSystemReachesTheLine) {
    ASSERT_EQ(m_sio.Open(kPort, 9600, 'n', 8, 1, 0), 0) << m_sio.GetLastError();
    TtyLine line;
    ASSERT_EQ(GetTtyLine(m_nMaster, &line), 0);
    EXPECT_EQ(line.nBaud, 9600);
    EXPECT_TRUE(line.bCtsFlow);  // the hardware handshake after Open
    for (int nBaud : {19200, 28800, 38400, 9600}) {
        SCOPED_TRACE(nBaud);
        EXPECT_EQ(m_sio.Reconfigure(kPort, nBaud, 'n', 8, 1), 0);
        ASSERT_EQ(GetTtyLine(m_nMaster, &line), 0);
        EXPECT_EQ(line.nBaud, nBaud);
        EXPECT_EQ(line.cParity, 'n');
        EXPECT_EQ(line.nDataBits, 8);
        EXPECT_EQ(line.nStopBits, 1);
        EXPECT_FALSE(line.bCtsFlow || line.bXonIn || line.bXonOut);
    }
    EXPECT_TRUE(m_sio.IsOpen());
}

TEST_F(PtyPortTest, SecondOpenOfTheSamePortIsRefused) {
    ASSERT_EQ(m_sio.Open(kPort, 9600, 'n', 8, 1, 0), 0) << m_sio.GetLastError();
    CTcommSio other;
    Attach(other);
    EXPECT_EQ(other.Open(kPort, 9600, 'n', 8, 1, 0), 1);
    EXPECT_FALSE(other.IsOpen());
    EXPECT_EQ(other.GetLastError(), "Device or resource busy");

    // Another process finds the device taken as well (TIOCEXCL, or flock where root ignores it).
    const testing::ChildResult r = testing::RunChild(
        [&] {
            int fd = open(m_szSlave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            if (fd < 0) return 0;
            return flock(fd, LOCK_EX | LOCK_NB) == 0 ? 1 : 0;
        },
        {.err = testing::ChildStream::kInherit}, std::chrono::seconds(5));
    ASSERT_TRUE(r.bStarted && !r.bTimedOut);
    EXPECT_EQ(r.nExit, 0);

    m_sio.Close();
    EXPECT_EQ(other.Open(kPort, 9600, 'n', 8, 1, 0), 0);
    other.Close();
}

TEST_F(PtyPortTest, UucpLockFileIsHeldWhileOpen) {
    // What the lock folder holds: the lock file is written under a name of its own first, and
    // that name must not stay behind.
    auto files = [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_szLockDir))
            names.push_back(entry.path().string());
        return names;
    };
    ASSERT_EQ(m_sio.Open(kPort, 9600, 'n', 8, 1, 0), 0) << m_sio.GetLastError();
    EXPECT_EQ(PidIn(LockFile()), getpid());
    EXPECT_EQ(files(), std::vector<std::string>{LockFile()});
    m_sio.Close();
    EXPECT_EQ(files(), std::vector<std::string>{});
}

TEST_F(PtyPortTest, LeftoverLockFileIsTakenOverUnlessALiveProcessHoldsIt) {
    pid_t dead = -1;
    {
        testing::CChildProcess child;
        ASSERT_TRUE(child.Fork([] { return 0; }));
        ASSERT_TRUE(child.Wait(std::chrono::seconds(5)).bEnded);
        dead = child.Pid();
    }
    const pid_t live = getppid();
    auto ascii = [](long n) {
        char sz[16];
        std::snprintf(sz, sizeof sz, "%10ld\n", n);
        return std::string(sz);
    };
    auto binary = [](std::int32_t n) {
        return std::string(reinterpret_cast<const char*>(&n), sizeof n);
    };
    struct Case {
        const char* szWhat;
        std::string szBytes;
        bool bHeld;  // by `live`
    };
    const Case kCases[] = {
        {"a process that is gone", ascii(dead), false},
        {"a live process", ascii(live), true},
        {"an empty file", "", false},
        {"random bytes", std::string("\x9c\xff\x00\x13zq\x80\x01\x02", 9), false},
        {"a binary PID of a process that is gone", binary(dead), false},
        {"a binary PID of a live process", binary(live), true},
        {"a PID, a program and a user (minicom's form)",
         "  " + std::to_string(live) + " minicom root\n", true},
        {"digits run into letters", std::to_string(live) + "abc\n", false},
        {"PID 0 (kill would reach the process group)", ascii(0), false},
        {"PID -1 (kill would reach every process)", ascii(-1), false},
        {"this process's own PID, left over", ascii(getpid()), false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.szWhat);
        {
            std::ofstream out(LockFile(), std::ios::binary | std::ios::trunc);
            out << c.szBytes;
        }
        EXPECT_EQ(m_sio.Open(kPort, 9600, 'n', 8, 1, 0), c.bHeld ? 1 : 0) << m_sio.GetLastError();
        if (c.bHeld) {
            // The message names the lock file and the process that holds it.
            const std::string szError = m_sio.GetLastError();
            EXPECT_EQ(szError.rfind("Device or resource busy", 0), 0u) << szError;
            EXPECT_NE(szError.find(LockFile()), std::string::npos) << szError;
            EXPECT_NE(szError.find("process " + std::to_string(live)), std::string::npos)
                << szError;
        } else {
            EXPECT_EQ(PidIn(LockFile()), getpid());  // the stale file was replaced by ours
        }
        m_sio.Close();
        unlink(LockFile().c_str());
    }
}

TEST_F(PtyPortTest, LockOfALiveProcessOfAnotherUserIsHeld) {
    // kill(pid, 0) on a process of another user fails with EPERM: it exists, the lock is held.
    // Root may signal anyone, so as root the open is made by a child running as nobody.
    const bool bRoot = geteuid() == 0;
    struct stat init {};
    if (!bRoot && (stat("/proc/1", &init) != 0 || init.st_uid == getuid()))
        GTEST_SKIP() << "no process of another user to point the lock at";
    const pid_t holder = bRoot ? getpid() : 1;
    {
        std::ofstream out(LockFile());
        out << std::setw(10) << holder << "\n";
    }
    std::string szError;
    int nResult = -1;
    if (!bRoot) {
        nResult = m_sio.Open(kPort, 9600, 'n', 8, 1, 0);
        szError = m_sio.GetLastError();
    } else {
        ASSERT_EQ(chmod(m_szSlave.c_str(), 0666), 0);
        ASSERT_EQ(chmod(m_szLockDir.c_str(), 01777), 0);
        ASSERT_EQ(chmod(LockFile().c_str(), 0644), 0);
        const ChildOpen outcome = OpenInChild(true);
        ASSERT_TRUE(outcome.bFinished);
        ASSERT_NE(outcome.nResult, 99) << "could not become nobody";
        nResult = outcome.nResult;
        szError = outcome.szError;
    }
    EXPECT_EQ(nResult, 1) << szError;
    EXPECT_NE(szError.find("held by process " + std::to_string(holder)), std::string::npos)
        << szError;
    EXPECT_EQ(PidIn(LockFile()), holder);  // left as it was
}

TEST_F(PtyPortTest, SomethingElseInTheLocksPlaceIsReportedAndLeftAlone) {
    const std::string szTarget = m_szLockDir + "/target";
    {
        std::ofstream out(szTarget);
        out << std::setw(10) << getppid() << "\n";
    }
    struct Case {
        const char* szWhat;  // as the message names it
        std::function<int(const std::string&)> make;
        mode_t nType;
    };
    const Case kCases[] = {
        {"FIFO", [](const std::string& sz) { return mkfifo(sz.c_str(), 0644); }, S_IFIFO},
        {"directory", [](const std::string& sz) { return mkdir(sz.c_str(), 0755); }, S_IFDIR},
        {"symbolic link",
         [&](const std::string& sz) { return symlink(szTarget.c_str(), sz.c_str()); }, S_IFLNK},
        {"symbolic link",
         [&](const std::string& sz) { return symlink("/nonexistent/pelkam", sz.c_str()); },
         S_IFLNK},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.szWhat);
        ASSERT_EQ(c.make(LockFile()), 0) << std::strerror(errno);
        const ChildOpen outcome = OpenInChild(false);
        ASSERT_TRUE(outcome.bFinished) << "the open hung";
        EXPECT_EQ(outcome.nResult, 1) << outcome.szError;
        EXPECT_NE(outcome.szError.find(LockFile()), std::string::npos) << outcome.szError;
        EXPECT_NE(outcome.szError.find(c.szWhat), std::string::npos) << outcome.szError;
        // Nothing was removed or followed: the thing is still there, the link's target intact.
        struct stat st {};
        ASSERT_EQ(lstat(LockFile().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, c.nType);
        EXPECT_EQ(PidIn(szTarget), getppid());
        if (c.nType == S_IFDIR) {
            rmdir(LockFile().c_str());
        } else {
            unlink(LockFile().c_str());
        }
    }
}

TEST_F(PtyPortTest, BytesLeftBeforeCloseReachTheFarEnd) {
    // Close's purge throws away what the line still holds; on a pseudo-terminal that is often
    // the last bytes written a moment before.
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(m_sio.Open(kPort, 9600, 'n', 8, 1, 0), 0) << m_sio.GetLastError();
        ASSERT_EQ(m_sio.Reconfigure(kPort, 9600, 'n', 8, 1), 0);
        m_sio.PutChar('a');
        m_sio.PutChar(0x01);
        EXPECT_TRUE(m_sio.WaitUntilSent());
        m_sio.Close();
        EXPECT_EQ(ReadMaster(2), (std::vector<std::uint8_t>{'a', 0x01}));
    }
}

TEST_F(PtyPortTest, WaitUntilSentGivesUpOnAHeldLine) {
    EXPECT_FALSE(m_sio.WaitUntilSent());  // no port
    const struct {
        const char* szWhat;
        int nBaud;
        std::function<void()> hold;
    } kCases[] = {
        // The kernel takes all of it at once; it has two seconds of line time at 9600 bit/s.
        {"the ring empty, the line busy", 9600,
         [&] {
             const std::vector<std::uint8_t> data(2000, 0x55);
             m_sio.PutBlock(data.data(), static_cast<int>(data.size()));
             ASSERT_EQ(WaitForTxEmpty(), 0);
         }},
        {"bytes left in the ring", 38400, [&] { FillUntilHeld(); }},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhat);
        ASSERT_EQ(m_sio.Open(kPort, 9600, 'n', 8, 1, 0), 0) << m_sio.GetLastError();
        ASSERT_EQ(m_sio.Reconfigure(kPort, c.nBaud, 'n', 8, 1), 0);
        c.hold();
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_FALSE(m_sio.WaitUntilSent(200));
        const auto elapsed = std::chrono::steady_clock::now() - t0;
        EXPECT_GE(elapsed, std::chrono::milliseconds(200));
        EXPECT_LT(elapsed, std::chrono::milliseconds(1500));  // a bound, not a speed figure
        m_sio.Close();
    }
}

TEST_F(PtyPortTest, WaitUntilSentEndsWhenTheFarEndHangsUpWithBytesInTheRing) {
    ASSERT_EQ(m_sio.Open(kPort, 9600, 'n', 8, 1, 0), 0) << m_sio.GetLastError();
    ASSERT_EQ(m_sio.Reconfigure(kPort, 38400, 'n', 8, 1), 0);
    FillUntilHeld();
    close(m_nMaster);
    m_nMaster = -1;
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(m_sio.WaitUntilSent(5000));
    // Not the whole limit: the bytes left can never go.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(2500));
}

TEST_F(PtyPortTest, CloseDuringAHeldWriteReturnsPromptly) {
    ASSERT_EQ(m_sio.Open(kPort, 9600, 'n', 8, 1, 0), 0) << m_sio.GetLastError();
    ASSERT_EQ(m_sio.Reconfigure(kPort, 38400, 'n', 8, 1), 0);
    FillUntilHeld();
    // The worker goes on with the rest on transmit-empty, and is held in that write.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto t0 = std::chrono::steady_clock::now();
    m_sio.Close();
    auto elapsed = std::chrono::steady_clock::now() - t0;
    EXPECT_FALSE(m_sio.IsOpen());
    // Without the abort, Close would wait out the write's 1000 ms time-out.
    EXPECT_LT(elapsed, std::chrono::milliseconds(800));
}

TEST_F(PtyPortTest, WriteEndedByItsTimeOutIsFinishedWithoutFurtherAppends) {
    ASSERT_EQ(m_sio.Open(kPort, 9600, 'n', 8, 1, 0), 0) << m_sio.GetLastError();
    ASSERT_EQ(m_sio.Reconfigure(kPort, 38400, 'n', 8, 1), 0);
    std::vector<std::uint8_t> all = FillUntilHeld();
    // The far end takes everything now; the rest must follow on transmit-empty alone.
    EXPECT_EQ(ReadMaster(all.size()), all);
    EXPECT_EQ(WaitForTxEmpty(), 0);
}

TEST_F(PtyPortTest, FarEndClosingEndsTheWaitsWithoutSpinning) {
    ASSERT_EQ(m_sio.Open(kPort, 9600, 'n', 8, 1, 0), 0) << m_sio.GetLastError();
    close(m_nMaster);
    m_nMaster = -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    double dStart = ProcessCpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    double dCpu = ProcessCpuSeconds() - dStart;
    // A fault check, not a speed figure: a worker spinning on the hang-up burns the whole second.
    EXPECT_LT(dCpu, 0.3);
    EXPECT_TRUE(m_sio.IsLost());
    EXPECT_EQ(m_sio.GetLastError(), "Input/output error");
    std::uint8_t c = 0x40;
    m_sio.PutBlock(&c, 1);  // fails at once on the dead line
    auto t0 = std::chrono::steady_clock::now();
    m_sio.Close();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(800));
    EXPECT_FALSE(m_sio.IsOpen());
}

TEST_F(PtyPortTest, TraceRecordsTrafficAndLineChanges) {
    std::string szTrace = m_szLockDir + "/trace.log";
    setenv("PELKAM_TRACE", szTrace.c_str(), 1);
    {
        CTcommSio sio;  // reads PELKAM_TRACE when made
        unsetenv("PELKAM_TRACE");
        Attach(sio);
        ASSERT_EQ(sio.Open(kPort, 9600, 'n', 8, 1, 0), 0) << sio.GetLastError();
        sio.RtsOn();
        sio.RtsOff();
        sio.PutChar(0x40);
        ASSERT_EQ(write(m_nMaster, "OK", 2), 2);
        for (int i = 0; i < 5000 && sio.GetRxCount() < 2; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        sio.Purge();
        sio.Reconfigure(kPort, 28800, 'n', 8, 1);
        sio.Close();
    }
    std::ifstream in(szTrace);
    std::vector<std::string> events;
    std::string szLine;
    while (std::getline(in, szLine)) {
        size_t nSpace = szLine.find(' ');
        ASSERT_NE(nSpace, std::string::npos);
        EXPECT_NO_THROW(std::stod(szLine.substr(0, nSpace))) << szLine;
        std::string szEvent = szLine.substr(nSpace + 1);
        if (szEvent.rfind("open", 0) == 0) szEvent = "open";
        events.push_back(szEvent);
    }
    std::vector<std::string> expected = {"open",     "rts on", "rts off",           "tx 40",
                                         "rx 4f 4b", "purge",  "speed 28800,n,8,1", "close COM9:"};
    EXPECT_EQ(events, expected);
}

}  // namespace
}  // namespace pelkam
