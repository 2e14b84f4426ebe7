// The timeline of the plan: where its bars go, and what it draws there.
#include "ui/dialogs/plan_timeline.h"

#include <gtest/gtest.h>

#include <QtGui/QAccessible>
#include <QtGui/QHelpEvent>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QToolTip>

#include "tests/ui/dialogs/plan_fixture.h"
#include "tests/ui/pixels.h"
#include "tests/ui/shown_window.h"
#include "ui/dialogs/plan_wording.h"

namespace pelkam {
namespace {

using testing::PlanRow;

PlanTimelineMetrics FixedMetrics() {
    PlanTimelineMetrics m;
    m.nWidth = 24 * 30 + 100 + 60;
    m.nDayLabelWidth = 100;
    m.nTapeWidth = 54;  // the 6 left of it part the hours from the tape
    m.nHeaderHeight = 20;
    m.nLaneHeight = 20;
    return m;
}

int DarkPixels(const QImage& img, const QRect& rc) {
    int n = 0;
    for (int y = rc.top(); y <= rc.bottom(); ++y)
        for (int x = rc.left(); x <= rc.right(); ++x) n += img.pixelColor(x, y).lightness() < 60;
    return n;
}

class PlanTimelineTest : public testing::PlanClockTest {
  protected:
    std::shared_ptr<const RecordingPlan> Plan(std::initializer_list<ListCells> rows) {
        CMemoryListModel list;
        testing::AppendRows(list, rows);
        return std::make_shared<const RecordingPlan>(PlanRecordings(list, m_clock.Now()));
    }
    // The bars of a row's recordings, in time order.
    static std::vector<PlanTimelineBar> BarsOf(const RecordingPlan& plan,
                                               const PlanTimelineLayout& layout, int nRow) {
        std::vector<PlanTimelineBar> bars;
        for (const PlanTimelineBar& bar : layout.bars) {
            if (plan.recordings[bar.nRecording].nRow == nRow) bars.push_back(bar);
        }
        return bars;
    }
};

TEST_F(PlanTimelineTest, BarsRunFromStartToEndOnTheirDaysLine) {
    // Now is Wednesday 10:30; day 1 is Thursday.
    auto pPlan = Plan({
        PlanRow("木", "21:00", "22:00"), PlanRow("木", "21:30", "23:00"),
        PlanRow("土", "23:00", "1:00"),
        PlanRow("水", "8:00", "9:00"),        // today's is past: it records in 7 days
        PlanRow("水[毎]", "10:31", "11:31"),  // today and in 7 days; in 14 it starts too late
    });
    const PlanTimelineMetrics m = FixedMetrics();
    const PlanTimelineLayout l = LayOutPlanTimeline(*pPlan, m);
    EXPECT_EQ(l.nLeft, 100);
    EXPECT_EQ(l.nRight, 24 * 30 + 100);
    EXPECT_EQ(l.X(60), 130);
    ASSERT_EQ(l.lines.size(), 15u);

    // The two that clash share Thursday's line in two lanes.
    EXPECT_EQ(l.lines[1].nLanes, 2);
    EXPECT_EQ(l.lines[1].nHeight, 40);
    EXPECT_EQ(l.lines[1].nTop, 20 + 20);
    EXPECT_EQ(l.lines[2].nTop, 20 + 20 + 40);
    const auto row0 = BarsOf(*pPlan, l, 0);
    const auto row1 = BarsOf(*pPlan, l, 1);
    ASSERT_EQ(row0.size(), 1u);
    ASSERT_EQ(row1.size(), 1u);
    EXPECT_EQ(row0[0].rc, QRect(l.X(21 * 60), 40 + 2, l.X(22 * 60) - l.X(21 * 60), 16));
    EXPECT_EQ(row1[0].rc, QRect(l.X(21 * 60 + 30), 60 + 2, l.X(23 * 60) - l.X(21 * 60 + 30), 16));
    EXPECT_TRUE(row0[0].bClash);
    EXPECT_TRUE(row1[0].bClash);
    // The overlap, on each of the two bars.
    ASSERT_EQ(l.overlaps.size(), 2u);
    EXPECT_EQ(l.overlaps[0], QRect(l.X(21 * 60 + 30), 42, l.X(22 * 60) - l.X(21 * 60 + 30), 16));
    EXPECT_EQ(l.overlaps[1], QRect(l.X(21 * 60 + 30), 62, l.X(22 * 60) - l.X(21 * 60 + 30), 16));

    // Past midnight: to the end of Saturday's line and on from the start of Sunday's.
    const auto row2 = BarsOf(*pPlan, l, 2);
    ASSERT_EQ(row2.size(), 2u);
    EXPECT_EQ(row2[0].nLine, 3);
    EXPECT_EQ(row2[0].rc.left(), l.X(23 * 60));
    EXPECT_EQ(row2[0].rc.right(), l.X(24 * 60) - 1);
    EXPECT_EQ(row2[1].nLine, 4);
    EXPECT_EQ(row2[1].rc.left(), l.X(0));
    EXPECT_EQ(row2[1].rc.right(), l.X(60) - 1);
    EXPECT_FALSE(row2[0].bClash || row2[0].bCut || row2[1].bCut);

    const auto row3 = BarsOf(*pPlan, l, 3);
    ASSERT_EQ(row3.size(), 1u);
    EXPECT_EQ(row3[0].nLine, 7);

    const auto row4 = BarsOf(*pPlan, l, 4);
    ASSERT_EQ(row4.size(), 2u);
    EXPECT_EQ(row4[0].nLine, 0);
    EXPECT_EQ(row4[1].nLine, 7);

    // Before now today, and after the last start on the last day, is shaded.
    EXPECT_EQ(l.rcPast, QRect(l.X(0), 20, l.X(10 * 60 + 30) - l.X(0), 20));
    EXPECT_EQ(l.rcBeyond.left(), l.X(10 * 60 + 30));
    EXPECT_EQ(l.rcBeyond.right(), l.X(24 * 60) - 1);

    // What the mouse points at.
    const int nBar = l.BarAt(row2[1].rc.center());
    ASSERT_GE(nBar, 0);
    EXPECT_EQ(l.bars[nBar].nLine, 4);
    EXPECT_EQ(pPlan->recordings[l.bars[nBar].nRecording].nRow, 2);
    EXPECT_EQ(l.BarAt(QPoint(row2[1].rc.right() + 2, row2[1].rc.center().y())), -1);
    EXPECT_EQ(l.BarAt(QPoint(l.X(21 * 60 + 10), 5)), -1);
}

TEST_F(PlanTimelineTest, ARecordingPastTheLastLineIsCutAndStacksAreCapped) {
    // Day 14 is Wednesday 6 January; the plan takes starts up to 10:30 that day.
    auto pPlan = Plan({
        PlanRow("水[一週間後]", "9:00", "10:00"),  // past today: 7 days, and a week more
        PlanRow("火[一週間後]", "23:00", "2:00"),
        PlanRow("金", "20:00", "21:00"),
        PlanRow("金", "20:00", "21:00"),
        PlanRow("金", "20:00", "21:00"),
        PlanRow("金", "20:00", "21:00"),
        PlanRow("金", "20:00", "21:00"),
    });
    PlanTimelineMetrics m = FixedMetrics();
    m.nMaxLanes = 3;
    const PlanTimelineLayout l = LayOutPlanTimeline(*pPlan, m);
    const auto row0 = BarsOf(*pPlan, l, 0);
    ASSERT_EQ(row0.size(), 1u);
    EXPECT_EQ(row0[0].nLine, 14);
    EXPECT_FALSE(row0[0].bCut);
    // Tuesday 5 January 23:00 runs into Wednesday, which is the last line and shows it.
    const auto row1 = BarsOf(*pPlan, l, 1);
    ASSERT_EQ(row1.size(), 2u);
    EXPECT_EQ(row1[1].nLine, 14);

    // Starting in the last minute the plan takes, and ending the next morning.
    auto pLate = Plan({PlanRow("水[一週間後]", "10:30", "9:00")});
    const PlanTimelineLayout late = LayOutPlanTimeline(*pLate, m);
    ASSERT_EQ(late.bars.size(), 1u);
    EXPECT_EQ(late.bars[0].nLine, 14);
    EXPECT_TRUE(late.bars[0].bCut);
    EXPECT_EQ(late.bars[0].rc.left(), late.X(10 * 60 + 30));
    EXPECT_EQ(late.bars[0].rc.right(), late.X(24 * 60) - 1);

    // Five at the same time on Friday: three lanes of bars, and below them "+2" for the two that
    // found none, instead of bars drawn over others.
    EXPECT_EQ(l.lines[2].nLanes, 4);
    EXPECT_TRUE(l.lines[2].bMore);
    std::vector<int> lanes;
    for (int nRow = 2; nRow <= 4; ++nRow) lanes.push_back(BarsOf(*pPlan, l, nRow)[0].nLane);
    EXPECT_EQ(lanes, (std::vector<int>{0, 1, 2}));
    for (int nRow = 5; nRow <= 6; ++nRow) {
        const PlanTimelineBar bar = BarsOf(*pPlan, l, nRow)[0];
        EXPECT_TRUE(bar.bHidden);
        EXPECT_TRUE(bar.rc.isEmpty());
    }
    ASSERT_EQ(l.more.size(), 1u);
    EXPECT_EQ(l.more[0].nLine, 2);
    EXPECT_EQ(l.more[0].nCount, 2);
    EXPECT_EQ(l.more[0].rc,
              QRect(l.X(20 * 60), l.lines[2].nTop + 3 * 20 + 2, l.X(21 * 60) - l.X(20 * 60), 16));
    EXPECT_EQ(l.MoreAt(l.more[0].rc.center()), 0);
    EXPECT_EQ(l.BarAt(l.more[0].rc.center()), -1);
    EXPECT_FALSE(l.lines[1].bMore);
}

// A crowded evening: no bar covers another, so no label runs into another; what finds no lane
// is counted in "+N" marks that keep apart from each other, and every recording is a bar or
// counted once.
TEST_F(PlanTimelineTest, ACrowdedEveningCountsWhatFindsNoLaneAndNoBarCoversAnother) {
    CMemoryListModel list;
    for (int i = 0; i < 60; ++i) {
        // Starts two minutes apart from 20:00, each 5 to 40 minutes long.
        const int nStart = 20 * 60 + 2 * i, nEnd = nStart + 5 + (i * 7) % 36;
        const auto time = [](int n) {
            return QStringLiteral("%1:%2")
                .arg(n / 60)
                .arg(n % 60, 2, 10, QLatin1Char('0'))
                .toStdString();
        };
        testing::AppendRows(list, {PlanRow("木", time(nStart).c_str(), time(nEnd).c_str())});
    }
    auto pPlan = std::make_shared<const RecordingPlan>(PlanRecordings(list, m_clock.Now()));
    CPlanTimeline timeline;
    timeline.resize(1000, 10);
    timeline.SetPlan(pPlan, std::vector<QString>(60, QStringLiteral("CH12")));
    const PlanTimelineLayout& l = timeline.GetLayout();
    const PlanTimelineLine& thursday = l.lines[1];
    EXPECT_TRUE(thursday.bMore);
    EXPECT_EQ(thursday.nLanes, timeline.Metrics().nMaxLanes + 1);

    int nShown = 0, nHidden = 0;
    for (std::size_t a = 0; a < l.bars.size(); ++a) {
        const PlanTimelineBar& bar = l.bars[a];
        if (bar.bHidden) {
            ++nHidden;
            continue;
        }
        ++nShown;
        EXPECT_LT(bar.nLane, timeline.Metrics().nMaxLanes);
        for (std::size_t b = a + 1; b < l.bars.size(); ++b) {
            EXPECT_FALSE(bar.rc.intersects(l.bars[b].rc)) << a << " and " << b;
        }
    }
    EXPECT_EQ(nShown + nHidden, 60);
    EXPECT_GT(nHidden, 0);
    int nCounted = 0;
    for (std::size_t i = 0; i < l.more.size(); ++i) {
        const PlanTimelineMore& more = l.more[i];
        nCounted += more.nCount;
        EXPECT_EQ(more.nLine, 1);
        EXPECT_GE(more.rc.width(), timeline.Metrics().nMoreWidth);
        EXPECT_GE(more.rc.top(),
                  thursday.nTop + (thursday.nLanes - 1) * timeline.Metrics().nLaneHeight);
        EXPECT_LE(more.rc.right(), l.nRight);
        if (i > 0) {
            EXPECT_GT(more.rc.left(), l.more[i - 1].rc.right() + 1);
        }
    }
    EXPECT_EQ(nCounted, nHidden);

    // The marks say their number; the picture is beside the others for a look.
    const QImage img = timeline.grab().toImage();
    for (const PlanTimelineMore& more : l.more) {
        EXPECT_GT(testing::RedPixels(img, more.rc.adjusted(2, 2, -2, -2)), 0);
    }
    testing::SaveShot(img, "plan_timeline_crowded.png");

    // A mark's tooltip names the first of the recordings it counts.
    timeline.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&timeline));
    const PlanTimelineMore& more = l.more.front();
    QHelpEvent help(QEvent::ToolTip, more.rc.center(), timeline.mapToGlobal(more.rc.center()));
    QApplication::sendEvent(&timeline, &help);
    const QStringList tip = QToolTip::text().split(QLatin1Char('\n'));
    ASSERT_EQ(tip.size(), more.nCount > 4 ? 6 : 1 + more.nCount);
    EXPECT_EQ(tip[0], QStringLiteral("ここに描けない録画 %1件").arg(more.nCount));
    const PlanTimelineBar* pFirstHidden = nullptr;
    for (const PlanTimelineBar& bar : l.bars) {
        if (bar.bHidden && (pFirstHidden == nullptr || bar.nFrom < pFirstHidden->nFrom))
            pFirstHidden = &bar;
    }
    ASSERT_NE(pFirstHidden, nullptr);
    const PlannedRecording& r = pPlan->recordings[pFirstHidden->nRecording];
    EXPECT_EQ(tip[1],
              timeline.BarLabel(r.nRow) + QLatin1Char(' ') + FormatPlanTimes(r.nStart, r.nEnd));
    if (more.nCount > 4) {
        EXPECT_EQ(tip[5], QStringLiteral("ほか%1件").arg(more.nCount - 4));
    }
}

