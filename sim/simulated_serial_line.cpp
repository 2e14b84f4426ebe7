// The in-process serial line: host end, device-side controls, faults and the call log.
#include "sim/simulated_serial_line.h"

#include <algorithm>
#include <cerrno>

namespace pelkam {

namespace {
// A typical host call stamps the time, delivers due device output, checks that the line is usable,
// logs itself and changes the shared state, all under m_mutex. Calls that concern the device then
// release that mutex and tell the model through CallModel. Device output goes the other way:
// SendToHost sorts it into m_pending, DeliverDueLocked moves it into m_input and Read takes it
// out. One condition variable serves blocked WaitEvent calls, held writes and drain waits, so a
// waker notifies all of them and each rechecks its own condition.
constexpr std::chrono::milliseconds kAutoDrainLimit{2000};
}

CSimulatedSerialLine::CSimulatedSerialLine(Clock* pClock)
    : m_pClock(pClock), m_clockThread(std::this_thread::get_id()) {
    Lock lock(m_mutex);
    // Seeds the stored time, so a call from another thread that comes before the first one on the
    // clock thread carries a real time and not the epoch.
    m_tLast = NowLocked();
}

CSimulatedSerialLine::~CSimulatedSerialLine() = default;

// m_modelMutex stays locked for the whole callback, m_mutex only while the pointer is read. A
// callback may therefore use functions that take just m_mutex, such as SendToHost or SetCts, but
// must not call SetDevice or a host call that itself ends in CallModel: that would lock
// m_modelMutex twice on one thread.
template <typename F>
void CSimulatedSerialLine::CallModel(F f) {
    std::lock_guard<std::mutex> model(m_modelMutex);
    SimulatedDevice* pDevice;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        pDevice = m_pDevice;
    }
    if (pDevice) f(*pDevice);
}

Clock::MonoTime CSimulatedSerialLine::NowLocked() {
    // Without a clock of its own the line asks GetClock() at each read, so a global clock replaced
    // later is picked up.
    if (std::this_thread::get_id() == m_clockThread)
        m_tLast = (m_pClock ? *m_pClock : GetClock()).Monotonic();
    return m_tLast;
}

// The wait in here releases the lock, so the line may be closed or vanish meanwhile. Callers must
// test the state after this call, not before it. The time returned is the one from before the
// wait.
Clock::MonoTime CSimulatedSerialLine::EnterLocked(Lock& lock) {
    Clock::MonoTime now = NowLocked();
    // The order of the tests matters: delivery happens only on the clock thread, and the wait only
    // if something was moved and a worker could take it. With no BeginWaits or a zero mask nobody
    // would fetch the bytes. The result of the wait is ignored, so a stuck worker delays the call
    // but does not fail it.
    if (m_bAutoDeliver && std::this_thread::get_id() == m_clockThread && DeliverDueLocked(now) &&
        m_bWaitsBegun && m_nMask != 0) {
        m_cv.wait_for(lock, kAutoDrainLimit, [this] { return DrainedLocked(); });
    }
    return now;
}

bool CSimulatedSerialLine::DeliverDueLocked(Clock::MonoTime now, int* pMoved) {
    int nMoved = 0;
    // If the mask does not ask for transmit-empty, it stays pending and a later delivery hands it
    // over once the mask does.
    bool bTxEmpty = m_bTxEmptyPending && (m_nMask & kEvTxEmpty);
    if (bTxEmpty) {
        m_bTxEmptyPending = false;
        m_bTxEmptyOwed = true;
    }
    // Pending entries are kept in due order (stable for equal times).
    auto it = m_pending.begin();
    // An entry due exactly now counts as due. With entries at 10, 20, 20 and 35 ms and now at 20
    // ms, the first three move in one go and the last stays.
    while (it != m_pending.end() && it->tDue <= now) {
        m_input.insert(m_input.end(), it->bytes.begin(), it->bytes.end());
        nMoved += static_cast<int>(it->bytes.size());
        ++it;
    }
    m_pending.erase(m_pending.begin(), it);
    if (nMoved > 0 || bTxEmpty) m_cv.notify_all();
    // The count covers bytes only, while the return value is also true for a transmit-empty alone.
    if (pMoved) *pMoved = nMoved;
    return nMoved > 0 || bTxEmpty;
}

