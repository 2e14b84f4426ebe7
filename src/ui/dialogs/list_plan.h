// CListPlan: the recordings plan of a list, kept up to date while the list and the clock move.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QTimer>
#include <memory>

#include "timer/recording_plan.h"

namespace pelkam {

// Holds PlanRecordings of a list for the next kPlanDefaultDays days from the program's clock.
// The plan is made again when it is asked for after the list has changed (so a load or a move,
// which change many cells, cost one plan) and at each minute, when the moment it starts from
// moves on; it is never made for a paint. One single-shot timer waits for the next minute, from
// the start, so an idle window wakes once a minute, for the plan and for whatever else shows a
// date (MinuteChanged).
class CListPlan : public QObject {
    Q_OBJECT

  public:
    explicit CListPlan(const ListModel* pList, QObject* pParent = nullptr);

    const ListModel& GetList() const { return *m_pList; }
    // The plan as of the list now; made again first when the list or the minute has changed.
    // Callers may keep it: a new plan is a new object.
    std::shared_ptr<const RecordingPlan> GetPlan();
    // How many plans were made, and the wait for the next minute, for tests of what wakes it.
    int GetPlanCount() const { return m_nPlans; }
    const QTimer& GetMinuteTimer() const { return m_minuteTimer; }

    // Connect the list's change signal here. PlanChanged follows once the event loop runs.
    void ListChanged();
    // The minute has moved on (the timer calls it; tests call it after moving a fake clock).
    void MinutePassed();

  signals:
    // The plan is stale: a change of the list or the minute. Sent once for a burst of changes.
    void PlanChanged();
    // The clock's minute has moved on.
    void MinuteChanged();

  private:
    void MarkStale();
    void StartMinuteTimer();

    const ListModel* m_pList;
    std::shared_ptr<const RecordingPlan> m_pPlan;
    bool m_bStale = true;
    int m_nPlans = 0;
    QTimer m_notifyTimer;  // zero time: one PlanChanged for the changes of one event-loop pass
    QTimer m_minuteTimer;  // single shot, to just after the next minute of the clock
};

}  // namespace pelkam