TEST_F(PlanTimelineTest, AClashIsRedWithItsOverlapMarkedAndOtherBarsAreNot) {
    auto pPlan = Plan({
        PlanRow("木", "21:00", "22:00"),
        PlanRow("木", "21:30", "23:00", "BS5"),
        PlanRow("金", "8:00", "10:00", "4"),
        PlanRow("土", "23:00", "1:00"),
    });
    CPlanTimeline timeline;
    timeline.resize(1000, 10);
    timeline.SetPlan(pPlan, {QStringLiteral("CH12"), QStringLiteral("BS5"), QStringLiteral("CH4"),
                             QStringLiteral("CH12")});
    const PlanTimelineLayout& l = timeline.GetLayout();
    EXPECT_EQ(timeline.height(), l.nHeight);
    EXPECT_EQ(l.nRight - l.nLeft + timeline.Metrics().nDayLabelWidth, l.nRight);
    const QImage img = timeline.grab().toImage();
    ASSERT_EQ(img.size(), timeline.size());

    auto redShare = [&](const QRect& rc) {
        return static_cast<double>(testing::RedPixels(img, rc)) / (rc.width() * rc.height());
    };
    // Each clashing bar is red outside the overlap, and the overlap is hatched over it: there,
    // dark lines come between red ones.
    ASSERT_EQ(l.overlaps.size(), 2u);
    for (int nRow : {0, 1}) {
        SCOPED_TRACE(nRow);
        const auto bars = BarsOf(*pPlan, l, nRow);
        ASSERT_EQ(bars.size(), 1u);
        const QRect rcBar = bars[0].rc;
        const QRect rcOverlap = l.overlaps[nRow];
        ASSERT_TRUE(rcBar.contains(rcOverlap));
        const QRect rcRedPart =
            nRow == 0 ? QRect(QPoint(rcBar.left(), rcBar.top()),
                              QPoint(rcOverlap.left() - 1, rcBar.bottom()))
                      : QRect(QPoint(rcOverlap.right() + 1, rcBar.top()), rcBar.bottomRight());
        EXPECT_GT(redShare(rcRedPart), 0.6);
        const double nOverlapRed = redShare(rcOverlap.adjusted(1, 1, -1, -1));
        EXPECT_GT(nOverlapRed, 0.2);
        EXPECT_LT(nOverlapRed, 0.9);
        // Dark lines only where the two overlap (a row's name may cover part of them).
        EXPECT_GE(DarkPixels(img, rcOverlap.adjusted(1, 1, -1, -1)), rcOverlap.height());
        EXPECT_EQ(DarkPixels(img, rcRedPart), 0);
        // Nothing red just before the bar starts, in its lane.
        EXPECT_EQ(testing::RedPixels(img, QRect(rcBar.left() - 6, rcBar.top(), 5, rcBar.height())),
                  0);
    }
    // The bars without a clash are in the highlight colour, not red, also across midnight.
    for (int nRow : {2, 3}) {
        for (const PlanTimelineBar& bar : BarsOf(*pPlan, l, nRow)) {
            EXPECT_EQ(testing::RedPixels(img, bar.rc), 0);
            EXPECT_EQ(img.pixelColor(bar.rc.right() - 1, bar.rc.bottom()),
                      timeline.palette().color(QPalette::Highlight));
        }
    }
    EXPECT_EQ(testing::RedPixels(img, img.rect()),
              testing::RedPixels(img, BarsOf(*pPlan, l, 0)[0].rc) +
                  testing::RedPixels(img, BarsOf(*pPlan, l, 1)[0].rc));
}

