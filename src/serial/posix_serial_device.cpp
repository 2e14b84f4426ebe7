// The serial port on Linux: exclusive open, raw line, event wait by poll, timed writes.
#include "serial/posix_serial_device.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "serial/termios2_line.h"

namespace pelkam {

namespace {

// While a transmit-empty is owed, or the modem lines are watched, the wait looks this often.
// A line held back by flow control can keep the output queue full for long: the look for
// transmit-empty starts every 2 ms and backs off to every 50 ms.
constexpr int kTxEmptyPollMs = 2;
constexpr int kTxEmptyPollMaxMs = 50;
constexpr int kModemPollMs = 20;
// What the kernel's output count does not show: a USB adapter's own buffer, and on a
// pseudo-terminal the bytes still on their way to the far end. A wait for the end of sending
// lasts this long after the last byte's time on the line.
constexpr long long kSentSettleUs = 20000;

long long NowUs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// poll's milliseconds for the time up to a deadline, rounded up so a wait never ends early.
int MsUntil(long long nDeadlineUs) {
    long long nLeft = nDeadlineUs - NowUs();
    return nLeft <= 0 ? 0 : static_cast<int>((nLeft + 999) / 1000);
}

void Signal(int fd) {
    if (fd < 0) return;
    std::uint64_t n = 1;
    while (::write(fd, &n, sizeof n) < 0 && errno == EINTR) {
    }
}

void Drain(int fd) {
    std::uint64_t n;
    while (::read(fd, &n, sizeof n) > 0) {
    }
}

bool IsRefusal(int nErrno) { return nErrno == ENOTTY || nErrno == EINVAL || nErrno == ENOSYS; }

std::uint32_t ModemBits(int nTiocm) {
    return ((nTiocm & TIOCM_CTS) ? kMsCtsOn : 0) | ((nTiocm & TIOCM_DSR) ? kMsDsrOn : 0) |
           ((nTiocm & TIOCM_RNG) ? kMsRingOn : 0) | ((nTiocm & TIOCM_CAR) ? kMsRlsdOn : 0);
}

std::string LockDir(std::string szLockDir) {
    return szLockDir.empty() ? DefaultLockDir() : szLockDir;
}

}  // namespace

CPosixSerialDevice::CPosixSerialDevice(std::string szLockDir)
    : m_lock(LockDir(std::move(szLockDir))) {}

CPosixSerialDevice::~CPosixSerialDevice() {
    EndWaits();
    Close();
}

bool CPosixSerialDevice::Fail(int nErrno) {
    m_nLastError.store(nErrno);
    return false;
}

bool CPosixSerialDevice::Gone() {
    m_bGone.store(true);
    return Fail(EIO);
}

bool CPosixSerialDevice::Open(const std::string& szPath) {
    m_szErrorDetail.clear();
    if (m_nFd >= 0) return Fail(EBUSY);
    int fd = ::open(szPath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Fail(errno);
    if (!::isatty(fd)) {
        ::close(fd);
        return Fail(ENOTTY);
    }
    // flock first: TIOCEXCL does not stop root, and it does not stop this process either.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int nErr = errno == EWOULDBLOCK ? EBUSY : errno;
        ::close(fd);
        return Fail(nErr);
    }
    if (::ioctl(fd, TIOCEXCL) != 0 && !IsRefusal(errno)) {
        int nErr = errno;
        ::close(fd);
        return Fail(nErr);
    }
    if (!m_lock.Take(szPath)) {
        m_szErrorDetail = m_lock.Detail();
        ::ioctl(fd, TIOCNXCL);
        ::close(fd);
        return Fail(m_lock.Error());
    }
    m_nAbortFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_nAbortFd < 0) {
        int nErr = errno;
        m_lock.Release();
        ::ioctl(fd, TIOCNXCL);
        ::close(fd);
        return Fail(nErr);
    }
    // Raw at once, so nothing is echoed back to the device before the line is set.
    TtyLine line;
    SetTtyLine(fd, line);
    m_nFd = fd;
    m_bGone.store(false);
    m_bTxEmptyOwed.store(false);
    m_nMask.store(0);
    serial_icounter_struct counts;
    m_bCounters = ::ioctl(fd, TIOCGICOUNT, &counts) == 0;
    if (m_bCounters) {
        m_nCounts[0] = counts.frame;
        m_nCounts[1] = counts.overrun;
        m_nCounts[2] = counts.parity;
        m_nCounts[3] = counts.brk;
        m_nCounts[4] = counts.buf_overrun;
    }
    return true;
}