bool CSimulatedSerialLine::DrainedLocked() const {
    if (!m_bHostOpen || m_bVanished || !m_bWaitsBegun) return true;  // nobody to wait for
    // Received bytes are not counted among the events here, since the test for an empty m_input
    // covers them.
    bool bEventsLeft = (m_bTxEmptyOwed && (m_nMask & kEvTxEmpty)) || (m_nPendingEvents & m_nMask);
    // An empty queue is not enough: the worker may have read the bytes and still be storing them.
    // Only when it is blocked in WaitEvent again has it finished with them.
    return m_input.empty() && !bEventsLeft && m_nBlockedWaiters > 0;
}

bool CSimulatedSerialLine::UsableLocked() {
    // Vanished is tested first, so a line that is both closed and vanished reports EIO.
    if (m_bVanished) {
        Fail(EIO);
        return false;
    }
    if (!m_bHostOpen) {
        Fail(EBADF);
        return false;
    }
    return true;
}

void CSimulatedSerialLine::LogLocked(Clock::MonoTime t, const char* szName, std::int64_t nValue,
                                     bool bOk, const std::uint8_t* pData, int nLength,
                                     const char* szNote) {
    SimulatedCall call;
    call.t = t;
    call.szName = szName;
    call.nValue = nValue;
    call.bOk = bOk;
    // The bytes are copied, because the caller's buffer may be gone when the log is read.
    if (pData && nLength > 0) call.data.assign(pData, pData + nLength);
    call.szNote = szNote;
    m_log.push_back(std::move(call));
}

// ---- device side ----

void CSimulatedSerialLine::SetDevice(SimulatedDevice* pDevice) {
    // Waits for a running callback to end, so after this returns the former device gets no more
    // calls and may be destroyed.
    std::lock_guard<std::mutex> model(m_modelMutex);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pDevice = pDevice;
}

void CSimulatedSerialLine::SetClockThread(std::thread::id id) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_clockThread = id;
}

void CSimulatedSerialLine::SetAutoDeliver(bool bOn) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bAutoDeliver = bOn;
}

void CSimulatedSerialLine::SendToHost(const std::uint8_t* pData, int nLength) {
    Lock lock(m_mutex);
    Clock::MonoTime now = NowLocked();
    // Released because the other overload locks m_mutex itself, and a std::mutex cannot be locked
    // twice by one thread.
    lock.unlock();
    SendToHost(pData, nLength, now);
}

void CSimulatedSerialLine::SendToHost(const std::uint8_t* pData, int nLength,
                                      Clock::MonoTime tDue) {
    if (!pData || nLength <= 0) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    // upper_bound places the entry behind those with the same due time, which keeps bytes in the
    // order they were sent. With entries due at 5, 10, 10 and 15, a new one due at 10 goes just
    // before 15.
    auto it = std::upper_bound(m_pending.begin(), m_pending.end(), tDue,
                               [](Clock::MonoTime t, const Pending& p) { return t < p.tDue; });
    m_pending.insert(it, Pending{tDue, std::vector<std::uint8_t>(pData, pData + nLength)});
}

int CSimulatedSerialLine::DeliverDue() {
    Lock lock(m_mutex);
    int nMoved = 0;
    DeliverDueLocked(NowLocked(), &nMoved);
    return nMoved;
}

bool CSimulatedSerialLine::WaitUntilDrained(std::chrono::milliseconds limit) {
    Lock lock(m_mutex);
    return m_cv.wait_for(lock, limit, [this] { return DrainedLocked(); });
}

void CSimulatedSerialLine::SetCts(bool bOn) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only a change makes an event, in either direction; setting the same level again does
    // nothing.
    if (m_bCts == bOn) return;
    m_bCts = bOn;
    m_nPendingEvents |= kEvCts;
    // Wakes a write held for CTS as well as a thread in WaitEvent.
    m_cv.notify_all();
}

void CSimulatedSerialLine::SetDsr(bool bOn) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_bDsr == bOn) return;
    m_bDsr = bOn;
    m_nPendingEvents |= kEvDsr;
    m_cv.notify_all();
}

// A break shows up twice: as an event that WaitEvent reports once, and as an error bit that stays
// until ClearErrors.
void CSimulatedSerialLine::InjectBreak() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_nPendingEvents |= kEvBreak;
    m_nLineErrors |= kCeBreak;
    m_cv.notify_all();
}

