// CRestingTick: the tick's due times on a 100 ms grid, through its rests.
#include "ui/resting_tick.h"

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QTimer>

#include "device/transfer_scheduler.h"

namespace pelkam {

namespace {

constexpr int kTickMs = 100;

}  // namespace

CRestingTick::CRestingTick(CTransferScheduler& scheduler, QObject* pParent)
    : QObject(pParent), m_scheduler(scheduler) {}

void CRestingTick::Start() {
    m_nTickTimer = new QTimer(this);
    m_nTickTimer->setTimerType(Qt::PreciseTimer);
    m_nTickTimer->setInterval(kTickMs);
    connect(m_nTickTimer, &QTimer::timeout, this, &CRestingTick::OnTimer);
    m_nTickTimer->start();
    m_tickDue = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTickMs);
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            [this] {
                if (m_scheduler.NeedsTick()) Wake();
            });
}

void CRestingTick::OnTimer() {
    using std::chrono::milliseconds;
    // The next due time as the timer itself reckons it, from the moment it fired: one period on,
    // or one period from now when this tick came late.
    const auto now = std::chrono::steady_clock::now();
    if (m_nTickTimer->interval() != kTickMs) {
        m_nTickTimer->setInterval(kTickMs);  // the first tick after a wake: the period from now
        m_tickDue = now + milliseconds(kTickMs);
    } else {
        m_tickDue += milliseconds(kTickMs);
        if (m_tickDue < now) m_tickDue = now + milliseconds(kTickMs);
    }
    m_scheduler.Tick();
    if (!m_scheduler.NeedsTick()) m_nTickTimer->stop();
}

void CRestingTick::Wake() {
    if (m_nTickTimer == nullptr || m_nTickTimer->isActive()) return;
    using std::chrono::milliseconds;
    const auto now = std::chrono::steady_clock::now();
    // The ticks that fell due while the timer rested would each have found nothing to do.
    if (m_tickDue <= now) {
        const auto nPeriods = (now - m_tickDue) / milliseconds(kTickMs) + 1;
        m_tickDue += nPeriods * milliseconds(kTickMs);
    }
    const auto wait = std::chrono::ceil<milliseconds>(m_tickDue - now);
    m_nTickTimer->start(static_cast<int>(wait.count()));
}

void CRestingTick::Stop() {
    if (m_nTickTimer == nullptr) return;
    m_nTickTimer->stop();
    delete m_nTickTimer;
    m_nTickTimer = nullptr;
}

}  // namespace pelkam
