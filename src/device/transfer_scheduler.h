// CTransferScheduler: the main window's 100 ms tick that waits for the device and runs batches.
#pragma once

#include <cstdint>

#include "device/device_link.h"
#include "serial/tcomm_sio.h"
#include "timer/timer_entry.h"

namespace pelkam {

class ListModel;

// Values of SendState.
enum class SendStateCode {
    kIdle = 0,
    kWaiting = 5,  // waiting for the device after a transfer
    kBatch = 6,    // batch running
};

// What the scheduler needs from the window that owns it.
class TransferHost {
  public:
    virtual ~TransferHost() = default;
    // The main window takes no input and the list's Send button (1041) is greyed while a batch
    // runs.
    virtual void EnableBatchWindow(bool bEnable) = 0;
    // A batch took row nRow: bSent when it passed the row check and was transmitted (never for
    // a separator row); nRowsLeft selected rows that are no separators follow it.
    virtual void OnBatchRow(int nRow, bool bSent, int nRowsLeft) {
        (void)nRow;
        (void)bSent;
        (void)nRowsLeft;
    }
    // The wait after a transfer ended with EndTransfer; bAnswered when the device's answer was
    // complete (false: the 100 ticks ran out). Called once per tick that ends a wait.
    virtual void OnTransferEnd(bool bAnswered) { (void)bAnswered; }
    // The port failed under a transfer or a batch (CTcommSio::IsLost): the scheduler has
    // stopped, without a wait or EndTransfer, and ended the batch.
    virtual void OnPortLost() {}
};

// The owner of the transfer state: SendState (0 idle, 5 waiting, 6 batch), the answer phase,
// the time-out and silence counts, the batch row and its countdown, and the code being sent. A
// polling state machine on the link's procedures; Tick() is the handler of the window's tick
// timer, and everything runs on the window's thread. Others ask it through the getters.
class CTransferScheduler {
  public:
    // pList and pHost are not owned and may be set later; without a list OnSendList does nothing.
    explicit CTransferScheduler(CDeviceLink& link, ListModel* pList = nullptr,
                                TransferHost* pHost = nullptr)
        : m_link(link), m_pList(pList), m_pHost(pHost) {}
    CTransferScheduler(const CTransferScheduler&) = delete;
    CTransferScheduler& operator=(const CTransferScheduler&) = delete;

    void SetList(ListModel* pList) { m_pList = pList; }
    void SetHost(TransferHost* pHost) { m_pHost = pHost; }

    // One tick: answer collection, timeout count, the action of SendState.
    void Tick();
    // The list's Send button: starts a batch over the selected rows (none selected: nothing).
    void OnSendList();
    // The Send button: encodes the entry into the code buffer and transmits it.
    void SendEntry(const TimerEntry& entry);
    // The link's TransmitTimerCode, then the wait for the device's answer.
    void TransmitTimerCode(const std::uint8_t* pCode, int nLength);
    // The wait for the device's answer that follows a transfer: SendState 5, m_nReplyPhase 0,
    // nTicks to wait (a transfer waits 100).
    void StartWait(int nTicks = kTransferTimeoutTicks);

    // True from OnSendList until the last selected row has been taken.
    bool IsBatchRunning() const { return m_nBatchRow != -1; }
    // Whether a tick would do anything: false when it would find the link idle with no time-out
    // left to count, so a timer that drives Tick() may rest until a transfer or a batch starts.
    bool NeedsTick() const {
        return SendState != SendStateCode::kIdle || m_nTimeoutCount > 0 || IsBatchRunning();
    }
    SendStateCode GetSendState() const { return SendState; }
    ReplyPhase GetReplyPhase() const { return m_nReplyPhase; }
    int GetTimeoutCount() const { return m_nTimeoutCount; }
    int GetSilenceCount() const { return m_nSilenceCount; }
    int GetBatchRow() const { return m_nBatchRow; }
    int GetBatchCountdown() const { return m_nBatchCountdown; }
    // The length of the code last encoded for sending (0 before the first).
    int GetCodeLength() const { return m_nCodeLength; }
    CDeviceLink& GetLink() const { return m_link; }

    // "TimerSendWait": ticks between the end of one batch transfer and the next row.
    // A negative value counts as 0.
    int m_nTimerSendWait = 15;

  private:
    void CollectAnswer();
    void EndWait();
    void StopOnLostPort();
    void ProcessBatchRow();

    CDeviceLink& m_link;
    ListModel* m_pList;
    TransferHost* m_pHost;

    SendStateCode SendState = SendStateCode::kIdle;
    ReplyPhase m_nReplyPhase = ReplyPhase::kNone;
    int m_nSilenceCount = 0;
    int m_nTimeoutCount = 0;
    int m_nBatchRow = -1;
    int m_nBatchCountdown = 0;
    std::uint8_t m_codeBuffer[CTcommSio::kBufferSize] = {};
    int m_nCodeLength = 0;
};

}  // namespace pelkam