void CSimulatedSerialLine::InjectLineError(std::uint32_t nErrors) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Errors add up until ClearErrors takes them. Nobody is woken, as no wait depends on them.
    m_nLineErrors |= nErrors;
}

void CSimulatedSerialLine::LimitNextWrite(int nBytes) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Negative values become 0, because -1 in this field means no limit. A limit of 0 makes the
    // next write accept nothing.
    m_nLimitNextWrite = std::max(0, nBytes);
}

void CSimulatedSerialLine::FailNextWrite() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bFailNextWrite = true;
}

void CSimulatedSerialLine::FailNextSetLine() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bFailNextSetLine = true;
}

void CSimulatedSerialLine::FailNextBeginWaits() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bFailNextBeginWaits = true;
}

// Ends blocked waits and held writes with an error. m_bHostOpen is left as it is, so IsHostOpen
// can still be true while IsOpen is false, and after Reappear a port that was not closed works
// again without Open.
void CSimulatedSerialLine::Vanish() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bVanished = true;
    m_input.clear();
    m_cv.notify_all();
}

void CSimulatedSerialLine::Reappear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bVanished = false;
}

// ---- observers ----

bool CSimulatedSerialLine::IsHostOpen() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bHostOpen;
}
std::string CSimulatedSerialLine::Path() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_szPath;
}
SerialLineSettings CSimulatedSerialLine::Settings() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_settings;
}
SerialTimeouts CSimulatedSerialLine::Timeouts() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_timeouts;
}
std::uint32_t CSimulatedSerialLine::EventMask() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nMask;
}
bool CSimulatedSerialLine::Rts() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bRts;
}
bool CSimulatedSerialLine::Dtr() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bDtr;
}
bool CSimulatedSerialLine::IsWriteHeld() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bWriteHeld;
}
int CSimulatedSerialLine::InputQueued() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_input.size());
}
std::vector<std::uint8_t> CSimulatedSerialLine::Written() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_written;
}
std::vector<SimulatedCall> CSimulatedSerialLine::Log() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_log;
}
void CSimulatedSerialLine::ClearLog() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_log.clear();
}

// ---- host end ----

bool CSimulatedSerialLine::Open(const std::string& szPath) {
    Clock::MonoTime t;
    {
        Lock lock(m_mutex);
        t = EnterLocked(lock);
        bool bOk = false;
        if (m_bVanished)
            Fail(ENOENT);
        else if (m_bHostOpen)
            Fail(EBUSY);
        else
            bOk = true;
        // The attempt is logged even when it fails, with the path as the entry's data.
        LogLocked(t, "Open", 0, bOk, reinterpret_cast<const std::uint8_t*>(szPath.data()),
                  static_cast<int>(szPath.size()));
        if (!bOk) return false;
        m_bHostOpen = true;
        m_szPath = szPath;
        // Each opening starts with no events and a zero mask, so WaitEvent fails until
        // SetEventMask is called.
        m_nMask = 0;
        m_bTxEmptyOwed = false;
        m_bTxEmptyPending = false;
        m_nPendingEvents = 0;
        m_bWriteHeld = false;
    }
    CallModel([t](SimulatedDevice& d) { d.OnOpen(t); });
    return true;
}

void CSimulatedSerialLine::Close() {
    Clock::MonoTime t;
    {
        Lock lock(m_mutex);
        t = EnterLocked(lock);
        bool bWasOpen = m_bHostOpen;
        LogLocked(t, "Close", 0, bWasOpen);
        // A second Close is logged as failed and changes nothing, and the model hears of just one
        // closing.
        if (!bWasOpen) return;
        m_bHostOpen = false;
        m_nMask = 0;
        // Both counters move because the port may be open again before a woken thread runs. It
        // would then find m_bHostOpen true, and only the changed count tells a WaitEvent or a held
        // write that its port was closed in between.
        ++m_nMaskGen;
        ++m_nAbortGen;
        m_bRts = false;
        m_bDtr = false;
        m_input.clear();
        m_cv.notify_all();
    }
    CallModel([t](SimulatedDevice& d) { d.OnClose(t); });
}

bool CSimulatedSerialLine::IsOpen() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bHostOpen && !m_bVanished;
}

