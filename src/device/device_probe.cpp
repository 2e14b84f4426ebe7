// The probe of the device information dialog: 0x01, 0x40, 0x20, 0x30 and their answers.
#include "device/device_probe.h"

#include <cstring>

#include "platform/cp932.h"
#include "serial/tcomm_sio.h"

namespace pelkam {

const CDeviceProbe::PhaseStep CDeviceProbe::kPhaseSteps[3] = {
    {ProbeField::kConnect, "OK", kCmdConnect, kCmdProduct, ProbePhase::kProduct},
    {ProbeField::kProduct, nullptr, -1, kCmdRomVersion, ProbePhase::kRomVersion},
    {ProbeField::kRomVersion, nullptr, -1, -1, ProbePhase::kNone},
};

CDeviceProbe::CDeviceProbe(CTcommSio* pSio, bool bAutoClose, ProbeHost* pHost)
    : m_pSio(pSio), m_bAutoClose(bAutoClose), m_pHost(pHost) {}

const std::string& CDeviceProbe::GetFieldText(ProbeField field) const {
    return m_szFields[static_cast<int>(field)];
}

bool CDeviceProbe::ShowsError() const {
    for (ProbeField field : {ProbeField::kConnect, ProbeField::kProduct, ProbeField::kRomVersion})
        if (GetFieldText(field) == kTextError) return true;
    return false;
}

void CDeviceProbe::SetField(ProbeField field, const std::string& szText) {
    m_szFields[static_cast<int>(field)] = szText;
    if (m_pHost) m_pHost->SetFieldText(field, szText);
}

void CDeviceProbe::CloseIfAuto() {
    if (!m_bAutoClose) return;
    ++m_nCloseRequests;
    if (m_pHost) m_pHost->RequestClose();
}

void CDeviceProbe::Fail(ProbeField field) {
    SetField(field, kTextError);
    m_nProbePhase = ProbePhase::kNone;
    CloseIfAuto();
}

void CDeviceProbe::SendProbe(std::uint8_t c) {
    SendCommandByte(*m_pSio, c);
    m_nReplyPos = 0;
    m_nProbeCountdown = kProbeAnswerTicks;
}

void CDeviceProbe::Start() {
    SetField(ProbeField::kPort, m_pSio->GetPortName());
    if (m_pSio->IsOpen()) {
        SendProbe(kCmdReset);
        m_nProbePhase = ProbePhase::kConnect;
    } else {
        SetField(ProbeField::kConnect, kTextNotConnected);
    }
}

std::string CDeviceProbe::TakeAnswer() {
    m_replyBuf[m_nReplyPos] = 0;
    const char* p = reinterpret_cast<const char*>(m_replyBuf);
    // The position is always inside the buffer and holds a zero, so the text ends by then.
    return std::string(p, strnlen(p, CTcommSio::kBufferSize));
}

void CDeviceProbe::CollectAnswer() {
    const int n = m_pSio->GetRxCount();
    if (n > 0) {
        m_nReplyPhase = ReplyPhase::kArriving;
        for (int i = 0; i < n; ++i) {
            m_replyBuf[m_nReplyPos] = static_cast<std::uint8_t>(m_pSio->GetRxChar());
            m_nReplyPos = (m_nReplyPos + 1) % CTcommSio::kBufferSize;
        }
    } else if (m_nReplyPhase == ReplyPhase::kArriving) {
        // One silent tick frames the dialog's answers.
        m_nReplyPhase = ReplyPhase::kComplete;
    }
}

void CDeviceProbe::TakeStepAnswer(const PhaseStep& step) {
    const std::string szAnswer = TakeAnswer();
    if (step.szExpected && szAnswer != step.szExpected) {
        Fail(step.field);
        return;
    }
    SetField(step.field, Cp932ToUtf8(szAnswer));
    if (step.nNextRequest >= 0) {
        SendProbe(static_cast<std::uint8_t>(step.nNextRequest));
        m_nProbePhase = step.next;
        m_nReplyPhase = ReplyPhase::kRequested;
    } else {
        m_nProbePhase = ProbePhase::kNone;
        m_nReplyPhase = ReplyPhase::kNone;
        CloseIfAuto();
    }
}

void CDeviceProbe::LetOwedAnswerEnd() {
    if (m_nReplyPhase != ReplyPhase::kComplete && m_nProbeCountdown != 0) return;
    m_bOwedAnswerDue = false;
    SendProbe(kCmdReset);
    m_nReplyPhase = ReplyPhase::kNone;
}

void CDeviceProbe::Tick() {
    if (m_nProbePhase == ProbePhase::kNone) return;
    CollectAnswer();
    if (m_nProbeCountdown > 0) --m_nProbeCountdown;
    if (m_bOwedAnswerDue) {
        LetOwedAnswerEnd();
        return;
    }

    // Two tests, each on its own: a timeout and a complete answer on the same tick both act,
    // the answer as in the phase the tick began in.
    const PhaseStep& step = kPhaseSteps[static_cast<int>(m_nProbePhase) - 1];
    if (m_nProbeCountdown == 0) Fail(step.field);
    if (m_nReplyPhase == ReplyPhase::kComplete) {
        TakeStepAnswer(step);
    } else if (step.nAskAgain >= 0 && m_nReplyPhase == ReplyPhase::kNone) {
        // Nothing came for the first request: ask the other way.
        SendProbe(static_cast<std::uint8_t>(step.nAskAgain));
        m_nReplyPhase = ReplyPhase::kRequested;
    }
}

void CDeviceProbe::Reopen(int nPortIndex, int nSpeed) {
    const std::uint32_t nOwner = m_pSio->GetOwner();
    m_nCommSpeed = nSpeed;
    // The purges of the close and the open cannot reach what the device has yet to send: an
    // answer it owes to the last request would arrive on the reopened port and pass for the
    // answer to the new probe.
    const bool bAnswerOwed =
        m_pSio->IsOpen() && m_nProbePhase != ProbePhase::kNone &&
        (m_nReplyPhase == ReplyPhase::kRequested || m_nReplyPhase == ReplyPhase::kArriving);
    const std::string szOwingDevice = m_pSio->GetDevicePath();
    // The close's purge would throw away what is still queued (the end of a transfer).
    m_pSio->WaitUntilSent();
    m_pSio->Close();
    m_pSio->Open(nPortIndex + 1, kControlBaud, 'n', 8, 1, nOwner);
    SetField(ProbeField::kPort, m_pSio->GetPortName());
    SetField(ProbeField::kConnect, "");
    SetField(ProbeField::kProduct, "");
    SetField(ProbeField::kRomVersion, "");
    if (m_pSio->IsOpen()) {
        m_nProbePhase = ProbePhase::kConnect;
        m_bOwedAnswerDue = bAnswerOwed && m_pSio->GetDevicePath() == szOwingDevice;
        // Under the old request's tick limit; bytes already under way end with a silent tick.
        if (m_bOwedAnswerDue) return;
        SendProbe(kCmdReset);
        m_nReplyPhase = ReplyPhase::kNone;
    } else {
        // Nothing comes on a port that did not open: the phase that ran ends by its limit.
        m_bOwedAnswerDue = false;
        SetField(ProbeField::kConnect, kTextNotConnected);
    }
}

}  // namespace pelkam