TEST_F(PlanTimelineTest, BarLabelsShortenToTheirRoom) {
    auto pPlan = Plan({PlanRow("木", "21:00", "23:00"), PlanRow("金", "21:00", "21:05")});
    CPlanTimeline timeline;
    timeline.resize(1000, 10);
    timeline.SetPlan(pPlan, {QStringLiteral("CH12"), QStringLiteral("CH4")});
    EXPECT_EQ(timeline.BarLabel(0), QStringLiteral("1行目 CH12"));
    EXPECT_EQ(timeline.BarLabel(1), QStringLiteral("2行目 CH4"));
    EXPECT_EQ(timeline.BarLabel(5), QStringLiteral("6行目"));
}

// A screen reader has no picture: the timeline is a chart whose description is its recordings
// in lines, each with the rows it clashes with, read afresh for each plan.
TEST_F(PlanTimelineTest, AScreenReaderReadsTheRecordingsAndTheirClashesAsLines) {
    CPlanTimeline timeline;
    timeline.resize(1000, 10);
    QAccessibleInterface* pIface = QAccessible::queryAccessibleInterface(&timeline);
    ASSERT_NE(pIface, nullptr);
    EXPECT_EQ(pIface->role(), QAccessible::Chart);
    EXPECT_EQ(pIface->text(QAccessible::Name), QStringLiteral("録画の予定表"));
    timeline.SetPlan(Plan({PlanRow("木", "21:00", "22:00"), PlanRow("木", "21:30", "23:00", "BS5"),
                           PlanRow("金", "8:00", "10:00", "4", "３倍")}),
                     {QStringLiteral("CH12"), QStringLiteral("BS5"), QStringLiteral("CH4")});
    const QString szLines = QStringLiteral(
        "1行目 CH12 12/24(木) 21:00～22:00 標準 重なり: 2行目\n"
        "2行目 BS5 12/24(木) 21:30～23:00 標準 重なり: 1行目\n"
        "3行目 CH4 12/25(金) 8:00～10:00 ３倍");
    EXPECT_EQ(pIface->text(QAccessible::Description), szLines);
    timeline.SetPlan(Plan({}), {});
    EXPECT_EQ(pIface->text(QAccessible::Description), QStringLiteral("予定の録画はありません"));
}

// A plan of many recordings is read up to a limit, and the rest counted.
TEST_F(PlanTimelineTest, ALongPlanIsReadUpToItsLimitAndTheRestCounted) {
    CMemoryListModel list;
    for (int i = 0; i < 60; ++i) testing::AppendRows(list, {PlanRow("月[毎]", "21:00", "22:00")});
    auto pPlan = std::make_shared<const RecordingPlan>(PlanRecordings(list, m_clock.Now()));
    ASSERT_EQ(pPlan->recordings.size(), 120u);
    CPlanTimeline timeline;
    timeline.SetPlan(pPlan, std::vector<QString>(60, QStringLiteral("CH12")));
    const QStringList lines = QAccessible::queryAccessibleInterface(&timeline)
                                  ->text(QAccessible::Description)
                                  .split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), CPlanTimeline::kTextRecordings + 1);
    EXPECT_EQ(lines.back(), QStringLiteral("ほか%1件").arg(120 - CPlanTimeline::kTextRecordings));
    EXPECT_TRUE(lines.front().startsWith(QStringLiteral("1行目 CH12 12/28(月) 21:00～22:00 標準")))
        << lines.front().toStdString();
}

}  // namespace
}  // namespace pelkam