bool CSimulatedSerialLine::SetLine(const SerialLineSettings& settings) {
    Clock::MonoTime t;
    {
        Lock lock(m_mutex);
        t = EnterLocked(lock);
        bool bOk = UsableLocked();
        // The injected failure is used up only by a call that would otherwise succeed; on a closed
        // or vanished line it stays armed.
        if (bOk && m_bFailNextSetLine) {
            m_bFailNextSetLine = false;
            Fail(EINVAL);
            bOk = false;
        }
        LogLocked(t, "SetLine", settings.nBaud, bOk);
        if (!bOk) return false;
        m_settings = settings;
        m_cv.notify_all();  // a held write may go on now
    }
    CallModel([&settings, t](SimulatedDevice& d) { d.OnLineSettings(settings, t); });
    return true;
}

bool CSimulatedSerialLine::SetQueueSizes(int nInput, int /*nOutput*/) {
    Lock lock(m_mutex);
    Clock::MonoTime t = EnterLocked(lock);
    bool bOk = UsableLocked();
    // The sizes have no effect beyond this log entry: m_input grows as needed.
    LogLocked(t, "SetQueueSizes", nInput, bOk);
    return bOk;
}

bool CSimulatedSerialLine::SetTimeouts(const SerialTimeouts& timeouts) {
    Lock lock(m_mutex);
    Clock::MonoTime t = EnterLocked(lock);
    bool bOk = UsableLocked();
    LogLocked(t, "SetTimeouts", timeouts.nWriteTotalConstant, bOk);
    if (bOk) m_timeouts = timeouts;
    return bOk;
}

bool CSimulatedSerialLine::BeginWaits() {
    Lock lock(m_mutex);
    Clock::MonoTime t = EnterLocked(lock);
    bool bOk = UsableLocked();
    if (bOk && m_bFailNextBeginWaits) {
        m_bFailNextBeginWaits = false;
        Fail(EMFILE);
        bOk = false;
    }
    LogLocked(t, "BeginWaits", 0, bOk);
    // Close and Open leave this flag alone; only EndWaits clears it.
    if (bOk) m_bWaitsBegun = true;
    return bOk;
}

void CSimulatedSerialLine::EndWaits() {
    Lock lock(m_mutex);
    Clock::MonoTime t = EnterLocked(lock);
    LogLocked(t, "EndWaits", 0, true);
    m_bWaitsBegun = false;
    // Releases threads in WaitUntilDrained, which no longer have a worker to wait for. A thread in
    // WaitEvent does not return because of this; SetEventMask, Close, Vanish or an event ends its
    // wait.
    m_cv.notify_all();
}

bool CSimulatedSerialLine::SetEventMask(std::uint32_t nMask) {
    Lock lock(m_mutex);
    Clock::MonoTime t = EnterLocked(lock);
    bool bOk = UsableLocked();
    LogLocked(t, "SetEventMask", nMask, bOk);
    if (!bOk) return false;
    m_nMask = nMask;
    // Counts even when the mask is unchanged, so setting the same mask again also makes a blocked
    // WaitEvent return.
    ++m_nMaskGen;
    m_cv.notify_all();
    return true;
}

bool CSimulatedSerialLine::WaitEvent(std::uint32_t* pEvents) {
    Lock lock(m_mutex);
    Clock::MonoTime t = EnterLocked(lock);
    *pEvents = 0;
    if (!UsableLocked()) {
        LogLocked(t, "WaitEvent", 0, false);
        return false;
    }
    if (m_nMask == 0) {
        Fail(EINVAL);
        LogLocked(t, "WaitEvent", 0, false);
        return false;
    }
    // Taken under the same lock as the checks above, so no later mask change can be missed.
    unsigned nGen = m_nMaskGen;
    for (;;) {
        if (m_bVanished || !m_bHostOpen) {
            Fail(m_bVanished ? EIO : EBADF);
            LogLocked(NowLocked(), "WaitEvent", 0, false);
            return false;
        }
        // Tested before the events, so a mask change wins and events already pending stay for the
        // next call.
        if (m_nMaskGen != nGen) break;  // the mask was set: an empty event set
        std::uint32_t nEvents = m_nPendingEvents;
        // Derived from the queue and not stored, so it is reported again as long as bytes are
        // unread. The other events are reported once.
        if (!m_input.empty()) nEvents |= kEvRxChar;
        if (m_bTxEmptyOwed) nEvents |= kEvTxEmpty;
        nEvents &= m_nMask;
        if (nEvents) {
            *pEvents = nEvents;
            // Clears only what is reported. With CTS and break pending and a mask of CTS alone,
            // break stays for a later mask.
            m_nPendingEvents &= ~nEvents;
            if (nEvents & kEvTxEmpty) m_bTxEmptyOwed = false;
            break;
        }
        ++m_nBlockedWaiters;
        m_cv.notify_all();  // someone may be waiting for the worker to be back here
        m_cv.wait(lock);
        --m_nBlockedWaiters;
    }
    // The time is read again, since the wait may have lasted long after the call began.
    LogLocked(NowLocked(), "WaitEvent", *pEvents, true);
    return true;
}

