// CTcommSio: port management, the transmit and receive rings and the worker thread.
#include "serial/tcomm_sio.h"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "serial/posix_serial_device.h"
#include "serial/serial_device.h"
#include "serial/serial_ports.h"
#include "serial/serial_trace.h"

namespace pelkam {

namespace {

constexpr std::uint32_t kOpenMask = kEvRxChar | kEvTxEmpty | kEvCts | kEvDsr;
constexpr std::uint32_t kWorkerMask = kOpenMask | kEvBreak;
constexpr std::uint32_t kPurgeAll = kPurgeTxAbort | kPurgeRxAbort | kPurgeTxClear | kPurgeRxClear;
// A worker whose wait failed (device gone) rests this long before trying again; Close ends it.
constexpr std::chrono::milliseconds kWaitRetry{1000};

// Reads give what is queued at once; a write ends after 1000 ms with what it got out.
constexpr SerialTimeouts kPortTimeouts{.nReadInterval = 0xFFFFFFFF,
                                       .nReadTotalMultiplier = 0,
                                       .nReadTotalConstant = 1000,
                                       .nWriteTotalMultiplier = 0,
                                       .nWriteTotalConstant = 1000};

// The line that Open sets: the mode text's "p", a hardware handshake. Output waits for CTS
// (CRTSCTS); waiting for DSR and the DTR handshake have no Linux equivalent, DTR is simply held
// on. Parity errors are checked.
bool HandshakeProfile(int nBaud, char cParity, int nDataBits, int nStopBits,
                      SerialLineSettings* pSettings) {
    if (!BuildLineSettings(nBaud, cParity, nDataBits, nStopBits, pSettings)) return false;
    pSettings->bParityCheck = true;
    pSettings->bDiscardNull = false;
    pSettings->bOutxCtsFlow = true;
    pSettings->bOutxDsrFlow = true;
    pSettings->dtrControl = DtrControl::kHandshake;
    pSettings->rtsControl = RtsControl::kHandshake;
    return true;
}

// The line that Reconfigure sets for every speed change of a transfer: no parity check and no
// flow control of any kind, DTR on, RTS raised by the driver while bytes are sent.
bool RtsToggleProfile(int nBaud, char cParity, int nDataBits, int nStopBits,
                      SerialLineSettings* pSettings) {
    if (!BuildLineSettings(nBaud, cParity, nDataBits, nStopBits, pSettings)) return false;
    pSettings->bParityCheck = false;
    pSettings->bDiscardNull = false;
    pSettings->bOutxCtsFlow = false;
    pSettings->bOutxDsrFlow = false;
    pSettings->dtrControl = DtrControl::kEnable;
    pSettings->bDsrSensitivity = false;
    pSettings->bOutX = false;
    pSettings->bInX = false;
    pSettings->bErrorChar = false;
    pSettings->rtsControl = RtsControl::kToggle;
    pSettings->bAbortOnError = false;
    pSettings->nXonLim = 0xFFFF;
    pSettings->nXoffLim = 0xFFFF;
    return true;
}

std::string ErrorText(int nErrno) {
    if (nErrno == 0) return "unknown error";
    char szBuf[128];
    // GNU strerror_r returns the text, which may not be szBuf.
    return strerror_r(nErrno, szBuf, sizeof szBuf);
}

}  // namespace

CTcommSio::CTcommSio()
    : m_factory([](const std::string&) -> std::unique_ptr<SerialDevice> {
          return std::make_unique<CPosixSerialDevice>();
      }),
      m_pTrace(std::make_unique<CSerialTrace>()) {}

// The owner closes the port before the object goes; one left open is closed here all the same,
// since a std::thread that is still joinable when destroyed would end the process.
CTcommSio::~CTcommSio() { Close(); }

void CTcommSio::TraceEvent(const char* szFormat, ...) {
    if (!m_pTrace->IsOn()) return;
    char szText[256];
    va_list args;
    va_start(args, szFormat);
    std::vsnprintf(szText, sizeof szText, szFormat, args);
    va_end(args);
    m_pTrace->Event(szText);
}

int CTcommSio::Open(int nPort, int nBaud, char cParity, int nDataBits, int nStopBits,
                    std::uint32_t nOwner) {
    if (IsOpen()) return 2;
    m_bLost = false;
    m_nOwner = nOwner;
    m_nPortNo = nPort;
    m_szDevicePath.clear();
    m_szLastError.clear();
    m_nLastErrno = 0;
    if (!SetPortName(nPort)) return 1;
    SerialLineSettings settings;
    if (!HandshakeProfile(nBaud, cParity, nDataBits, nStopBits, &settings)) {
        m_szLastError = "invalid line format";
        return 1;
    }
    if (!OpenDevice(nPort, settings)) return 1;
    ClearRxBuffer();
    ClearTxBuffer();
    m_bCtsOff.store(0);
    m_bDsrOff.store(0);
    if (!StartWorker()) return 1;
    m_hComm->Escape(SerialEscape::kSetDtr);
    m_hComm->Escape(SerialEscape::kSetRts);
    TraceEvent("open %s %s %s", m_szPortName, m_szDevicePath.c_str(),
               FormatLineSettings(settings).c_str());
    return 0;
}

bool CTcommSio::SetPortName(int nPort) {
    char szName[16];
    const int nNameLength = std::snprintf(szName, sizeof szName, "COM%d:", nPort);
    if (nNameLength < 0 || nNameLength >= static_cast<int>(sizeof m_szPortName)) {
        // Outside COM-99..COM999 the name does not fit its field: no such port.
        m_szPortName[0] = '\0';
        m_szLastError = "port number out of range";
        return false;
    }
    std::memcpy(m_szPortName, szName, static_cast<size_t>(nNameLength) + 1);
    return true;
}

void CTcommSio::SetDeviceError(int nErrno) {
    m_nLastErrno = nErrno;
    m_szLastError = ErrorText(nErrno);
}

bool CTcommSio::OpenDevice(int nPort, const SerialLineSettings& settings) {
    m_szDevicePath = ResolveSerialPortPath(nPort, m_ports);
    if (m_szDevicePath.empty()) {
        m_szLastError = "no device for this port: set PELKAM_COM" + std::to_string(nPort) +
                        " or key COM" + std::to_string(nPort) + " of [Ports]";
        if (nPort >= 1 && SystemSerialPortsOff())
            m_szLastError +=
                " (PELKAM_NO_SYSTEM_PORTS leaves out /dev/ttyS" + std::to_string(nPort - 1) + ")";
        return false;
    }
    std::unique_ptr<SerialDevice> pDevice = m_factory ? m_factory(m_szDevicePath) : nullptr;
    if (!pDevice) {
        m_szLastError = "no device for this port";
        return false;
    }
    if (!pDevice->Open(m_szDevicePath)) {
        SetDeviceError(pDevice->LastError());
        if (std::string szDetail = pDevice->LastErrorDetail(); !szDetail.empty())
            m_szLastError += ": " + szDetail;
        return false;
    }
    pDevice->SetEventMask(kOpenMask);
    pDevice->SetQueueSizes(kBufferSize, kBufferSize);
    pDevice->Purge(kPurgeAll);
    pDevice->SetTimeouts(kPortTimeouts);
    if (!pDevice->SetLine(settings)) {
        SetDeviceError(pDevice->LastError());
        pDevice->Close();
        return false;
    }
    m_hComm = std::move(pDevice);
    return true;
}

bool CTcommSio::StartWorker() {
    m_bRunning.store(1);
    m_bTxEmptyMissed.store(false);
    m_bWorkerReady = false;
    try {
        m_hThread = std::thread(&CTcommSio::CommThread, this);
    } catch (const std::system_error& e) {
        m_bRunning.store(0);
        m_szLastError = e.what();
        m_hComm->Close();
        m_hComm.reset();
        return false;
    }
    // Once the worker has set its event mask (or given up), so the calls after Open and every
    // later one come after it.
    std::unique_lock<std::mutex> lock(m_stopLock);
    m_stopSignal.wait(lock, [this] { return m_bWorkerReady; });
    return true;
}

void CTcommSio::Close() {
    if (!IsOpen()) {
        m_szPortName[0] = '\0';
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_stopLock);
        m_bRunning.store(0);
    }
    m_stopSignal.notify_all();
    m_hComm->SetEventMask(0);
    m_hComm->Escape(SerialEscape::kClrDtr);
    m_hComm->Escape(SerialEscape::kClrRts);
    m_hComm->Purge(kPurgeAll);
    if (m_hThread.joinable()) m_hThread.join();
    m_hComm->Close();
    m_hComm.reset();
    TraceEvent("close %s", m_szPortName);
    m_szPortName[0] = '\0';
}

