// CDeviceLink: the command bytes, the timer-code transfer and the end of a transfer on the port.
#pragma once

#include <cstdint>

#include "timer/timer_entry.h"

namespace pelkam {

class CTcommSio;

// Values of SendState.
namespace SendStateCode {
inline constexpr int kIdle = 0;
inline constexpr int kWaiting = 5;  // waiting for the device after a transfer
inline constexpr int kBatch = 6;    // batch running
}  // namespace SendStateCode

// Values of m_nReplyPhase (the probe uses all four, the scheduler 0, 2 and 3).
namespace ReplyPhase {
inline constexpr int kNone = 0;
inline constexpr int kRequested = 1;
inline constexpr int kArriving = 2;
inline constexpr int kComplete = 3;
}  // namespace ReplyPhase

inline constexpr int kControlBaud = 9600;
inline constexpr int kCodeChunkSize = 64;
inline constexpr int kTransferTimeoutTicks = 100;
inline constexpr int kCodeBufferSize = 5120;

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

// The link procedures of the main window, with the three settings values they use and the
// transfer fields they write. The window owns one; the scheduler drives it.
// Runs on the thread that calls into the port object and blocks it for the pauses.
class CDeviceLink {
  public:
    explicit CDeviceLink(CTcommSio& sio) : m_sio(sio) {}
    CDeviceLink(const CDeviceLink&) = delete;
    CDeviceLink& operator=(const CDeviceLink&) = delete;

    // RTS pulse, then the byte queued.
    void SendCommand(std::uint8_t c);
    // The bytes queued as they are, without a pulse.
    void SendData(const std::uint8_t* pData, int nLength);
    // Speed command, 'Q', line to the transfer speed, the code in 64-byte chunks; leaves
    // SendState 5, m_nReplyPhase 0, m_nTimeoutCount 100.
    void TransmitTimerCode(const std::uint8_t* pCode, int nLength);
    // Line back to 9600 bit/s, then 'a' and 0x01.
    void EndTransfer();

    // Encodes the entry into m_codeBuffer (m_nCodeLength) and transmits it; for the Send button.
    void SendEntry(const TimerEntry& entry);

    CTcommSio& GetSio() const { return m_sio; }

    // Settings ("CommSpeed", "CommandWait" ms, "DataWait" ms). Negative pauses count as 0.
    int m_nCommSpeed = 2;
    int m_nCommandWait = 50;
    int m_nDataWait = 75;

    // Transfer fields, owned by the transfer scheduler.
    int SendState = SendStateCode::kIdle;
    int m_nReplyPhase = ReplyPhase::kNone;
    int m_nTimeoutCount = 0;

    std::uint8_t m_codeBuffer[kCodeBufferSize] = {};
    int m_nCodeLength = 0;

  private:
    void Pause(int nMs);

    CTcommSio& m_sio;
};

}  // namespace pelkam