bool CSimulatedSerialLine::Purge(std::uint32_t nFlags) {
    Clock::MonoTime t;
    {
        Lock lock(m_mutex);
        t = EnterLocked(lock);
        bool bOk = UsableLocked();
        LogLocked(t, "Purge", nFlags, bOk);
        if (!bOk) return false;
        // Drops only bytes already delivered; those in m_pending still arrive at their due time.
        if (nFlags & kPurgeRxClear) m_input.clear();
        // A held write compares this counter and ends as aborted when it has moved.
        if (nFlags & kPurgeTxAbort) ++m_nAbortGen;
        m_cv.notify_all();
    }
    CallModel([nFlags, t](SimulatedDevice& d) { d.OnPurge(nFlags, t); });
    return true;
}

bool CSimulatedSerialLine::Escape(SerialEscape function) {
    // Indexed by the value of SerialEscape, so the order must match the enum's.
    static const char* const kNames[] = {"SetRts", "ClrRts", "SetDtr", "ClrDtr"};
    Clock::MonoTime t;
    {
        Lock lock(m_mutex);
        t = EnterLocked(lock);
        bool bOk = UsableLocked();
        LogLocked(t, kNames[static_cast<int>(function)], 0, bOk);
        if (!bOk) return false;
        if (function == SerialEscape::kSetRts || function == SerialEscape::kClrRts)
            m_bRts = function == SerialEscape::kSetRts;
        else
            m_bDtr = function == SerialEscape::kSetDtr;
    }
    // The model is told in a second step, after the lock is gone, because m_modelMutex may not be
    // taken while m_mutex is held.
    switch (function) {
        case SerialEscape::kSetRts:
        case SerialEscape::kClrRts: {
            bool bOn = function == SerialEscape::kSetRts;
            CallModel([bOn, t](SimulatedDevice& d) { d.OnRts(bOn, t); });
            break;
        }
        case SerialEscape::kSetDtr:
        case SerialEscape::kClrDtr: {
            bool bOn = function == SerialEscape::kSetDtr;
            CallModel([bOn, t](SimulatedDevice& d) { d.OnDtr(bOn, t); });
            break;
        }
    }
    return true;
}

bool CSimulatedSerialLine::GetModemStatus(std::uint32_t* pStatus) {
    Lock lock(m_mutex);
    Clock::MonoTime t = EnterLocked(lock);
    bool bOk = UsableLocked();
    std::uint32_t nStatus = (m_bCts ? kMsCtsOn : 0) | (m_bDsr ? kMsDsrOn : 0);
    // The status is logged even on failure, but the caller's variable is then left untouched.
    LogLocked(t, "GetModemStatus", nStatus, bOk);
    if (bOk) *pStatus = nStatus;
    return bOk;
}

bool CSimulatedSerialLine::ClearErrors(std::uint32_t* pErrors, int* pInQueue) {
    Lock lock(m_mutex);
    Clock::MonoTime t = EnterLocked(lock);
    bool bOk = UsableLocked();
    LogLocked(t, "ClearErrors", m_nLineErrors, bOk);
    if (!bOk) return false;
    if (pErrors) *pErrors = m_nLineErrors;
    if (pInQueue) *pInQueue = static_cast<int>(m_input.size());
    // Reading clears the errors, so each is reported once; a failed call returns earlier and keeps
    // them.
    m_nLineErrors = 0;
    return true;
}

bool CSimulatedSerialLine::Read(std::uint8_t* pData, int nMax, int* pRead) {
    Lock lock(m_mutex);
    Clock::MonoTime t = EnterLocked(lock);
    *pRead = 0;
    if (!UsableLocked()) {
        LogLocked(t, "Read", nMax, false);
        return false;
    }
    // Never waits: with 8 bytes queued and room for 50 it returns 8, and with none queued it
    // succeeds with 0.
    int n = std::min(nMax, static_cast<int>(m_input.size()));
    std::copy_n(m_input.begin(), n, pData);
    m_input.erase(m_input.begin(), m_input.begin() + n);
    *pRead = n;
    LogLocked(t, "Read", nMax, true, pData, n);
    m_cv.notify_all();
    return true;
}

