// CRestingTick: the window's 100 ms tick of the transfer scheduler, which rests while idle.
#pragma once

#include <QtCore/QObject>
#include <chrono>

class QTimer;

namespace pelkam {

class CTransferScheduler;

// The scheduler's 100 ms tick. An idle tick changes nothing and each costs the process a
// wake-up, so the timer rests while the scheduler needs none and wakes on the same 100 ms grid
// when a send starts.
class CRestingTick : public QObject {
  public:
    explicit CRestingTick(CTransferScheduler& scheduler, QObject* pParent = nullptr);

    // Makes the timer and starts it. Whatever else starts a transfer, the tick is running again
    // before the event loop sleeps.
    void Start();
    // Before anything that may start a transfer: a resting tick runs again, its next tick due
    // where it would have come had it never stopped.
    void Wake();
    // The end: the timer goes, and nothing wakes it any more.
    void Stop();

    // The timer, none before Start and after Stop.
    const QTimer* GetTimer() const { return m_nTickTimer; }

  private:
    // The tick handler: one tick of the scheduler, then the rest if it needs no more.
    void OnTimer();

    CTransferScheduler& m_scheduler;
    QTimer* m_nTickTimer = nullptr;
    std::chrono::steady_clock::time_point m_tickDue{};  // when the timer fires next
};

}  // namespace pelkam
