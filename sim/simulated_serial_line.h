// CSimulatedSerialLine: an in-process serial port whose far end is a device model, for tests.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "serial/serial_device.h"
#include "sim/borrowed_serial_device.h"

namespace pelkam {

// The device at the far end of a CSimulatedSerialLine. The line calls these one at a time (never
// two at once, from whichever thread made the host call) and without its own lock held, so a
// model may call the line's device-side functions (SendToHost, SetCts, ...) from inside them.
class SimulatedDevice {
  public:
    virtual ~SimulatedDevice() = default;
    // Bytes the host wrote, reaching the device at time t at nBaud bit/s.
    virtual void OnReceive(const std::uint8_t* pData, int nLength, int nBaud,
                           Clock::MonoTime t) = 0;
    // RTS or DTR set by the host (RtsOn/RtsOff and the like). The RTS that the toggle mode
    // raises around each write is not reported here.
    virtual void OnRts(bool /*bOn*/, Clock::MonoTime /*t*/) {}
    virtual void OnDtr(bool /*bOn*/, Clock::MonoTime /*t*/) {}
    // The host changed the line format (speed, parity, ...).
    virtual void OnLineSettings(const SerialLineSettings& /*settings*/, Clock::MonoTime /*t*/) {}
    virtual void OnPurge(std::uint32_t /*nFlags*/, Clock::MonoTime /*t*/) {}
    virtual void OnOpen(Clock::MonoTime /*t*/) {}
    virtual void OnClose(Clock::MonoTime /*t*/) {}
};

// One call the host made, as the line recorded it.
struct SimulatedCall {
    Clock::MonoTime t{};
    // "Open", "Close", "SetLine", "SetQueueSizes", "SetTimeouts", "BeginWaits", "EndWaits",
    // "SetEventMask", "WaitEvent", "Purge", "SetRts", "ClrRts", "SetDtr", "ClrDtr",
    // "GetModemStatus", "ClearErrors", "Read", "Write", "WaitUntilSent"
    std::string szName;
    // Read: the bytes taken; Write: the bytes the device received.
    std::vector<std::uint8_t> data;
    // SetEventMask: the mask; WaitEvent: the events; Purge: the flags; SetLine: the baud rate;
    // ClearErrors: the errors; GetModemStatus: the status; Write: the length asked for;
    // WaitUntilSent: its time limit.
    std::int64_t nValue = 0;
    bool bOk = true;
    // Write: "timeout" (ended short by its time-out), "held" (CTS held it back, then it went on
    // or ended), "aborted" (purged or closed while held), "failed"; otherwise empty.
    std::string szNote;
};

// The host end implements SerialDevice; a test keeps the line and hands the port object a
// borrowed handle (NewHandle) through CTcommSio::SetDeviceFactory.
//
// Time. Every call is stamped with the test clock (the clock given, else GetClock()). The clock
// is read only on the clock thread (the thread that made the line, or the one SetClockThread
// names), which is the thread that advances a CFakeClock; calls made on other threads (the port
// object's worker) carry the time last read there, so a CFakeClock is never read while it moves.
//
// Bytes from the device. SendToHost queues bytes for the host with a due time of the test clock.
// Due bytes reach the host's input queue when DeliverDue is called, and (unless
// SetAutoDeliver(false)) at the start of every host call made on the clock thread; in the latter
// case the call first waits (at most 2 s) until the worker has taken them, as if they had
// arrived while the caller slept. For deterministic tick-level tests:
//     line.DeliverDue();          // due output now queued at the host
//     line.WaitUntilDrained();    // ... and moved by the worker into the receive ring
// WaitUntilDrained returns true once no input and no event of the mask is left for the host and
// a thread is back blocked in WaitEvent, or at once when no thread waits on the line (closed,
// or no BeginWaits); false after the time limit (a worker held in a write, or a mask that does
// not take them).
//
// Transmit-empty. A write's transmit-empty is delivered the same way as due bytes (DeliverDue or
// the next host call on the clock thread), never while the writing call is still under way, so
// the port object has finished the write that caused it when its worker sees it:
//     line.LimitNextWrite(100); sio.PutBlock(data, 300);   // 100 go, 200 stay in the ring
//     line.DeliverDue(); line.WaitUntilDrained();           // the worker has sent the 200
//
// Faults: LimitNextWrite (a write ended by its time-out after n bytes), FailNextWrite, CTS held
// off (SetCts(false) holds writes while the host asks for CTS output flow; such a write waits in
// real time for CTS, a purge with kPurgeTxAbort, Close or its write time-out), InjectLineError,
// InjectBreak, FailNextSetLine, FailNextBeginWaits, Vanish (every call fails with EIO, Open with
// ENOENT, until Reappear).
class CSimulatedSerialLine : public SerialDevice {
  public:
    explicit CSimulatedSerialLine(Clock* pClock = nullptr);
    ~CSimulatedSerialLine() override;