bool CSimulatedSerialLine::Write(const std::uint8_t* pData, int nLength, int* pWritten) {
    Lock lock(m_mutex);
    Clock::MonoTime t = EnterLocked(lock);
    *pWritten = 0;
    if (!UsableLocked()) {
        LogLocked(t, "Write", nLength, false, nullptr, 0, "failed");
        return false;
    }
    if (m_bFailNextWrite) {
        m_bFailNextWrite = false;
        Fail(EIO);
        LogLocked(t, "Write", nLength, false, nullptr, 0, "failed");
        return false;
    }
    int nAccept = std::max(0, nLength);
    const char* szNote = "";
    bool bOk = true;
    if (m_settings.bOutxCtsFlow && !m_bCts) {
        szNote = "held";
        // Remembers the count at the start, so only an abort that comes during this wait ends the
        // write.
        unsigned nAbortGen = m_nAbortGen;
        auto stop = [&] {
            return m_bCts || !m_settings.bOutxCtsFlow || m_nAbortGen != nAbortGen || !m_bHostOpen ||
                   m_bVanished;
        };
        m_bWriteHeld = true;
        m_cv.notify_all();
        // The limit is in milliseconds and grows with the length: multiplier 2, 100 bytes and
        // constant 50 give 250. The operands are widened first so that the product is formed in 64
        // bits.
        std::uint64_t nLimit = static_cast<std::uint64_t>(m_timeouts.nWriteTotalMultiplier) *
                                   static_cast<std::uint64_t>(nAccept) +
                               m_timeouts.nWriteTotalConstant;
        bool bFree;
        // A limit of 0 means no time-out, so only one of the stop conditions ends the wait.
        if (nLimit == 0) {
            m_cv.wait(lock, stop);
            bFree = true;
        } else {
            bFree = m_cv.wait_for(lock, std::chrono::milliseconds(nLimit), stop);
        }
        m_bWriteHeld = false;
        if (!bFree) {
            // A time-out is a short write and not an error: the call returns true with 0 bytes
            // written.
            szNote = "timeout";
            nAccept = 0;
        } else if (m_nAbortGen != nAbortGen || !m_bHostOpen || m_bVanished) {
            // An abort also wins when CTS came back at the same moment, so a purged write sends
            // nothing.
            szNote = "aborted";
            Fail(m_bVanished ? EIO : ECANCELED);
            nAccept = 0;
            bOk = false;
        }
    }
    // The limit serves one write, even a shorter one. A limit of 100 cuts a write of 300 to 100
    // bytes; a write of 40 goes out whole and still uses it up.
    if (bOk && m_nLimitNextWrite >= 0) {
        if (m_nLimitNextWrite < nAccept) {
            nAccept = m_nLimitNextWrite;
            szNote = "timeout";
        }
        m_nLimitNextWrite = -1;
    }
    // Copied while the lock is held, as another thread may change the settings before the model is
    // called.
    int nBaud = m_settings.nBaud;
    LogLocked(t, "Write", nLength, bOk, pData, nAccept, szNote);
    if (nAccept > 0) m_written.insert(m_written.end(), pData, pData + nAccept);
    *pWritten = nAccept;
    lock.unlock();
    // A write that accepted nothing does not reach the device and causes no transmit-empty.
    if (nAccept > 0) {
        CallModel([=](SimulatedDevice& d) { d.OnReceive(pData, nAccept, nBaud, t); });
        // Transmit-empty becomes due now and is reported once delivered (see the header).
        lock.lock();
        m_bTxEmptyPending = true;
    }
    return bOk;
}

// Returns at once, and the time limit is only logged.
bool CSimulatedSerialLine::WaitUntilSent(int nTimeoutMs) {
    Lock lock(m_mutex);
    Clock::MonoTime t = EnterLocked(lock);
    bool bOk = UsableLocked();
    LogLocked(t, "WaitUntilSent", nTimeoutMs, bOk);
    return bOk;
}

int CSimulatedSerialLine::LastError() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Holds the code of the latest failure; a call that succeeds does not reset it.
    return m_nLastError;
}

}  // namespace pelkam
