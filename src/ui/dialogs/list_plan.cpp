// CListPlan: the recordings plan of a list, made again on the list's changes and at each minute.
#include "ui/dialogs/list_plan.h"

#include <algorithm>

#include "platform/clock.h"

namespace pelkam {

namespace {

// After the minute, not on it: a timer that came a little early would find the old minute.
constexpr int kPastTheMinuteMs = 50;

}  // namespace

CListPlan::CListPlan(const ListModel* pList, QObject* pParent) : QObject(pParent), m_pList(pList) {
    m_notifyTimer.setSingleShot(true);
    m_notifyTimer.setInterval(0);
    connect(&m_notifyTimer, &QTimer::timeout, this, &CListPlan::PlanChanged);
    m_minuteTimer.setSingleShot(true);
    m_minuteTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_minuteTimer, &QTimer::timeout, this, &CListPlan::MinutePassed);
    // Also before anyone asks for a plan: the minute tells the window's date as well.
    StartMinuteTimer();
}

std::shared_ptr<const RecordingPlan> CListPlan::GetPlan() {
    if (m_bStale || !m_pPlan) {
        // The row check reads the same clock, so the plan's first dates are the batch's.
        m_pPlan = std::make_shared<const RecordingPlan>(
            PlanRecordings(*m_pList, GetClock().Now(), kPlanDefaultDays));
        m_bStale = false;
        ++m_nPlans;
        StartMinuteTimer();
    }
    return m_pPlan;
}

void CListPlan::ListChanged() { MarkStale(); }

void CListPlan::MinutePassed() {
    StartMinuteTimer();
    MarkStale();
    emit MinuteChanged();
}

void CListPlan::MarkStale() {
    m_bStale = true;
    if (!m_notifyTimer.isActive()) m_notifyTimer.start();
}

void CListPlan::StartMinuteTimer() {
    const std::tm now = LocalTime(GetClock().Now());
    const int nSecondsLeft = 60 - std::min(now.tm_sec, 59);
    m_minuteTimer.start(nSecondsLeft * 1000 + kPastTheMinuteMs);
}

}  // namespace pelkam

// The meta-object code goes with this file, so the class links only where it is used.
#include "moc_list_plan.cpp"
