// The transfer scheduler's tick: answer framing, the wait after a transfer, and the batch.
#include "device/transfer_scheduler.h"

#include <algorithm>

#include "timer/list_model.h"
#include "timer/list_row.h"
#include "timer/timer_code.h"

namespace pelkam {

namespace {
// The silent ticks in a row that complete an answer: the 12th consecutive tick that finds the
// ring empty after the device said something ends the wait.
constexpr int kSilentTicksToComplete = 12;
}  // namespace

void CTransferScheduler::StartWait(int nTicks) {
    SendState = SendStateCode::kWaiting;
    m_nReplyPhase = ReplyPhase::kNone;
    m_nTimeoutCount = nTicks;
}

void CTransferScheduler::TransmitTimerCode(const std::uint8_t* pCode, int nLength) {
    m_link.TransmitTimerCode(pCode, nLength);
    StartWait();
}

void CTransferScheduler::SendEntry(const TimerEntry& entry) {
    m_nCodeLength = EncodeTimerCode(m_codeBuffer, entry);
    if (m_nCodeLength != 0) TransmitTimerCode(m_codeBuffer, m_nCodeLength);
}

void CTransferScheduler::CollectAnswer() {
    CTcommSio& sio = m_link.GetSio();
    const int n = sio.GetRxCount();
    if (n > 0) {
        // The content is not interpreted; only that the device said something.
        for (int i = 0; i < n; ++i) sio.GetRxChar();
        m_nReplyPhase = ReplyPhase::kArriving;
        m_nSilenceCount = 0;
    } else if (m_nReplyPhase == ReplyPhase::kArriving) {
        // This tick is one more silent tick since the last byte.
        if (++m_nSilenceCount >= kSilentTicksToComplete) m_nReplyPhase = ReplyPhase::kComplete;
    }
}

void CTransferScheduler::EndWait() {
    SendState = SendStateCode::kIdle;
    m_link.EndTransfer();
    if (m_nBatchRow != -1) SendState = SendStateCode::kBatch;
}

void CTransferScheduler::StopOnLostPort() {
    const bool bWindowLocked = m_nBatchRow != -1;
    m_nBatchRow = -1;
    m_nBatchCountdown = 0;
    SendState = SendStateCode::kIdle;
    if (m_pHost) {
        if (bWindowLocked) m_pHost->EnableBatchWindow(true);
        m_pHost->OnPortLost();
    }
}

void CTransferScheduler::Tick() {
    // Nothing sent on a port that failed can arrive: waiting out 100 ticks a row would only
    // hold the batch up. A port that was never open is no loss; that wait runs as ever.
    if ((SendState != SendStateCode::kIdle || m_nBatchRow != -1) && m_link.GetSio().IsLost()) {
        StopOnLostPort();
        return;
    }
    if (SendState != SendStateCode::kIdle) CollectAnswer();
    if (m_nTimeoutCount > 0) --m_nTimeoutCount;

    switch (SendState) {
        case SendStateCode::kWaiting: {
            // Both tests act on their own: a timeout and a complete answer on the same tick end
            // the transfer twice.
            bool bEnded = false;
            bool bAnswered = false;
            if (m_nTimeoutCount == 0) {
                EndWait();
                bEnded = true;
            }
            if (m_nReplyPhase == ReplyPhase::kComplete) {
                EndWait();
                bEnded = bAnswered = true;
            }
            if (bEnded && m_pHost) m_pHost->OnTransferEnd(bAnswered);
            break;
        }
        case SendStateCode::kBatch:
            if (m_nBatchCountdown != 0) {
                --m_nBatchCountdown;
                break;
            }
            ProcessBatchRow();
            break;
        default:
            break;
    }
}

void CTransferScheduler::ProcessBatchRow() {
    if (!m_pList) {
        // The list went away under a running batch: end it rather than spin.
        m_nBatchRow = -1;
        SendState = SendStateCode::kIdle;
        if (m_pHost) m_pHost->EnableBatchWindow(true);
        return;
    }
    const int nRow = m_nBatchRow;
    const ListRowValues row = ParseListRow(*m_pList, nRow);
    const bool bOk = GetBatchSkip(row) == BatchSkip::kNone;
    if (m_pHost)
        m_pHost->OnBatchRow(nRow, bOk,
                            static_cast<int>(SelectedEntryRows(*m_pList, nRow + 1).size()));
    // The code carries the day of the month that the row check worked out.
    if (bOk) SendEntry(row.entry);
    m_nBatchRow = FindNextSelected(*m_pList, nRow + 1);
    if (m_nBatchRow == -1) {
        if (m_pHost) m_pHost->EnableBatchWindow(true);
        if (!bOk) SendState = SendStateCode::kIdle;
    }
    // A negative pause would never count down to 0 and keep the window disabled for good.
    m_nBatchCountdown = bOk ? std::max(0, m_nTimerSendWait) : 0;
}

void CTransferScheduler::OnSendList() {
    if (!m_pList) return;
    m_nBatchRow = FindNextSelected(*m_pList, 0);
    if (m_nBatchRow == -1) return;
    SendState = SendStateCode::kBatch;
    m_nBatchCountdown = 0;
    if (m_pHost) m_pHost->EnableBatchWindow(false);
}

}  // namespace pelkam
