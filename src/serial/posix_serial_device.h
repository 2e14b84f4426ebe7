// CPosixSerialDevice: SerialDevice on a Linux terminal device (termios, ioctl, poll, eventfd).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "serial/serial_device.h"
#include "serial/uucp_lock.h"

namespace pelkam {

class CPosixSerialDevice : public SerialDevice {
  public:
    // szLockDir: where the UUCP lock file LCK..<device> goes; empty: PELKAM_LOCK_DIR from the
    // environment, else /var/lock. A directory that is not writable means no lock file.
    explicit CPosixSerialDevice(std::string szLockDir = {});
    ~CPosixSerialDevice() override;
    CPosixSerialDevice(const CPosixSerialDevice&) = delete;
    CPosixSerialDevice& operator=(const CPosixSerialDevice&) = delete;

    bool Open(const std::string& szPath) override;
    void Close() override;
    bool IsOpen() const override { return m_nFd >= 0 && !m_bGone.load(); }
    bool SetLine(const SerialLineSettings& settings) override;
    bool SetQueueSizes(int nInput, int nOutput) override;
    bool SetTimeouts(const SerialTimeouts& timeouts) override;
    bool BeginWaits() override;
    void EndWaits() override;
    bool SetEventMask(std::uint32_t nMask) override;
    bool WaitEvent(std::uint32_t* pEvents) override;
    bool Purge(std::uint32_t nFlags) override;
    bool Escape(SerialEscape function) override;
    bool GetModemStatus(std::uint32_t* pStatus) override;
    bool ClearErrors(std::uint32_t* pErrors, int* pInQueue) override;
    bool Read(std::uint8_t* pData, int nMax, int* pRead) override;
    bool Write(const std::uint8_t* pData, int nLength, int* pWritten) override;
    bool WaitUntilSent(int nTimeoutMs) override;
    int LastError() const override { return m_nLastError.load(); }
    // After an Open refused by the lock file: the file and who holds it.
    std::string LastErrorDetail() const override { return m_szErrorDetail; }

    int Fd() const { return m_nFd; }
    std::string LockFile() const { return m_lock.File(); }

  private:
    bool Fail(int nErrno);
    bool Gone();  // marks the device hung up; always false
    bool OutputDrained();
    bool DrainOutput(long long nDeadlineUs);
    // Rests up to nMs, woken early by a purge; false when a kPurgeTxAbort since the abort
    // generation nGen ended the rest.
    bool RestUnlessAborted(unsigned nGen, int nMs);
    // Books nBytes written at nStartUs on the line's time (m_nLineFreeUs).
    void BookLineTime(long long nStartUs, int nBytes);
    bool SetModemLine(int nLine, bool bOn);
    // The wait's look at CTS and DSR (when the mask asks and the driver answers): the lines that
    // changed since the last look go into *pEvents; false when the device vanished.
    bool CheckModemLines(std::uint32_t nMask, std::uint32_t* pEvents);
    // How long one poll of the wait may block (-1: until the tty or the wake-up): the look for
    // transmit-empty, backing off from *pnTxPollMs, and the modem lines' look.
    int PollTimeoutMs(std::uint32_t nMask, int* pnTxPollMs) const;

    CUucpLock m_lock;             // released at Close
    std::string m_szErrorDetail;  // Open only
    int m_nFd = -1;
    int m_nAbortFd = -1;  // eventfd that ends a write (kPurgeTxAbort)
    std::mutex m_waitFdLock;
    int m_nWaitFd = -1;  // eventfd that ends an event wait (SetEventMask), BeginWaits..EndWaits
    std::atomic<std::uint32_t> m_nMask{0};
    std::atomic<unsigned> m_nMaskGen{0};
    std::atomic<unsigned> m_nAbortGen{0};
    std::atomic<bool> m_bTxEmptyOwed{false};
    std::atomic<bool> m_bGone{false};
    std::atomic<bool> m_bManualToggle{false};  // RTS raised around each write by us
    std::atomic<bool> m_bRs485{false};         // the driver raises RTS while sending
    std::atomic<int> m_nLastError{0};
    std::atomic<long long> m_nCharUs{1042};   // one character's time on the line (10 bits)
    std::atomic<long long> m_nLineFreeUs{0};  // when the last byte written has left, at best
    SerialTimeouts m_timeouts;                // set before the worker starts
    // Modem lines as last seen by a wait (worker only); polled only when the driver answers.
    bool m_bModemPoll = false;
    std::uint32_t m_nLastModem = 0;
    std::mutex m_errorLock;
    bool m_bCounters = false;  // TIOCGICOUNT works
    int m_nCounts[5] = {};     // frame, overrun, parity, brk, buf_overrun as last seen
};

}  // namespace pelkam
