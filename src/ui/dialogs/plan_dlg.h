// CPlanDlg: the recordings of the coming days as a timeline, and the tape they take.
#pragma once

#include <QtWidgets/QDialog>

class QLabel;
class QScrollArea;

namespace pelkam {

class CListPlan;
class CPlanTimeline;

// Read-only and modeless: it follows the list while it is open, so the window stays usable
// beside it. While hidden it draws nothing; showing it brings it up to date.
class CPlanDlg : public QDialog {
    Q_OBJECT

  public:
    explicit CPlanDlg(CListPlan* pPlan, QWidget* pParent = nullptr);

    // Takes the plan as it is now (the plan's change signal calls it while the dialog shows).
    void Refresh();

    const CPlanTimeline& GetTimeline() const { return *m_pTimeline; }
    // The texts below the timeline: the period, the tape, the clashes, the rows left out.
    QString GetPeriodText() const;
    QString GetTapeText() const;
    QString GetClashText() const;
    QString GetLeftOutText() const;

  protected:
    void showEvent(QShowEvent* pEvent) override;

  private:
    void FitToPlan();
    // "カレンダーに書き出す...": the plan into an .ics file the user chooses.
    void OnExportCalendar();

    CListPlan* m_pPlan;
    QLabel* m_pPeriod;
    QScrollArea* m_pScroll;
    CPlanTimeline* m_pTimeline;
    QLabel* m_pTape;
    QLabel* m_pClashes;
    QLabel* m_pLeftOut;
    bool m_bSized = false;
    QString m_szCalendarPath;  // the calendar file chosen last
};

}  // namespace pelkam
