// CPlanTimeline: the recordings of a plan drawn as bars on one line per day.
#pragma once

#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtWidgets/QWidget>
#include <memory>
#include <vector>

#include "timer/recording_plan.h"

namespace pelkam {

// The sizes the timeline is laid out with, in pixels; the widget takes them from its font.
struct PlanTimelineMetrics {
    int nWidth = 0;
    int nDayLabelWidth = 0;  // the dates at the left
    int nTapeWidth = 0;      // the tape used up to each day, at the right; 0 leaves it out
    int nHeaderHeight = 0;   // the hours above the lines
    int nLaneHeight = 0;     // one bar and its margins
    int nMaxLanes = 4;       // bars that overlap on a day are stacked into this many lanes
    int nMoreWidth = 0;      // the least width of a "+N" mark, room for its text
};

// One day of the plan; recordings that overlap on it are stacked, so a clash takes a line of
// two lanes. Bars that find none of the lanes free are not drawn; a lane below the others
// holds the "+N" marks that count them.
struct PlanTimelineLine {
    int nDay = 0;
    int nTop = 0;
    int nLanes = 1;  // with the lane of the marks, when there are any
    int nHeight = 0;
    bool bMore = false;  // some bars found no lane
};

// A recording on one day line: a recording that runs past midnight has a second bar at the start
// of the next line.
struct PlanTimelineBar {
    int nRecording = -1;  // index into the plan's recordings
    int nLine = 0;
    int nLane = 0;
    int nFrom = 0;  // plan minutes of the part on this line
    int nTo = 0;
    QRect rc;  // empty for a hidden bar
    bool bClash = false;
    bool bCut = false;     // runs on past the end of the last line, which does not show the rest
    bool bHidden = false;  // no lane was free: counted in a "+N" of its line instead
};

// "+N" on a line: N bars from nFrom to nTo that found no lane. Marks whose text would touch are
// one mark.
struct PlanTimelineMore {
    int nLine = 0;
    int nFrom = 0;  // plan minutes
    int nTo = 0;
    int nCount = 0;
    QRect rc;
};

struct PlanTimelineLayout {
    int nLeft = 0;   // x of 0:00
    int nRight = 0;  // x of 24:00
    int nTapeLeft = 0;
    int nHeight = 0;
    std::vector<PlanTimelineLine> lines;  // day 0 (today) to the plan's last day
    std::vector<PlanTimelineBar> bars;    // in the order of the recordings
    std::vector<PlanTimelineMore> more;   // by line, then time
    // The overlap of each clash, once on each of the two bars (per day line it touches).
    std::vector<QRect> overlaps;
    QRect rcPast;    // today before the plan's moment
    QRect rcBeyond;  // the last day after the last start the plan takes

    // The x of a minute of a day, 0 to 1440.
    int X(int nMinuteOfDay) const;
    // The bar under a point, or -1; the same for a "+N" mark.
    int BarAt(const QPoint& pt) const;
    int MoreAt(const QPoint& pt) const;
};

PlanTimelineLayout LayOutPlanTimeline(const RecordingPlan& plan, const PlanTimelineMetrics& m);

// What the timeline draws a clashing bar with; everything else is the palette's.
inline constexpr QRgb kPlanClashRed = qRgb(220, 30, 30);

// A screen reader reads it as a chart whose description is its recordings in lines
// (TextAlternative); a new plan is told as a change of the description.
class CPlanTimeline : public QWidget {
    Q_OBJECT

  public:
    explicit CPlanTimeline(QWidget* pParent = nullptr);

    // labels[row]: the short text after the row's name on its bars (its channel); may be empty.
    void SetPlan(std::shared_ptr<const RecordingPlan> pPlan, std::vector<QString> labels);
    const RecordingPlan* GetPlan() const { return m_pPlan.get(); }
    const PlanTimelineLayout& GetLayout() const { return m_layout; }
    // The metrics for the current width and font.
    PlanTimelineMetrics Metrics() const;
    // "3行目 CH12": what a bar of the row says when it has room.
    QString BarLabel(int nRow) const;
    // What the picture shows, for whoever cannot see it: a line per recording in time order
    // (PlanRecordingLine), the first kTextRecordings of them, then how many more.
    QString TextAlternative() const;
    static constexpr int kTextRecordings = 100;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    bool event(QEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

  private:
    void LayOut();
    void DrawScale(QPainter& p) const;
    void DrawBar(QPainter& p, const PlanTimelineBar& bar) const;
    void DrawLabel(QPainter& p, const PlanTimelineBar& bar) const;
    void DrawMore(QPainter& p, const PlanTimelineMore& more) const;
    QString MoreToolTip(const PlanTimelineMore& more) const;

    std::shared_ptr<const RecordingPlan> m_pPlan;
    std::vector<QString> m_labels;
    PlanTimelineLayout m_layout;
};

}  // namespace pelkam