void CPosixSerialDevice::Close() {
    if (m_nFd < 0) return;
    if (m_bRs485.load()) {
        serial_rs485 rs485{};
        ::ioctl(m_nFd, TIOCSRS485, &rs485);
        m_bRs485.store(false);
    }
    ::ioctl(m_nFd, TIOCNXCL);
    ::close(m_nFd);
    m_nFd = -1;
    if (m_nAbortFd >= 0) ::close(m_nAbortFd);
    m_nAbortFd = -1;
    m_lock.Release();
}

bool CPosixSerialDevice::SetModemLine(int nLine, bool bOn) {
    if (m_nFd < 0) return Fail(EBADF);
    int nBits = nLine;
    if (::ioctl(m_nFd, bOn ? TIOCMBIS : TIOCMBIC, &nBits) != 0) return Fail(errno);
    return true;
}

bool CPosixSerialDevice::SetLine(const SerialLineSettings& settings) {
    if (m_nFd < 0) return Fail(EBADF);
    TtyLine line;
    line.nBaud = settings.nBaud;
    line.cParity = settings.cParity;
    line.nDataBits = settings.nDataBits;
    line.nStopBits = settings.nStopBits;
    line.bParityCheck = settings.bParityCheck;
    // Linux has CTS output flow only together with RTS input flow (CRTSCTS); DSR output flow,
    // DSR sensitivity, the DTR handshake, NUL discarding and the XON/XOFF limits have no
    // equivalent and are not applied.
    line.bCtsFlow = settings.bOutxCtsFlow || settings.rtsControl == RtsControl::kHandshake;
    line.bXonOut = settings.bOutX;
    line.bXonIn = settings.bInX;
    if (int nErr = SetTtyLine(m_nFd, line); nErr != 0) return Fail(nErr);
    if (settings.nBaud > 0) {
        const long long nBits =
            1 + settings.nDataBits + (settings.cParity == 'n' ? 0 : 1) + settings.nStopBits;
        m_nCharUs.store((nBits * 1000000 + settings.nBaud - 1) / settings.nBaud);
    }

    bool bToggle = settings.rtsControl == RtsControl::kToggle;
    if (bToggle && !m_bRs485.load()) {
        serial_rs485 rs485{};
        rs485.flags = SER_RS485_ENABLED | SER_RS485_RTS_ON_SEND;
        if (::ioctl(m_nFd, TIOCSRS485, &rs485) == 0) m_bRs485.store(true);
    } else if (!bToggle && m_bRs485.load()) {
        serial_rs485 rs485{};
        ::ioctl(m_nFd, TIOCSRS485, &rs485);
        m_bRs485.store(false);
    }
    m_bManualToggle.store(bToggle && !m_bRs485.load());
    // The line modes take the lines to their resting state; a pseudo-terminal refuses quietly.
    if (settings.dtrControl == DtrControl::kDisable)
        SetModemLine(TIOCM_DTR, false);
    else
        SetModemLine(TIOCM_DTR, true);
    if (settings.rtsControl == RtsControl::kEnable || settings.rtsControl == RtsControl::kHandshake)
        SetModemLine(TIOCM_RTS, true);
    else if (!m_bRs485.load())
        SetModemLine(TIOCM_RTS, false);
    return true;
}

bool CPosixSerialDevice::SetQueueSizes(int, int) {
    // The kernel sizes its own queues; the request is a recommendation anyway.
    return m_nFd >= 0 ? true : Fail(EBADF);
}

bool CPosixSerialDevice::SetTimeouts(const SerialTimeouts& timeouts) {
    if (m_nFd < 0) return Fail(EBADF);
    m_timeouts = timeouts;
    return true;
}

bool CPosixSerialDevice::BeginWaits() {
    if (m_nFd < 0) return Fail(EBADF);
    int fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (fd < 0) return Fail(errno);
    {
        std::lock_guard<std::mutex> lock(m_waitFdLock);
        m_nWaitFd = fd;
    }
    int nTiocm = 0;
    m_bModemPoll = ::ioctl(m_nFd, TIOCMGET, &nTiocm) == 0;
    m_nLastModem = m_bModemPoll ? ModemBits(nTiocm) : 0;
    return true;
}

