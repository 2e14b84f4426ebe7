// CDeviceLink: the command bytes, the timer-code transfer and the end of a transfer on the port.
#pragma once

#include <cstdint>

namespace pelkam {

class CTcommSio;

// The answer phase of a receiver (the scheduler uses 0, 2 and 3, the probe all four). An answer
// is framed by silence: bytes make it kArriving, the receiver's own count of silent ticks makes
// it kComplete.
enum class ReplyPhase {
    kNone = 0,       // no request outstanding
    kRequested = 1,  // request sent, nothing heard yet
    kArriving = 2,
    kComplete = 3,
};

inline constexpr int kControlBaud = 9600;
inline constexpr int kCodeChunkSize = 64;
inline constexpr int kTransferTimeoutTicks = 100;

inline constexpr std::uint8_t kCmdSpeed19200 = 0x52;  // 'R'
inline constexpr std::uint8_t kCmdSpeed28800 = 0x62;  // 'b'
inline constexpr std::uint8_t kCmdSpeed38400 = 0x72;  // 'r'
inline constexpr std::uint8_t kCmdCode = 0x51;        // 'Q'
inline constexpr std::uint8_t kCmdEnd = 0x61;         // 'a'
inline constexpr std::uint8_t kCmdReset = 0x01;
inline constexpr std::uint8_t kCmdConnect = 0x40;
inline constexpr std::uint8_t kCmdProduct = 0x20;
inline constexpr std::uint8_t kCmdRomVersion = 0x30;

// What a CommSpeed index selects: the speed command (-1: none) and the timer code's line speed.
struct SpeedChoice {
    int nCommand;
    int nBaud;
};
SpeedChoice LookUpSpeed(int nCommSpeed);

// A command byte as the device takes it: RTS raised and dropped at once, then the byte queued.
void SendCommandByte(CTcommSio& sio, std::uint8_t c);

// The link procedures of the main window: every byte, pause and line-speed change of a transfer,
// with the three settings values they use. The transfer scheduler drives them and keeps the
// state of the transfer. Runs on the thread that calls into the port object and blocks it for
// the pauses.
class CDeviceLink {
  public:
    explicit CDeviceLink(CTcommSio& sio) : m_sio(sio) {}
    CDeviceLink(const CDeviceLink&) = delete;
    CDeviceLink& operator=(const CDeviceLink&) = delete;

    // RTS pulse, then the byte queued.
    void SendCommand(std::uint8_t c);
    // The bytes queued as they are, without a pulse.
    void SendData(const std::uint8_t* pData, int nLength);
    // Speed command, 'Q', line to the transfer speed, the code in 64-byte chunks. The caller
    // starts the wait for the device's answer (CTransferScheduler::TransmitTimerCode).
    void TransmitTimerCode(const std::uint8_t* pCode, int nLength);
    // Line back to 9600 bit/s, then 'a' and 0x01.
    void EndTransfer();

    CTcommSio& GetSio() const { return m_sio; }

    // Settings ("CommSpeed", "CommandWait" ms, "DataWait" ms). Negative pauses count as 0.
    int m_nCommSpeed = 2;
    int m_nCommandWait = 50;
    int m_nDataWait = 75;

  private:
    void Pause(int nMs);

    CTcommSio& m_sio;
};

}  // namespace pelkam