int CTcommSio::Reconfigure(int /*nPort*/, int nBaud, char cParity, int nDataBits, int nStopBits) {
    if (!IsOpen()) return 1;
    SerialLineSettings settings;
    if (!RtsToggleProfile(nBaud, cParity, nDataBits, nStopBits, &settings)) return 1;
    TraceEvent("speed %s", FormatLineSettings(settings).c_str());
    if (!m_hComm->SetLine(settings)) {
        SetDeviceError(m_hComm->LastError());
        TraceEvent("speed change failed: %s", m_szLastError.c_str());
        m_bLost = true;
        Close();
        return 1;
    }
    ClearRxBuffer();
    ClearTxBuffer();
    return 0;
}

bool CTcommSio::IsOpen() const { return m_hComm != nullptr; }
bool CTcommSio::IsLost() {
    // The device tells by no longer being open once it hung up or vanished (every call on it
    // fails with EIO from then on).
    if (!m_bLost && m_hComm && !m_hComm->IsOpen()) {
        m_bLost = true;
        SetDeviceError(EIO);
        TraceEvent("port lost: %s", m_szLastError.c_str());
    }
    return m_bLost;
}
int CTcommSio::GetPortNo() const { return m_nPortNo; }
const char* CTcommSio::GetPortName() const { return m_szPortName; }
std::uint32_t CTcommSio::GetOwner() const { return m_nOwner; }