void CPosixSerialDevice::EndWaits() {
    std::lock_guard<std::mutex> lock(m_waitFdLock);
    if (m_nWaitFd >= 0) ::close(m_nWaitFd);
    m_nWaitFd = -1;
}

bool CPosixSerialDevice::SetEventMask(std::uint32_t nMask) {
    if (m_nFd < 0) return Fail(EBADF);
    m_nMask.store(nMask);
    m_nMaskGen.fetch_add(1);
    std::lock_guard<std::mutex> lock(m_waitFdLock);
    Signal(m_nWaitFd);
    return true;
}

bool CPosixSerialDevice::OutputDrained() {
    int nQueued = 0;
    if (::ioctl(m_nFd, TIOCOUTQ, &nQueued) != 0) {
        // A hung-up tty answers EIO: nothing it holds will leave, so there is nothing to wait for.
        if (errno == EIO) Gone();
        return true;
    }
    if (nQueued > 0) return false;
    // The queue may be empty while the last byte is still in the shift register.
    unsigned nLsr = 0;
    if (::ioctl(m_nFd, TIOCSERGETLSR, &nLsr) == 0 && !(nLsr & TIOCSER_TEMT)) return false;
    return true;
}

bool CPosixSerialDevice::CheckModemLines(std::uint32_t nMask, std::uint32_t* pEvents) {
    if (!(nMask & (kEvCts | kEvDsr)) || !m_bModemPoll) return true;
    int nTiocm = 0;
    if (::ioctl(m_nFd, TIOCMGET, &nTiocm) != 0) {
        if (errno == EIO) return Gone();
        // A driver that stops answering is not asked again.
        m_bModemPoll = false;
        return true;
    }
    const std::uint32_t nNow = ModemBits(nTiocm);
    const std::uint32_t nChanged = nNow ^ m_nLastModem;
    m_nLastModem = nNow;
    if (nChanged & kMsCtsOn) *pEvents |= kEvCts;
    if (nChanged & kMsDsrOn) *pEvents |= kEvDsr;
    return true;
}

int CPosixSerialDevice::PollTimeoutMs(std::uint32_t nMask, int* pnTxPollMs) const {
    int nTimeout = -1;  // nothing to look at: wait for the tty or the wake-up
    if ((nMask & kEvTxEmpty) && m_bTxEmptyOwed.load()) {
        nTimeout = *pnTxPollMs;
        *pnTxPollMs = std::min(*pnTxPollMs * 2, kTxEmptyPollMaxMs);
    }
    if ((nMask & (kEvCts | kEvDsr)) && m_bModemPoll && (nTimeout < 0 || nTimeout > kModemPollMs))
        nTimeout = kModemPollMs;
    return nTimeout;
}

bool CPosixSerialDevice::WaitEvent(std::uint32_t* pEvents) {
    *pEvents = 0;
    if (m_nFd < 0) return Fail(EBADF);
    if (m_bGone.load()) return Fail(EIO);
    unsigned nGen = m_nMaskGen.load();
    std::uint32_t nMask = m_nMask.load();
    if (nMask == 0) return Fail(EINVAL);
    int nWaitFd;
    {
        std::lock_guard<std::mutex> lock(m_waitFdLock);
        nWaitFd = m_nWaitFd;
    }
    if (nWaitFd < 0) return Fail(EINVAL);
    int nTxPollMs = kTxEmptyPollMs;
    for (;;) {
        std::uint32_t nEvents = 0;
        if ((nMask & kEvTxEmpty) && m_bTxEmptyOwed.load() && OutputDrained()) {
            m_bTxEmptyOwed.store(false);
            nEvents |= kEvTxEmpty;
        }
        if (!CheckModemLines(nMask, &nEvents)) return false;
        pollfd fds[2] = {{m_nFd, static_cast<short>((nMask & kEvRxChar) ? POLLIN : 0), 0},
                         {nWaitFd, POLLIN, 0}};
        const int nTimeout = PollTimeoutMs(nMask, &nTxPollMs);
        // With events in hand only look, do not wait.
        int nReady = ::poll(fds, 2, (nEvents & nMask) ? 0 : nTimeout);
        if (nReady < 0) {
            if (errno == EINTR) continue;
            return Fail(errno);
        }
        if (fds[1].revents & POLLIN) {
            Drain(nWaitFd);
            if (m_nMaskGen.load() != nGen) {
                *pEvents = 0;
                return true;
            }
        }
        if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) return Gone();
        if (fds[0].revents & POLLIN) nEvents |= kEvRxChar;
        nEvents &= nMask;
        if (nEvents) {
            *pEvents = nEvents;
            return true;
        }
    }
}

