// SerialDevice: the serial port calls the port object needs, and the line settings they take.
#pragma once

#include <cstdint>
#include <string>

namespace pelkam {

// Port events a wait can report, each a bit of the one mask that SetEventMask takes and
// WaitEvent gives.
inline constexpr std::uint32_t kEvRxChar = 0x0001;   // bytes are queued for reading
inline constexpr std::uint32_t kEvTxEmpty = 0x0004;  // everything written has left the output queue
inline constexpr std::uint32_t kEvCts = 0x0008;      // CTS changed
inline constexpr std::uint32_t kEvDsr = 0x0010;      // DSR changed
inline constexpr std::uint32_t kEvBreak = 0x0040;    // a break was received

inline constexpr std::uint32_t kPurgeTxAbort = 0x0001;  // ends a write under way
inline constexpr std::uint32_t kPurgeRxAbort = 0x0002;
inline constexpr std::uint32_t kPurgeTxClear = 0x0004;  // empties the output queue
inline constexpr std::uint32_t kPurgeRxClear = 0x0008;  // empties the input queue

inline constexpr std::uint32_t kMsCtsOn = 0x0010;
inline constexpr std::uint32_t kMsDsrOn = 0x0020;
inline constexpr std::uint32_t kMsRingOn = 0x0040;
inline constexpr std::uint32_t kMsRlsdOn = 0x0080;

// Line errors reported (and cleared) by ClearErrors.
inline constexpr std::uint32_t kCeRxOver = 0x0001;  // input queue overflow
inline constexpr std::uint32_t kCeOverrun = 0x0002;
inline constexpr std::uint32_t kCeRxParity = 0x0004;
inline constexpr std::uint32_t kCeFrame = 0x0008;
inline constexpr std::uint32_t kCeBreak = 0x0010;

enum class SerialEscape { kSetRts, kClrRts, kSetDtr, kClrDtr };

enum class DtrControl { kDisable, kEnable, kHandshake };
// kToggle: RTS on while bytes wait to be sent, off once all are sent.
enum class RtsControl { kDisable, kEnable, kHandshake, kToggle };

struct SerialLineSettings {
    int nBaud = 9600;
    char cParity = 'n';  // n, o, e, m, s
    int nDataBits = 8;   // 5 to 8
    int nStopBits = 1;   // 1 or 2
    bool bParityCheck = false;
    bool bDiscardNull = false;
    bool bOutxCtsFlow = false;  // output waits for CTS
    bool bOutxDsrFlow = false;  // output waits for DSR
    bool bDsrSensitivity = false;
    bool bOutX = false;  // XON/XOFF on output
    bool bInX = false;   // XON/XOFF on input
    bool bErrorChar = false;
    bool bAbortOnError = false;
    DtrControl dtrControl = DtrControl::kEnable;
    RtsControl rtsControl = RtsControl::kEnable;
    std::uint16_t nXonLim = 0;
    std::uint16_t nXoffLim = 0;
};

// Fills baud, parity, data and stop bits of *pSettings from the four values and resets every
// other field; false (and *pSettings untouched) when a value is not a line format.
bool BuildLineSettings(int nBaud, char cParity, int nDataBits, int nStopBits,
                       SerialLineSettings* pSettings);
// "9600,n,8,1": the four values as one text, for traces and logs.
std::string FormatLineSettings(const SerialLineSettings& settings);

// Milliseconds; a read only ever takes what is queued, a write ends after
// nWriteTotalMultiplier * length + nWriteTotalConstant ms (0 and 0: no time-out).
struct SerialTimeouts {
    std::uint32_t nReadInterval = 0;
    std::uint32_t nReadTotalMultiplier = 0;
    std::uint32_t nReadTotalConstant = 0;
    std::uint32_t nWriteTotalMultiplier = 0;
    std::uint32_t nWriteTotalConstant = 0;
};

// One open serial port. Calls return true on success; on failure LastError() gives the errno.
// Threads: the port object's worker calls BeginWaits, WaitEvent, EndWaits, ClearErrors, Read,
// Write and GetModemStatus while the owner's thread may call Write, Escape, Purge, SetLine and
// SetEventMask; Open and Close are called only while no other thread uses the device.
class SerialDevice {
  public:
    virtual ~SerialDevice() = default;

    // Opens szPath for reading and writing, exclusively: a second open of the same device, from
    // this process or another, fails (EBUSY).
    virtual bool Open(const std::string& szPath) = 0;
    virtual void Close() = 0;
    // False once closed, and once the device hung up or vanished (Close is still due then).
    virtual bool IsOpen() const = 0;

    virtual bool SetLine(const SerialLineSettings& settings) = 0;
    virtual bool SetQueueSizes(int nInput, int nOutput) = 0;
    virtual bool SetTimeouts(const SerialTimeouts& timeouts) = 0;

    // Makes what a thread needs to wait for port events; the worker calls it once before its
    // first WaitEvent and EndWaits after its last.
    virtual bool BeginWaits() = 0;
    virtual void EndWaits() = 0;
    // Any call, from any thread, ends a WaitEvent under way: it returns true with no events.
    virtual bool SetEventMask(std::uint32_t nMask) = 0;
    // Blocks until one or more events of the mask occur (*pEvents gets them) or the mask is set.
    // False when the wait cannot be made (no mask, the device hung up or vanished); the caller
    // must not retry at once.
    virtual bool WaitEvent(std::uint32_t* pEvents) = 0;

    virtual bool Purge(std::uint32_t nFlags) = 0;
    virtual bool Escape(SerialEscape function) = 0;
    // kMsCtsOn, kMsDsrOn, ... of the lines now.
    virtual bool GetModemStatus(std::uint32_t* pStatus) = 0;
    // Clears a pending line error; reports it (kCe...) and the bytes queued for reading.
    virtual bool ClearErrors(std::uint32_t* pErrors, int* pInQueue) = 0;

    // Takes at most nMax of the bytes already queued; never waits.
    virtual bool Read(std::uint8_t* pData, int nMax, int* pRead) = 0;
    // Writes nLength bytes, waiting at most the write time-out. A write that the time-out ends
    // succeeds with *pWritten short; one ended by kPurgeTxAbort or an error fails, with
    // *pWritten the bytes that went before.
    virtual bool Write(const std::uint8_t* pData, int nLength, int* pWritten) = 0;
    // Waits until the bytes written so far have left the line, at most nTimeoutMs; false
    // (ETIMEDOUT) when time ran out, also when kPurgeTxAbort ended the wait or the port failed.
    virtual bool WaitUntilSent(int nTimeoutMs) = 0;

    virtual int LastError() const = 0;
    // More about the last failure where the errno alone does not tell (a lock file names its
    // holder); empty otherwise.
    virtual std::string LastErrorDetail() const { return {}; }
};

}  // namespace pelkam
