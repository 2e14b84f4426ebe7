// CPlanTimeline: the days ahead as lines, each recording a bar from its start to its end.
#include "ui/dialogs/plan_timeline.h"

#include <QtCore/QStringList>
#include <QtGui/QAccessible>
#include <QtGui/QHelpEvent>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAccessibleWidget>
#include <QtWidgets/QToolTip>
#include <algorithm>
#include <utility>

#include "ui/dialogs/plan_wording.h"

namespace pelkam {

namespace {

constexpr int kHourWidthHint = 30;  // pixels of an hour the timeline asks for
constexpr int kHourWidthMin = 12;   // below this the tape column gives up its room
constexpr int kPadding = 6;
constexpr int kMoreGap = 3;    // pixels between two "+N" marks at the least
constexpr int kMoreNamed = 4;  // hidden recordings a "+N" mark's tooltip names

// The column of the tape used up to each day, room for the largest figure.
int TapeColumnWidth(const QFontMetrics& fm) {
    return fm.horizontalAdvance(QStringLiteral("99999分")) + kPadding;
}

// What is drawn on a bar: the highlight's text colour, or white on a clash's red.
QColor BarTextColour(const QPalette& pal, const PlanTimelineBar& bar) {
    return bar.bClash ? QColor(Qt::white) : pal.color(QPalette::HighlightedText);
}

// A bar's text, the longest that fits: "3行目 CH12", "3行目", "3". Most bars of a crowded plan
// are too narrow for a single digit, and are passed over without measuring any text.
template <class LabelFn>
QString FittingLabel(const QFontMetrics& fm, const LabelFn& fullLabel, int nRow, int nWidth) {
    const QString szNumber = QString::number(nRow + 1);
    if (nWidth < fm.horizontalAdvance(QLatin1Char('0')) * szNumber.size()) return {};
    const QString candidates[] = {fullLabel(), PlanRowName(nRow), szNumber};
    for (const QString& sz : candidates) {
        if (fm.horizontalAdvance(sz) <= nWidth) return sz;
    }
    return {};
}

// Stacks the parts of the recordings on one line: each takes the first lane that is free at its
// start; when all nMaxLanes are taken it is hidden, to be counted in a "+N", since a bar drawn
// over another would hide both and run their labels together. Returns the lanes taken.
int StackLanes(std::vector<PlanTimelineBar*>& parts, int nMaxLanes) {
    std::sort(parts.begin(), parts.end(), [](const PlanTimelineBar* a, const PlanTimelineBar* b) {
        return a->nFrom != b->nFrom ? a->nFrom < b->nFrom : a->nRecording < b->nRecording;
    });
    std::vector<int> laneEnds;
    for (PlanTimelineBar* pBar : parts) {
        int nLane = 0;
        while (nLane < static_cast<int>(laneEnds.size()) && laneEnds[nLane] > pBar->nFrom) ++nLane;
        if (nLane == static_cast<int>(laneEnds.size())) {
            if (nLane == nMaxLanes) {
                pBar->bHidden = true;
                continue;
            }
            laneEnds.push_back(0);
        }
        laneEnds[nLane] = pBar->nTo;
        pBar->nLane = nLane;
    }
    return std::max(1, static_cast<int>(laneEnds.size()));
}

// The "+N" marks of one line's hidden parts (in time order), each at least nMoreWidth wide and
// within the hours; a part whose mark would touch the one before joins it.
void MarkHiddenParts(const std::vector<PlanTimelineBar*>& parts, const PlanTimelineLine& line,
                     const PlanTimelineMetrics& m, PlanTimelineLayout* pOut) {
    const int nDayStart = line.nDay * kMinutesPerDay;
    const int nTop = line.nTop + (line.nLanes - 1) * m.nLaneHeight;
    const int nWidth = std::max(1, m.nMoreWidth);
    std::vector<PlanTimelineMore>& more = pOut->more;
    const std::size_t nFirstOfLine = more.size();
    for (const PlanTimelineBar* pBar : parts) {
        if (!pBar->bHidden) continue;
        const int x1 = std::min(pOut->X(pBar->nFrom - nDayStart), pOut->nRight - nWidth);
        const int x2 = std::max(pOut->X(pBar->nTo - nDayStart), x1 + nWidth);
        if (more.size() > nFirstOfLine && x1 <= more.back().rc.right() + kMoreGap) {
            PlanTimelineMore& last = more.back();
            last.nTo = std::max(last.nTo, pBar->nTo);
            ++last.nCount;
            last.rc.setRight(std::max(last.rc.right(), x2 - 1));
            continue;
        }
        more.push_back({line.nDay, pBar->nFrom, pBar->nTo, 1,
                        QRect(x1, nTop + 2, x2 - x1, std::max(1, m.nLaneHeight - 4))});
    }
}

// The parts of each recording, one per day line it touches; one that runs past the last line's
// midnight is cut there.
void SplitIntoDayParts(const RecordingPlan& plan, int nLines, std::vector<PlanTimelineBar>* pBars) {
    for (int i = 0; i < static_cast<int>(plan.recordings.size()); ++i) {
        const PlannedRecording& r = plan.recordings[i];
        for (int nFrom = r.nStart; nFrom < r.nEnd;) {
            const int nLine = nFrom / kMinutesPerDay;
            const int nLineEnd = (nLine + 1) * kMinutesPerDay;
            PlanTimelineBar bar;
            bar.nRecording = i;
            bar.nLine = nLine;
            bar.nFrom = nFrom;
            bar.nTo = std::min(r.nEnd, nLineEnd);
            bar.bClash = !r.clashRows.empty();
            bar.bCut = nLine == nLines - 1 && r.nEnd > nLineEnd;
            pBars->push_back(bar);
            if (bar.bCut) break;
            nFrom = bar.nTo;
        }
    }
}

// The day lines from the top: each as high as the lanes its parts take, and a lane more for the
// "+N" marks of those that found none.
void StackLines(const PlanTimelineMetrics& m, int nLines, PlanTimelineLayout* pOut) {
    std::vector<std::vector<PlanTimelineBar*>> partsByLine(nLines);
    for (PlanTimelineBar& bar : pOut->bars) partsByLine[bar.nLine].push_back(&bar);
    int y = m.nHeaderHeight;
    for (int k = 0; k < nLines; ++k) {
        PlanTimelineLine line;
        line.nDay = k;
        line.nTop = y;
        line.nLanes = StackLanes(partsByLine[k], m.nMaxLanes);
        line.bMore = std::any_of(partsByLine[k].begin(), partsByLine[k].end(),
                                 [](const PlanTimelineBar* pBar) { return pBar->bHidden; });
        if (line.bMore) ++line.nLanes;
        line.nHeight = line.nLanes * m.nLaneHeight;
        pOut->lines.push_back(line);
        y += line.nHeight;
        if (line.bMore) MarkHiddenParts(partsByLine[k], line, m, pOut);
    }
    pOut->nHeight = y + 1;
}

// Each shown bar's rectangle: its minutes across, its lane of its line down.
void PlaceBars(const PlanTimelineMetrics& m, PlanTimelineLayout* pOut) {
    for (PlanTimelineBar& bar : pOut->bars) {
        if (bar.bHidden) continue;
        const int nDayStart = bar.nLine * kMinutesPerDay;
        const int x1 = pOut->X(bar.nFrom - nDayStart);
        const int x2 = pOut->X(bar.nTo - nDayStart);
        const int nTop = pOut->lines[bar.nLine].nTop + bar.nLane * m.nLaneHeight;
        bar.rc = QRect(x1, nTop + 2, std::max(1, x2 - x1), std::max(1, m.nLaneHeight - 4));
    }
}

// Both bars of a clash show where it overlaps the other one: where two or more recordings run,
// one mark over each bar there, however many the bar overlaps.
void MarkClashOverlaps(const RecordingPlan& plan, PlanTimelineLayout* pOut) {
    const std::vector<PlanSpan> spans = PlanClashSpans(plan);
    for (const PlanTimelineBar& bar : pOut->bars) {
        if (!bar.bClash || bar.bHidden) continue;
        const int nDayStart = bar.nLine * kMinutesPerDay;
        auto it =
            std::upper_bound(spans.begin(), spans.end(), bar.nFrom,
                             [](int nFrom, const PlanSpan& span) { return nFrom < span.nEnd; });
        for (; it != spans.end() && it->nStart < bar.nTo; ++it) {
            const int x1 = pOut->X(std::max(bar.nFrom, it->nStart) - nDayStart);
            const int x2 = pOut->X(std::min(bar.nTo, it->nEnd) - nDayStart);
            pOut->overlaps.push_back(
                QRect(x1, bar.rc.top(), std::max(1, x2 - x1), bar.rc.height()));
        }
    }
}

// The time already past on the first line, and on the last the time after the plan's last
// start, which the plan does not look at.
void MarkPastAndBeyond(const RecordingPlan& plan, PlanTimelineLayout* pOut) {
    const int nNowOfDay = plan.nNow % kMinutesPerDay;
    const PlanTimelineLine& first = pOut->lines.front();
    pOut->rcPast = QRect(pOut->X(0), first.nTop, pOut->X(nNowOfDay) - pOut->X(0), first.nHeight);
    const PlanTimelineLine& last = pOut->lines.back();
    const int nBeyond = plan.nLastStart - last.nDay * kMinutesPerDay;
    pOut->rcBeyond = QRect(pOut->X(nBeyond), last.nTop, pOut->X(kMinutesPerDay) - pOut->X(nBeyond),
                           last.nHeight);
}

}  // namespace

int PlanTimelineLayout::X(int nMinuteOfDay) const {
    return nLeft +
           static_cast<int>(static_cast<long long>(nRight - nLeft) * nMinuteOfDay / kMinutesPerDay);
}

int PlanTimelineLayout::BarAt(const QPoint& pt) const {
    for (int i = static_cast<int>(bars.size()) - 1; i >= 0; --i) {
        if (bars[i].rc.contains(pt)) return i;
    }
    return -1;
}

int PlanTimelineLayout::MoreAt(const QPoint& pt) const {
    for (int i = 0; i < static_cast<int>(more.size()); ++i) {
        if (more[i].rc.contains(pt)) return i;
    }
    return -1;
}

PlanTimelineLayout LayOutPlanTimeline(const RecordingPlan& plan, const PlanTimelineMetrics& m) {
    PlanTimelineLayout out;
    out.nLeft = m.nDayLabelWidth;
    out.nTapeLeft = m.nWidth - m.nTapeWidth;
    out.nRight = std::max(out.nLeft + 1, out.nTapeLeft - (m.nTapeWidth > 0 ? kPadding : 1));
    const int nLines = plan.nDays + 1;
    SplitIntoDayParts(plan, nLines, &out.bars);
    StackLines(m, nLines, &out);
    PlaceBars(m, &out);
    MarkClashOverlaps(plan, &out);
    MarkPastAndBeyond(plan, &out);
    return out;
}

namespace {

// The timeline as a screen reader has it: a chart, described by its recordings in words. The
// words are made when they are asked for, not for every plan the window never reads out.
class CAccessibleTimeline : public QAccessibleWidget {
  public:
    explicit CAccessibleTimeline(CPlanTimeline* pTimeline)
        : QAccessibleWidget(pTimeline, QAccessible::Chart) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Description)
            return static_cast<const CPlanTimeline*>(widget())->TextAlternative();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* MakeAccessibleTimeline(const QString& szClass, QObject* pObject) {
    if (szClass != QLatin1String(CPlanTimeline::staticMetaObject.className())) return nullptr;
    return new CAccessibleTimeline(static_cast<CPlanTimeline*>(pObject));
}

}  // namespace

CPlanTimeline::CPlanTimeline(QWidget* pParent) : QWidget(pParent) {
    static const bool bInstalled = [] {
        QAccessible::installFactory(&MakeAccessibleTimeline);
        return true;
    }();
    (void)bInstalled;
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("録画の予定表"));
}