bool CPosixSerialDevice::Purge(std::uint32_t nFlags) {
    if (m_nFd < 0) return Fail(EBADF);
    if (nFlags & kPurgeTxAbort) {
        m_nAbortGen.fetch_add(1);
        Signal(m_nAbortFd);
    }
    bool bOk = true;
    int nQueue = -1;
    if ((nFlags & kPurgeTxClear) && (nFlags & kPurgeRxClear))
        nQueue = TCIOFLUSH;
    else if (nFlags & kPurgeTxClear)
        nQueue = TCOFLUSH;
    else if (nFlags & kPurgeRxClear)
        nQueue = TCIFLUSH;
    if (nQueue >= 0 && ::tcflush(m_nFd, nQueue) != 0) bOk = Fail(errno);
    return bOk;
}

bool CPosixSerialDevice::Escape(SerialEscape function) {
    switch (function) {
        case SerialEscape::kSetRts:
            return SetModemLine(TIOCM_RTS, true);
        case SerialEscape::kClrRts:
            return SetModemLine(TIOCM_RTS, false);
        case SerialEscape::kSetDtr:
            return SetModemLine(TIOCM_DTR, true);
        case SerialEscape::kClrDtr:
            return SetModemLine(TIOCM_DTR, false);
    }
    return Fail(EINVAL);
}

bool CPosixSerialDevice::GetModemStatus(std::uint32_t* pStatus) {
    if (m_nFd < 0) return Fail(EBADF);
    int nTiocm = 0;
    if (::ioctl(m_nFd, TIOCMGET, &nTiocm) != 0) return Fail(errno);
    *pStatus = ModemBits(nTiocm);
    return true;
}

bool CPosixSerialDevice::ClearErrors(std::uint32_t* pErrors, int* pInQueue) {
    if (m_nFd < 0) return Fail(EBADF);
    if (m_bGone.load()) return Fail(EIO);
    int nQueued = 0;
    if (::ioctl(m_nFd, FIONREAD, &nQueued) != 0) return Fail(errno);
    std::uint32_t nErrors = 0;
    serial_icounter_struct counts;
    // Both threads clear errors (the worker before reads, the owner after a failed write).
    std::lock_guard<std::mutex> lock(m_errorLock);
    if (m_bCounters && ::ioctl(m_nFd, TIOCGICOUNT, &counts) == 0) {
        const int nNow[5] = {counts.frame, counts.overrun, counts.parity, counts.brk,
                             counts.buf_overrun};
        const std::uint32_t kBits[5] = {kCeFrame, kCeOverrun, kCeRxParity, kCeBreak, kCeRxOver};
        for (int i = 0; i < 5; ++i) {
            if (nNow[i] != m_nCounts[i]) nErrors |= kBits[i];
            m_nCounts[i] = nNow[i];
        }
    }
    if (pErrors) *pErrors = nErrors;
    if (pInQueue) *pInQueue = nQueued;
    return true;
}

bool CPosixSerialDevice::Read(std::uint8_t* pData, int nMax, int* pRead) {
    *pRead = 0;
    if (m_nFd < 0) return Fail(EBADF);
    if (nMax <= 0) return true;
    for (;;) {
        ssize_t n = ::read(m_nFd, pData, static_cast<size_t>(nMax));
        if (n >= 0) {
            *pRead = static_cast<int>(n);
            return true;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN) return true;
        if (errno == EIO) return Gone();
        return Fail(errno);
    }
}

bool CPosixSerialDevice::DrainOutput(long long nDeadlineUs) {
    // tcdrain could wait for ever on a held line; this waits at most until the deadline and
    // gives way to an abort.
    unsigned nGen = m_nAbortGen.load();
    while (!OutputDrained()) {
        if (nDeadlineUs >= 0 && NowUs() >= nDeadlineUs) return false;
        if (!RestUnlessAborted(nGen, 1)) return false;
    }
    return true;
}

