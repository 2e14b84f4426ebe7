// The link procedures: every byte, pause and line-speed change of a timer-code transfer.
#include "device/device_link.h"

#include <algorithm>

#include "platform/clock.h"
#include "serial/tcomm_sio.h"

namespace pelkam {

SpeedChoice LookUpSpeed(int nCommSpeed) {
    switch (nCommSpeed) {
        case 0:
            return {kCmdSpeed19200, 19200};
        case 1:
            return {kCmdSpeed28800, 28800};
        case 2:
            return {kCmdSpeed38400, 38400};
        default:
            return {-1, kControlBaud};
    }
}

void CDeviceLink::Pause(int nMs) {
    if (nMs > 0) GetClock().SleepMs(nMs);
}

void SendCommandByte(CTcommSio& sio, std::uint8_t c) {
    // The device takes a byte as a command only when it follows an RTS pulse.
    sio.RtsOn();
    sio.RtsOff();
    sio.PutChar(c);
}

void CDeviceLink::SendCommand(std::uint8_t c) { SendCommandByte(m_sio, c); }

void CDeviceLink::SendData(const std::uint8_t* pData, int nLength) {
    m_sio.PutBlock(pData, nLength);
}

void CDeviceLink::TransmitTimerCode(const std::uint8_t* pCode, int nLength) {
    const SpeedChoice speed = LookUpSpeed(m_nCommSpeed);
    if (speed.nCommand >= 0) SendCommand(static_cast<std::uint8_t>(speed.nCommand));
    Pause(m_nCommandWait);
    SendCommand(kCmdCode);
    Pause(m_nCommandWait);
    m_sio.ClearTxBuffer();
    m_sio.Purge();
    m_sio.Purge();
    // A successful reconfiguration also drops whatever the device said to the speed command.
    m_sio.Reconfigure(m_sio.GetPortNo(), speed.nBaud, 'n', 8, 1);
    Pause(m_nCommandWait);
    for (int nOffset = 0; nOffset < nLength;) {
        const int n = std::min(kCodeChunkSize, nLength - nOffset);
        SendData(pCode + nOffset, n);
        Pause(m_nDataWait);
        nOffset += n;
    }
}

void CDeviceLink::EndTransfer() {
    m_sio.Reconfigure(m_sio.GetPortNo(), kControlBaud, 'n', 8, 1);
    SendCommand(kCmdEnd);
    Pause(m_nCommandWait);
    SendCommand(kCmdReset);
}

}  // namespace pelkam