void CPlanTimeline::SetPlan(std::shared_ptr<const RecordingPlan> pPlan,
                            std::vector<QString> labels) {
    m_pPlan = std::move(pPlan);
    m_labels = std::move(labels);
    LayOut();
    QAccessibleEvent event(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
}

QString CPlanTimeline::TextAlternative() const {
    if (!m_pPlan) return {};
    const RecordingPlan& plan = *m_pPlan;
    const int nRecordings = static_cast<int>(plan.recordings.size());
    if (nRecordings == 0) return QStringLiteral("予定の録画はありません");
    QStringList lines;
    for (int i = 0; i < std::min(nRecordings, kTextRecordings); ++i)
        lines << PlanRecordingLine(plan, i, BarLabel(plan.recordings[i].nRow));
    if (nRecordings > kTextRecordings)
        lines << QStringLiteral("ほか%1件").arg(nRecordings - kTextRecordings);
    return lines.join(QLatin1Char('\n'));
}

PlanTimelineMetrics CPlanTimeline::Metrics() const {
    const QFontMetrics fm = fontMetrics();
    PlanTimelineMetrics m;
    m.nWidth = width();
    m.nLaneHeight = fm.height() + 6;
    m.nHeaderHeight = fm.height() + 6;
    int nLabel = fm.horizontalAdvance(QStringLiteral("12/31(木)"));
    if (m_pPlan) {
        for (const LocalDate& date : m_pPlan->dates)
            nLabel = std::max(nLabel, fm.horizontalAdvance(FormatPlanDate(date)));
    }
    m.nDayLabelWidth = nLabel + 2 * kPadding;
    m.nMoreWidth = fm.horizontalAdvance(QStringLiteral("+99999")) + 2 * kMoreGap;
    // The tape up to each day, if the hours keep enough room beside it.
    const int nTape = TapeColumnWidth(fm);
    if (m.nWidth - m.nDayLabelWidth - nTape >= 24 * kHourWidthMin) m.nTapeWidth = nTape;
    return m;
}

void CPlanTimeline::LayOut() {
    if (!m_pPlan) {
        m_layout = {};
        update();
        return;
    }
    m_layout = LayOutPlanTimeline(*m_pPlan, Metrics());
    if (height() != m_layout.nHeight) setFixedHeight(m_layout.nHeight);
    update();
}

QString CPlanTimeline::BarLabel(int nRow) const {
    QString szLabel = PlanRowName(nRow);
    if (nRow >= 0 && nRow < static_cast<int>(m_labels.size()) && !m_labels[nRow].isEmpty())
        szLabel += QLatin1Char(' ') + m_labels[nRow];
    return szLabel;
}

QSize CPlanTimeline::sizeHint() const {
    const PlanTimelineMetrics m = Metrics();
    return {m.nDayLabelWidth + 24 * kHourWidthHint + TapeColumnWidth(fontMetrics()) + kPadding,
            std::max(m_layout.nHeight, m.nHeaderHeight + 15 * m.nLaneHeight)};
}

QSize CPlanTimeline::minimumSizeHint() const {
    const PlanTimelineMetrics m = Metrics();
    return {m.nDayLabelWidth + 24 * kHourWidthMin, m_layout.nHeight};
}

void CPlanTimeline::resizeEvent(QResizeEvent* pEvent) {
    QWidget::resizeEvent(pEvent);
    LayOut();
}

bool CPlanTimeline::event(QEvent* pEvent) {
    if (pEvent->type() != QEvent::ToolTip || !m_pPlan) return QWidget::event(pEvent);
    auto* pHelp = static_cast<QHelpEvent*>(pEvent);
    const int nBar = m_layout.BarAt(pHelp->pos());
    if (nBar < 0) {
        const int nMore = m_layout.MoreAt(pHelp->pos());
        if (nMore < 0) {
            QToolTip::hideText();
        } else {
            const PlanTimelineMore& more = m_layout.more[nMore];
            QToolTip::showText(pHelp->globalPos(), MoreToolTip(more), this, more.rc);
        }
        return true;
    }
    const PlanTimelineBar& bar = m_layout.bars[nBar];
    const int nRow = m_pPlan->recordings[bar.nRecording].nRow;
    QToolTip::showText(pHelp->globalPos(),
                       PlanRecordingToolTip(*m_pPlan, bar.nRecording, BarLabel(nRow)), this,
                       bar.rc);
    return true;
}

QString CPlanTimeline::MoreToolTip(const PlanTimelineMore& more) const {
    QStringList lines;
    lines << QStringLiteral("ここに描けない録画 %1件").arg(more.nCount);
    int nNamed = 0;
    for (const PlanTimelineBar& bar : m_layout.bars) {
        if (!bar.bHidden || bar.nLine != more.nLine || bar.nFrom < more.nFrom ||
            bar.nFrom >= more.nTo)
            continue;
        if (nNamed++ == kMoreNamed) break;
        const PlannedRecording& r = m_pPlan->recordings[bar.nRecording];
        lines << BarLabel(r.nRow) + QLatin1Char(' ') + FormatPlanTimes(r.nStart, r.nEnd);
    }
    if (more.nCount > kMoreNamed) lines << QStringLiteral("ほか%1件").arg(more.nCount - kMoreNamed);
    return lines.join(QLatin1Char('\n'));
}

void CPlanTimeline::DrawScale(QPainter& p) const {
    const QPalette& pal = palette();
    const QFontMetrics fm = fontMetrics();
    const PlanTimelineLayout& l = m_layout;
    const int nBottom = l.nHeight - 1;

    p.fillRect(l.rcPast, pal.color(QPalette::Window));
    p.fillRect(l.rcBeyond, pal.color(QPalette::Window));

    // An hour label every so many hours, as many as have room.
    const int nLabelWidth = fm.horizontalAdvance(QStringLiteral("24")) * 2;
    int nStep = 1;
    for (int nTry : {1, 2, 3, 6, 12}) {
        nStep = nTry;
        if (l.X(nTry * 60) - l.X(0) >= nLabelWidth) break;
    }
    for (int h = 0; h <= 24; ++h) {
        const int x = l.X(h * 60);
        const bool bLabelled = h % nStep == 0;
        p.setPen(pal.color(bLabelled ? QPalette::Mid : QPalette::Midlight));
        p.drawLine(x, l.lines.front().nTop, x, nBottom);
        if (!bLabelled) continue;
        p.setPen(pal.color(QPalette::Text));
        const QRect rc(x - nLabelWidth, 0, 2 * nLabelWidth, l.lines.front().nTop);
        p.drawText(rc, Qt::AlignCenter, QString::number(h));
    }

    const RecordingPlan& plan = *m_pPlan;
    const bool bTape = l.nTapeLeft < width();
    if (bTape) {
        p.setPen(pal.color(QPalette::Text));
        p.drawText(QRect(l.nTapeLeft, 0, width() - l.nTapeLeft - kPadding, l.lines.front().nTop),
                   Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("累計"));
    }
    for (const PlanTimelineLine& line : l.lines) {
        p.setPen(pal.color(QPalette::Mid));
        p.drawLine(0, line.nTop, width() - 1, line.nTop);
        p.setPen(pal.color(QPalette::Text));
        const QRect rcLine(kPadding, line.nTop, l.nLeft - 2 * kPadding, line.nHeight);
        p.drawText(rcLine, Qt::AlignLeft | Qt::AlignVCenter, FormatPlanDate(plan.dates[line.nDay]));
        if (bTape && line.nDay < static_cast<int>(plan.tapeByDay.size())) {
            p.drawText(
                QRect(l.nTapeLeft, line.nTop, width() - l.nTapeLeft - kPadding, line.nHeight),
                Qt::AlignRight | Qt::AlignVCenter,
                QStringLiteral("%1分").arg(plan.tapeByDay[line.nDay].nTapeSpMinutes));
        }
    }
    p.setPen(pal.color(QPalette::Mid));
    p.drawLine(0, nBottom, width() - 1, nBottom);

    // The moment the plan starts from.
    const int xNow = l.X(plan.nNow % kMinutesPerDay);
    p.setPen(pal.color(QPalette::Text));
    p.drawLine(xNow, l.lines.front().nTop, xNow, l.lines.front().nTop + l.lines.front().nHeight);
}

void CPlanTimeline::DrawBar(QPainter& p, const PlanTimelineBar& bar) const {
    const QPalette& pal = palette();
    const QColor fill = bar.bClash ? QColor(kPlanClashRed) : pal.color(QPalette::Highlight);
    const QColor text = BarTextColour(pal, bar);
    p.fillRect(bar.rc, fill);
    if (bar.bCut) {
        // The rest lies past the last line: an arrow at the bar's end says it goes on.
        const int h = bar.rc.height();
        const int x = bar.rc.right();
        const int y = bar.rc.center().y();
        QPainterPath arrow;
        arrow.moveTo(x, y);
        arrow.lineTo(x - h / 2, bar.rc.top() + 1);
        arrow.lineTo(x - h / 2, bar.rc.bottom());
        arrow.closeSubpath();
        p.fillPath(arrow, text);
    }
}

void CPlanTimeline::DrawLabel(QPainter& p, const PlanTimelineBar& bar) const {
    const int nRow = m_pPlan->recordings[bar.nRecording].nRow;
    const QString szLabel = FittingLabel(
        fontMetrics(), [&] { return BarLabel(nRow); }, nRow, bar.rc.width() - 4);
    if (szLabel.isEmpty()) return;
    p.setPen(BarTextColour(palette(), bar));
    p.drawText(bar.rc.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, szLabel);
}

void CPlanTimeline::DrawMore(QPainter& p, const PlanTimelineMore& more) const {
    p.fillRect(more.rc, palette().color(QPalette::Window));
    p.setPen(QColor(kPlanClashRed));
    p.drawRect(more.rc.adjusted(0, 0, -1, -1));
    p.drawText(more.rc, Qt::AlignCenter, QStringLiteral("+%1").arg(more.nCount));
}

void CPlanTimeline::paintEvent(QPaintEvent* pEvent) {
    QPainter p(this);
    // In the scroll area only the lines in view are asked for.
    const QRect rcPaint = pEvent->rect();
    const QPalette& pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Base));
    if (!m_pPlan || m_layout.lines.empty()) return;
    DrawScale(p);
    for (const PlanTimelineBar& bar : m_layout.bars) {
        if (bar.rc.intersects(rcPaint)) DrawBar(p, bar);
    }
    // The overlaps over both bars: hatched, and framed so that a narrow one still shows. The
    // labels come last, so that the hatch does not hide a row's name.
    p.setPen(pal.color(QPalette::Text));
    for (const QRect& rc : m_layout.overlaps) {
        if (!rc.intersects(rcPaint)) continue;
        p.fillRect(rc, QBrush(pal.color(QPalette::Text), Qt::BDiagPattern));
        p.drawRect(rc.adjusted(0, 0, -1, -1));
    }
    for (const PlanTimelineBar& bar : m_layout.bars) {
        if (bar.rc.intersects(rcPaint)) DrawLabel(p, bar);
    }
    for (const PlanTimelineMore& more : m_layout.more) {
        if (more.rc.intersects(rcPaint)) DrawMore(p, more);
    }
}

}  // namespace pelkam

// The meta-object code goes with this file, so the class links only where it is used.
#include "moc_plan_timeline.cpp"
