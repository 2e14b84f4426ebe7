// The probe of the device information dialog: 0x01, 0x40, 0x20, 0x30 and their answers.
#include "device/device_probe.h"

#include <cstring>

#include "device/device_link.h"
#include "platform/text.h"
#include "serial/tcomm_sio.h"

namespace pelkam {

CDeviceProbe::CDeviceProbe(CTcommSio* pSio, bool bAutoClose, CProbeHost* pHost)
    : m_bAutoClose(bAutoClose), m_pSio(pSio), m_pHost(pHost) {}

const std::string& CDeviceProbe::GetFieldText(ProbeField field) const {
    return m_szFields[static_cast<int>(field)];
}

void CDeviceProbe::SetField(ProbeField field, const std::string& szText) {
    m_szFields[static_cast<int>(field)] = szText;
    if (m_pHost) m_pHost->SetFieldText(field, szText);
}

void CDeviceProbe::Fail(ProbeField field) {
    SetField(field, kTextError);
    m_nProbePhase = 0;
    if (m_bAutoClose) {
        ++m_nCloseRequests;
        if (m_pHost) m_pHost->RequestClose();
    }
}

void CDeviceProbe::SendProbe(std::uint8_t c) {
    m_pSio->RtsOn();
    m_pSio->RtsOff();
    m_pSio->PutChar(c);
    m_nReplyPos = 0;
    m_nProbeCountdown = kProbeAnswerTicks;
}

void CDeviceProbe::Start() {
    SetField(ProbeField::kPort, m_pSio->GetPortName());
    if (m_pSio->IsOpen()) {
        SendProbe(kCmdReset);
        m_nProbePhase = 1;
    } else {
        SetField(ProbeField::kConnect, kTextNotConnected);
    }
}

std::string CDeviceProbe::TakeAnswer() {
    m_replyBuf[m_nReplyPos] = 0;
    const char* p = reinterpret_cast<const char*>(m_replyBuf);
    // The position is always inside the buffer and holds a zero, so the text ends by then.
    return std::string(p, strnlen(p, kReplyBufferSize));
}

void CDeviceProbe::Tick() {
    if (m_nProbePhase == 0) return;

    const int n = m_pSio->GetRxCount();
    if (n > 0) {
        m_nReplyPhase = ReplyPhase::kArriving;
        for (int i = 0; i < n; ++i) {
            m_replyBuf[m_nReplyPos] = static_cast<std::uint8_t>(m_pSio->GetRxChar());
            m_nReplyPos = (m_nReplyPos + 1) % kReplyBufferSize;
        }
    } else if (m_nReplyPhase == ReplyPhase::kArriving) {
        // One silent tick frames the dialog's answers.
        m_nReplyPhase = ReplyPhase::kComplete;
    }
    if (m_nProbeCountdown > 0) --m_nProbeCountdown;

    // Two tests per phase, each on its own: a timeout and a complete answer on the same tick
    // both act.
    switch (m_nProbePhase) {
        case 1:
            if (m_nProbeCountdown == 0) Fail(ProbeField::kConnect);
            if (m_nReplyPhase == ReplyPhase::kComplete) {
                const std::string szAnswer = TakeAnswer();
                if (szAnswer == "OK") {
                    SetField(ProbeField::kConnect, Cp932ToUtf8(szAnswer));
                    SendProbe(kCmdProduct);
                    m_nProbePhase = 2;
                    m_nReplyPhase = ReplyPhase::kRequested;
                } else {
                    Fail(ProbeField::kConnect);
                }
            } else if (m_nReplyPhase == ReplyPhase::kNone) {
                // Nothing came for the 0x01: ask for the connection check.
                SendProbe(kCmdConnect);
                m_nReplyPhase = ReplyPhase::kRequested;
            }
            break;
        case 2:
            if (m_nProbeCountdown == 0) Fail(ProbeField::kProduct);
            if (m_nReplyPhase == ReplyPhase::kComplete) {
                SetField(ProbeField::kProduct, Cp932ToUtf8(TakeAnswer()));
                SendProbe(kCmdRomVersion);
                m_nProbePhase = 3;
                m_nReplyPhase = ReplyPhase::kRequested;
            }
            break;
        case 3:
            if (m_nProbeCountdown == 0) Fail(ProbeField::kRomVersion);
            if (m_nReplyPhase == ReplyPhase::kComplete) {
                SetField(ProbeField::kRomVersion, Cp932ToUtf8(TakeAnswer()));
                m_nProbePhase = 0;
                m_nReplyPhase = ReplyPhase::kNone;
                if (m_bAutoClose) {
                    ++m_nCloseRequests;
                    if (m_pHost) m_pHost->RequestClose();
                }
            }
            break;
        default:
            break;
    }
}

void CDeviceProbe::Reopen(int nPortIndex, int nSpeed) {
    const std::uint32_t nOwner = m_pSio->GetOwner();
    m_nCommSpeed = nSpeed;
    // The close's purge would throw away what is still queued (the end of a transfer).
    m_pSio->WaitUntilSent();
    m_pSio->Close();
    m_pSio->Open(nPortIndex + 1, kControlBaud, 'n', 8, 1, nOwner);
    SetField(ProbeField::kPort, m_pSio->GetPortName());
    SetField(ProbeField::kConnect, "");
    SetField(ProbeField::kProduct, "");
    SetField(ProbeField::kRomVersion, "");
    if (m_pSio->IsOpen()) {
        SendProbe(kCmdReset);
        m_nProbePhase = 1;
        m_nReplyPhase = ReplyPhase::kNone;
    } else {
        SetField(ProbeField::kConnect, kTextNotConnected);
    }
}

}  // namespace pelkam