    std::unique_ptr<SerialDevice> NewHandle() {
        return std::make_unique<CBorrowedSerialDevice>(*this);
    }

    // --- the device side and the test ---
    void SetDevice(SimulatedDevice* pDevice);  // not owned; nullptr: nothing at the far end
    void SetClockThread(std::thread::id id = std::this_thread::get_id());
    void SetAutoDeliver(bool bOn);
    void SendToHost(const std::uint8_t* pData, int nLength);  // due now
    void SendToHost(const std::uint8_t* pData, int nLength, Clock::MonoTime tDue);
    void SendToHost(const std::string& szText) {
        SendToHost(reinterpret_cast<const std::uint8_t*>(szText.data()),
                   static_cast<int>(szText.size()));
    }
    // Moves the bytes due by the test clock into the host's input queue; returns how many.
    int DeliverDue();
    bool WaitUntilDrained(std::chrono::milliseconds limit = std::chrono::milliseconds(5000));
    void SetCts(bool bOn);
    void SetDsr(bool bOn);
    void InjectBreak();
    void InjectLineError(std::uint32_t nErrors);
    void LimitNextWrite(int nBytes);
    void FailNextWrite();
    void FailNextSetLine();
    void FailNextBeginWaits();
    void Vanish();
    void Reappear();

    // --- what the host did ---
    bool IsHostOpen() const;
    std::string Path() const;
    SerialLineSettings Settings() const;
    SerialTimeouts Timeouts() const;
    std::uint32_t EventMask() const;
    bool Rts() const;
    bool Dtr() const;
    bool IsWriteHeld() const;
    int InputQueued() const;
    std::vector<std::uint8_t> Written() const;  // every byte the device received, in order
    std::vector<SimulatedCall> Log() const;
    void ClearLog();

    // --- SerialDevice (the host end) ---
    bool Open(const std::string& szPath) override;
    void Close() override;
    bool IsOpen() const override;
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
    // The device has every byte a write accepted at once: true unless the line is closed or gone.
    bool WaitUntilSent(int nTimeoutMs) override;
    int LastError() const override;

  private:
    struct Pending {
        Clock::MonoTime tDue;
        std::vector<std::uint8_t> bytes;
    };
    using Lock = std::unique_lock<std::mutex>;

    Clock::MonoTime NowLocked();
    // Host-call prologue: stamps the time and, on the clock thread, delivers due bytes.
    Clock::MonoTime EnterLocked(Lock& lock);
    // Moves due bytes and a due transmit-empty to the host; true when it moved anything.
    bool DeliverDueLocked(Clock::MonoTime now, int* pMoved = nullptr);
    bool DrainedLocked() const;
    bool UsableLocked();  // false (errno set) when closed or vanished
    void LogLocked(Clock::MonoTime t, const char* szName, std::int64_t nValue, bool bOk,
                   const std::uint8_t* pData = nullptr, int nLength = 0, const char* szNote = "");
    void Fail(int nErrno) { m_nLastError = nErrno; }
    // Calls the model outside m_mutex, one call at a time.
    template <typename F>
    void CallModel(F f);

    Clock* m_pClock;
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::mutex m_modelMutex;  // taken before m_mutex, never after
    SimulatedDevice* m_pDevice = nullptr;
    std::thread::id m_clockThread;
    Clock::MonoTime m_tLast{};
    bool m_bAutoDeliver = true;

    bool m_bHostOpen = false;
    bool m_bVanished = false;
    std::string m_szPath;
    SerialLineSettings m_settings;
    SerialTimeouts m_timeouts;
    std::uint32_t m_nMask = 0;
    unsigned m_nMaskGen = 0;
    unsigned m_nAbortGen = 0;
    int m_nBlockedWaiters = 0;
    bool m_bWaitsBegun = false;
    bool m_bRts = false;
    bool m_bDtr = false;
    bool m_bCts = true;
    bool m_bDsr = true;
    bool m_bTxEmptyPending = false;      // a write ended; not yet delivered
    bool m_bTxEmptyOwed = false;         // delivered, not yet reported
    std::uint32_t m_nPendingEvents = 0;  // kEvCts, kEvDsr, kEvBreak
    std::uint32_t m_nLineErrors = 0;
    bool m_bWriteHeld = false;

    int m_nLimitNextWrite = -1;
    bool m_bFailNextWrite = false;
    bool m_bFailNextSetLine = false;
    bool m_bFailNextBeginWaits = false;

    std::deque<std::uint8_t> m_input;  // queued at the host
    std::vector<Pending> m_pending;    // not yet due
    std::vector<std::uint8_t> m_written;
    std::vector<SimulatedCall> m_log;
    int m_nLastError = 0;
};

}  // namespace pelkam