bool CPosixSerialDevice::RestUnlessAborted(unsigned nGen, int nMs) {
    pollfd fd = {m_nAbortFd, POLLIN, 0};
    if (::poll(&fd, 1, nMs) <= 0) return true;
    Drain(m_nAbortFd);
    return m_nAbortGen.load() == nGen;
}

void CPosixSerialDevice::BookLineTime(long long nStartUs, int nBytes) {
    // The bytes go out after those still on the line, one character time each.
    long long nFree = m_nLineFreeUs.load();
    long long nNew;
    do {
        nNew = (nFree > nStartUs ? nFree : nStartUs) + nBytes * m_nCharUs.load();
    } while (!m_nLineFreeUs.compare_exchange_weak(nFree, nNew));
}

bool CPosixSerialDevice::WaitUntilSent(int nTimeoutMs) {
    if (m_nFd < 0) return Fail(EBADF);
    if (m_bGone.load()) return Fail(EIO);
    const long long nDeadlineUs = NowUs() + static_cast<long long>(std::max(0, nTimeoutMs)) * 1000;
    if (!DrainOutput(nDeadlineUs)) return Fail(ETIMEDOUT);
    // The bytes still on their way when the far end hung up never arrive.
    if (m_bGone.load()) return Fail(EIO);
    const long long nSentUs = m_nLineFreeUs.load() + kSentSettleUs;
    unsigned nGen = m_nAbortGen.load();
    for (long long nNow; (nNow = NowUs()) < nSentUs;) {
        if (nNow >= nDeadlineUs) return Fail(ETIMEDOUT);
        if (!RestUnlessAborted(nGen, MsUntil(std::min(nSentUs, nDeadlineUs)))) {
            return Fail(ETIMEDOUT);
        }
    }
    return true;
}

bool CPosixSerialDevice::Write(const std::uint8_t* pData, int nLength, int* pWritten) {
    *pWritten = 0;
    if (m_nFd < 0) return Fail(EBADF);
    if (m_bGone.load()) return Fail(EIO);
    if (nLength <= 0) return true;
    unsigned nGen = m_nAbortGen.load();
    long long nLimit = static_cast<long long>(m_timeouts.nWriteTotalMultiplier) * nLength +
                       m_timeouts.nWriteTotalConstant;
    const long long nStartUs = NowUs();
    long long nDeadline = nLimit > 0 ? nStartUs + nLimit * 1000 : -1;
    bool bToggle = m_bManualToggle.load();
    if (bToggle) SetModemLine(TIOCM_RTS, true);
    int nDone = 0;
    bool bOk = true;
    while (nDone < nLength) {
        ssize_t n = ::write(m_nFd, pData + nDone, static_cast<size_t>(nLength - nDone));
        if (n > 0) {
            nDone += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) {
            bOk = errno == EIO ? Gone() : Fail(errno);
            break;
        }
        int nWaitMs = -1;
        if (nDeadline >= 0) {
            if (NowUs() >= nDeadline) break;  // the time-out: what went so far counts
            nWaitMs = MsUntil(nDeadline);
        }
        pollfd fds[2] = {{m_nFd, POLLOUT, 0}, {m_nAbortFd, POLLIN, 0}};
        int nReady = ::poll(fds, 2, nWaitMs);
        if (nReady < 0 && errno != EINTR) {
            bOk = Fail(errno);
            break;
        }
        if (fds[1].revents & POLLIN) {
            Drain(m_nAbortFd);
            if (m_nAbortGen.load() != nGen) {
                bOk = Fail(ECANCELED);
                break;
            }
        }
        if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            bOk = Gone();
            break;
        }
    }
    if (bToggle) {
        DrainOutput(nDeadline);
        SetModemLine(TIOCM_RTS, false);
    }
    if (nDone > 0) {
        BookLineTime(nStartUs, nDone);
        m_bTxEmptyOwed.store(true);
        // A wait under way looks for transmit-empty only once woken.
        std::lock_guard<std::mutex> lock(m_waitFdLock);
        Signal(m_nWaitFd);
    }
    *pWritten = nDone;
    return bOk;
}

}  // namespace pelkam
