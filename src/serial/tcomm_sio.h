// CTcommSio: the serial port object, with its transmit and receive rings and its worker thread.
#pragma once

// The public operations below are what the rest of the program calls; the serial layer owns
// this file and adds its private members and helpers.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace pelkam {

class SerialDevice;
class CSerialTrace;
struct SerialLineSettings;

class CTcommSio {
  public:
    static constexpr int kBufferSize = 5120;

    // Opens the device for a resolved path; the default opens a CPosixSerialDevice.
    using DeviceFactory = std::function<std::unique_ptr<SerialDevice>(const std::string& szPath)>;
    // Called on the worker thread when CTS (nLine 0) or DSR (nLine 1) was seen change; must not
    // block (post to the owner's thread).
    using IndicatorCallback = std::function<void(int nLine, bool bOff)>;
    // Called on the worker thread with a message, its caption; must not block.
    using WarningCallback = std::function<void(const char* szText, const char* szCaption)>;

    CTcommSio();
    ~CTcommSio();
    CTcommSio(const CTcommSio&) = delete;
    CTcommSio& operator=(const CTcommSio&) = delete;

    int Open(int nPort, int nBaud, char cParity, int nDataBits, int nStopBits,
             std::uint32_t nOwner);  // 0 opened, 1 failed, 2 already open
    void Close();
    int Reconfigure(int nPort, int nBaud, char cParity, int nDataBits, int nStopBits);
    bool IsOpen() const;
    // True once the port that Open opened failed under use: a speed change it refused (which
    // closed it) or a device that hung up or vanished. Stays so until the next Open;
    // GetLastError() says why.
    bool IsLost();
    int GetPortNo() const;
    const char* GetPortName() const;
    std::uint32_t GetOwner() const;
    int RtsOn();
    int RtsOff();
    int Purge();
    // Waits until every byte put so far has left the line, at most nTimeoutMs; false when time
    // ran out or no port is open. Called before Close, whose purge throws away what is still
    // queued: the device must see the last bytes of a transfer.
    static constexpr int kDrainLimitMs = 500;  // the last chunk of a code takes 67 ms at most
    bool WaitUntilSent(int nTimeoutMs = kDrainLimitMs);

    void PutChar(std::uint8_t c);
    void PutBlock(const std::uint8_t* pData, int nLength);
    void ClearTxBuffer();
    void ClearRxBuffer();
    int GetRxCount();
    int GetRxChar();

    void SetDeviceFactory(DeviceFactory factory);
    // COMn -> device path from the settings file's "Ports" section (PELKAM_COM<n> wins).
    void SetPortMap(std::map<int, std::string> ports);
    const std::map<int, std::string>& GetPortMap() const { return m_ports; }
    void SetIndicatorCallback(IndicatorCallback callback);
    void SetWarningCallback(WarningCallback callback);

    // The device path that the last Open resolved its port name to, and why it failed
    // (the operating system's text), empty when it did not.
    std::string GetDevicePath() const;
    std::string GetLastError() const;
    // The error number behind GetLastError() when the device failed (refused to open or to take
    // the line, or was lost); 0 for the other failures (no device for the port, a bad format).
    int GetLastErrno() const { return m_nLastErrno; }
    // The modem lines as the driver reports them now (kMsCtsOn, ...); false while closed and
    // where the driver cannot tell (a pseudo-terminal).
    bool GetModemStatus(std::uint32_t* pStatus);

    // What the worker saw of CTS and DSR (1 while off, since its last change event); bytes in
    // the transmit ring not yet handed to the port.
    int IsCtsOff() const { return m_bCtsOff.load(std::memory_order_relaxed); }
    int IsDsrOff() const { return m_bDsrOff.load(std::memory_order_relaxed); }
    int GetTxCount();

  private:
    // The steps of Open: the name "COMn:", the device opened and set up with the line, the
    // worker started. Each sets m_szLastError when it fails.
    bool SetPortName(int nPort);
    bool OpenDevice(int nPort, const SerialLineSettings& settings);
    bool StartWorker();
    // A failure of the device: its error number and the system's text for it.
    void SetDeviceError(int nErrno);
    // bOnTxEmpty: the worker's Flush on a transmit-empty event.
    void Flush(bool bOnTxEmpty = false);
    int ReadComm(std::uint8_t* pDest);
    void StoreRx(const std::uint8_t* pData, int nLength);
    void CommThread();
    void WorkerReady();
    void Warn(const char* szText, const char* szCaption);
    void Indicate(int nLine, bool bOff);
    void TraceEvent(const char* szFormat, ...) __attribute__((format(printf, 2, 3)));

    std::atomic<int> m_bCtsOff{0};
    std::atomic<int> m_bDsrOff{0};
    // The CTS and DSR indicators are the owner's: the worker tells this callback, which posts
    // the change to them on the owner's thread.
    IndicatorCallback m_indicator;
    WarningCallback m_warning;
    std::mutex m_callbackLock;  // the worker calls them; the owner may replace them
    int m_nPortNo = 1;
    char m_szPortName[8] = {};
    std::unique_ptr<SerialDevice> m_hComm;  // null while closed
    std::uint32_t m_nOwner = 0;
    std::atomic<int> m_bRunning{0};
    std::thread m_hThread;
    std::mutex m_stopLock;  // with m_stopSignal: lets Close end a worker resting after a failure
    std::condition_variable m_stopSignal;
    bool m_bWorkerReady = false;  // under m_stopLock: the worker has set its event mask
    std::atomic_flag m_bFlushing = ATOMIC_FLAG_INIT;
    std::atomic<bool> m_bTxEmptyMissed{false};  // a transmit-empty found a Flush running
    int m_bReading = 0;                         // worker only

    std::mutex m_txLock;  // m_TxBuf, its indices, m_bTxPending, m_nTxClears
    int m_bTxPending = 0;
    unsigned m_nTxClears = 0;  // lets a Flush see that the ring was emptied during its write
    std::uint8_t m_TxBuf[kBufferSize];
    int m_nTxRead = 0;
    int m_nTxWrite = 0;
    int m_nTxCount = 0;

    std::mutex m_rxLock;  // m_RxBuf and its indices
    std::uint32_t m_RxBuf[kBufferSize];
    int m_nRxRead = 0;
    int m_nRxWrite = 0;
    int m_nRxCount = 0;

    std::uint8_t m_TxStage[kBufferSize];  // Flush's (one Flush at a time)
    std::uint8_t m_RxArea[kBufferSize];   // the worker's

    DeviceFactory m_factory;
    std::map<int, std::string> m_ports;
    std::string m_szDevicePath;
    std::string m_szLastError;
    int m_nLastErrno = 0;
    bool m_bLost = false;  // owner's thread only
    std::unique_ptr<CSerialTrace> m_pTrace;
};

}  // namespace pelkam