int CTcommSio::RtsOn() {
    TraceEvent("rts on");
    return m_hComm && m_hComm->Escape(SerialEscape::kSetRts) ? 1 : 0;
}

int CTcommSio::RtsOff() {
    TraceEvent("rts off");
    return m_hComm && m_hComm->Escape(SerialEscape::kClrRts) ? 1 : 0;
}

int CTcommSio::Purge() {
    TraceEvent("purge");
    return m_hComm && m_hComm->Purge(kPurgeTxClear | kPurgeRxClear) ? 1 : 0;
}

bool CTcommSio::WaitUntilSent(int nTimeoutMs) {
    if (!IsOpen()) return false;
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(nTimeoutMs);
    // What a short write left in the ring goes out with the worker's next Flush.
    for (int nLeft; (nLeft = GetTxCount()) > 0;) {
        if (std::chrono::steady_clock::now() >= tEnd || !m_hComm->IsOpen()) {
            TraceEvent("drain ended, %d bytes not sent", nLeft);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(tEnd - std::chrono::steady_clock::now());
    const bool bSent =
        m_hComm->WaitUntilSent(static_cast<int>(std::max<long long>(0, left.count())));
    if (bSent)
        TraceEvent("drained");
    else
        TraceEvent("drain ended: %s", ErrorText(m_hComm->LastError()).c_str());
    return bSent;
}

void CTcommSio::PutChar(std::uint8_t c) {
    {
        std::lock_guard<std::mutex> lock(m_txLock);
        if (m_nTxCount >= kBufferSize) return;
        m_TxBuf[m_nTxWrite] = c;
        m_nTxWrite = (m_nTxWrite + 1) % kBufferSize;
        ++m_nTxCount;
        m_bTxPending = 1;
    }
    Flush();
}

void CTcommSio::PutBlock(const std::uint8_t* pData, int nLength) {
    {
        std::lock_guard<std::mutex> lock(m_txLock);
        for (int i = 0; pData && i < nLength && m_nTxCount < kBufferSize; ++i) {
            m_TxBuf[m_nTxWrite] = pData[i];
            m_nTxWrite = (m_nTxWrite + 1) % kBufferSize;
            ++m_nTxCount;
        }
        m_bTxPending = 1;
    }
    Flush();
}

void CTcommSio::ClearTxBuffer() {
    std::lock_guard<std::mutex> lock(m_txLock);
    m_nTxRead = m_nTxWrite = m_nTxCount = 0;
    ++m_nTxClears;
}

void CTcommSio::ClearRxBuffer() {
    std::lock_guard<std::mutex> lock(m_rxLock);
    m_nRxRead = m_nRxWrite = m_nRxCount = 0;
}

int CTcommSio::GetRxCount() {
    std::lock_guard<std::mutex> lock(m_rxLock);
    return m_nRxCount;
}

int CTcommSio::GetRxChar() {
    std::lock_guard<std::mutex> lock(m_rxLock);
    // Callers ask only after GetRxCount; an empty ring gives -1 instead of a stale entry.
    if (m_nRxCount <= 0) return -1;
    std::uint32_t nValue = m_RxBuf[m_nRxRead];
    m_nRxRead = (m_nRxRead + 1) % kBufferSize;
    --m_nRxCount;
    return static_cast<int>(nValue);
}

int CTcommSio::GetTxCount() {
    std::lock_guard<std::mutex> lock(m_txLock);
    return m_nTxCount;
}

void CTcommSio::SetDeviceFactory(DeviceFactory factory) { m_factory = std::move(factory); }
void CTcommSio::SetPortMap(std::map<int, std::string> ports) { m_ports = std::move(ports); }

void CTcommSio::SetIndicatorCallback(IndicatorCallback callback) {
    std::lock_guard<std::mutex> lock(m_callbackLock);
    m_indicator = std::move(callback);
}

void CTcommSio::SetWarningCallback(WarningCallback callback) {
    std::lock_guard<std::mutex> lock(m_callbackLock);
    m_warning = std::move(callback);
}

std::string CTcommSio::GetDevicePath() const { return m_szDevicePath; }
std::string CTcommSio::GetLastError() const { return m_szLastError; }

bool CTcommSio::GetModemStatus(std::uint32_t* pStatus) {
    return m_hComm && m_hComm->GetModemStatus(pStatus);
}

void CTcommSio::Flush(bool bOnTxEmpty) {
    // Set before trying, so that a Flush that holds the flag sees it once it lets go.
    if (bOnTxEmpty) m_bTxEmptyMissed.store(true);
    if (m_bFlushing.test_and_set()) return;
    m_bTxEmptyMissed.store(false);  // this Flush writes what a turned-away one would have
    int nCount;
    unsigned nClears;
    {
        std::lock_guard<std::mutex> lock(m_txLock);
        if (!m_bTxPending) {
            m_bFlushing.clear();
            return;
        }
        nCount = m_nTxCount;
        nClears = m_nTxClears;
        int nFirst = kBufferSize - m_nTxRead;
        if (nFirst > nCount) nFirst = nCount;
        std::memcpy(m_TxStage, m_TxBuf + m_nTxRead, static_cast<size_t>(nFirst));
        std::memcpy(m_TxStage + nFirst, m_TxBuf, static_cast<size_t>(nCount - nFirst));
    }
    int nWritten = 0;
    bool bLeft;
    // m_hComm changes only while no worker runs, and the owner's thread is the one here or
    // the one that would change it.
    // A worker's write that began after Close's purge would hold Close for its whole time-out.
    bool bClosing = bOnTxEmpty && !m_bRunning.load();
    if (m_hComm && nCount > 0 && !bClosing) {
        if (!m_hComm->Write(m_TxStage, nCount, &nWritten)) {
            if (m_bRunning.load()) {
                nWritten = 0;
                m_hComm->ClearErrors(nullptr, nullptr);
            }
        }
        if (nWritten > 0) m_pTrace->Bytes("tx", m_TxStage, nWritten);
    }
    {
        std::lock_guard<std::mutex> lock(m_txLock);
        if (nClears == m_nTxClears) {
            if (nWritten > m_nTxCount) nWritten = m_nTxCount;
            m_nTxRead = (m_nTxRead + nWritten) % kBufferSize;
            m_nTxCount -= nWritten;
        }
        if (m_nTxCount == 0) {
            m_nTxRead = m_nTxWrite = 0;
            m_bTxPending = 0;
        }
        bLeft = m_bTxPending != 0;
    }
    m_bFlushing.clear();
    // The transmit-empty of a write that ended short can come while its Flush is finishing;
    // turned away, it would leave the rest in the ring until the next append (or a Reconfigure
    // that empties it). Wake the worker to take it up.
    if (!bOnTxEmpty && bLeft && m_bTxEmptyMissed.load() && m_hComm && m_bRunning.load())
        m_hComm->SetEventMask(kWorkerMask);
}

int CTcommSio::ReadComm(std::uint8_t* pDest) {
    if (m_bReading) return 0;
    m_bReading = 1;
    int nGot = 0;
    std::uint32_t nErrors = 0;
    int nInQueue = 0;
    if (m_hComm->ClearErrors(&nErrors, &nInQueue) && nInQueue > 0) {
        int nWant = nInQueue < kBufferSize ? nInQueue : kBufferSize;
        if (!m_hComm->Read(pDest, nWant, &nGot)) {
            nGot = 0;
            m_hComm->ClearErrors(nullptr, nullptr);
        }
    }
    m_bReading = 0;
    return nGot;
}

void CTcommSio::StoreRx(const std::uint8_t* pData, int nLength) {
    std::lock_guard<std::mutex> lock(m_rxLock);
    for (int i = 0; i < nLength && m_nRxCount < kBufferSize; ++i) {
        m_RxBuf[m_nRxWrite] = pData[i];
        m_nRxWrite = (m_nRxWrite + 1) % kBufferSize;
        ++m_nRxCount;
    }
}

void CTcommSio::Warn(const char* szText, const char* szCaption) {
    std::lock_guard<std::mutex> lock(m_callbackLock);
    if (m_warning)
        m_warning(szText, szCaption);
    else
        std::fprintf(stderr, "%s: %s\n", szCaption, szText);
}

void CTcommSio::Indicate(int nLine, bool bOff) {
    std::lock_guard<std::mutex> lock(m_callbackLock);
    if (m_indicator) m_indicator(nLine, bOff);
}

void CTcommSio::WorkerReady() {
    {
        std::lock_guard<std::mutex> lock(m_stopLock);
        m_bWorkerReady = true;
    }
    m_stopSignal.notify_all();
}

void CTcommSio::CommThread() {
    SerialDevice* pDevice = m_hComm.get();
    if (!pDevice->BeginWaits()) {
        WorkerReady();
        Warn("Failed to create event for thread!", "Communication");
        return;
    }
    if (!pDevice->SetEventMask(kWorkerMask)) {
        pDevice->EndWaits();
        WorkerReady();
        return;
    }
    WorkerReady();
    while (m_bRunning.load()) {
        std::uint32_t nEvents = 0;
        if (!pDevice->WaitEvent(&nEvents)) {
            // The device hung up or vanished: rest until Close rather than spin.
            std::unique_lock<std::mutex> lock(m_stopLock);
            m_stopSignal.wait_for(lock, kWaitRetry, [this] { return !m_bRunning.load(); });
            continue;
        }
        if (nEvents & kEvRxChar) {
            int n = ReadComm(m_RxArea);
            if (n > 0) {
                m_pTrace->Bytes("rx", m_RxArea, n);
                StoreRx(m_RxArea, n);
            }
        }
        if ((nEvents & kEvTxEmpty) || m_bTxEmptyMissed.load()) Flush(true);
        if (nEvents & kEvCts) {
            std::uint32_t nStatus = 0;
            if (pDevice->GetModemStatus(&nStatus)) {
                int bOff = (nStatus & kMsCtsOn) ? 0 : 1;
                m_bCtsOff.store(bOff);
                Indicate(0, bOff != 0);
            }
        }
        if (nEvents & kEvDsr) {
            std::uint32_t nStatus = 0;
            if (pDevice->GetModemStatus(&nStatus)) {
                int bOff = (nStatus & kMsDsrOn) ? 0 : 1;
                m_bDsrOff.store(bOff);
                Indicate(1, bOff != 0);
            }
        }
    }
    pDevice->EndWaits();
}

}  // namespace pelkam
