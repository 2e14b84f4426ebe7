// pelkam-bench-plan-draw: what the window's plan costs on a list of 10,000 rows: making it from
// the list control, laying out and painting the timeline, the dialog taking a new plan, a
// tooltip.
#include <benchmark/benchmark.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <string>

#include "ui/dialogs/list_plan.h"
#include "ui/dialogs/plan_dlg.h"
#include "ui/dialogs/plan_timeline.h"
#include "ui/dialogs/plan_wording.h"
#include "ui/widgets/timer_list_ctrl.h"

namespace pelkam {
namespace {

constexpr int kRows = 10000;

// Every weekday through the day, some weekly, a pattern now and then, a separator every 20
// rows; starts 3 minutes apart per weekday and 10 minutes long, so some of them overlap.
void FillList(CTimerListCtrl& list) {
    static const char* const kDays[] = {"日", "月", "火", "水", "木", "金", "土"};
    for (int i = 0; i < kListColumns; ++i)
        list.InsertColumn(i, QStringLiteral("c"), Qt::AlignLeft, 60);
    for (int n = 0; n < kRows; ++n) {
        list.InsertRow(n);
        if (n % 20 == 19) {
            list.SetCell(n, 0, "-");
            continue;
        }
        std::string szDay = n % 50 == 7 ? "月－金" : kDays[n % 7];
        if (n % 4 == 0) szDay += "[毎]";
        const int nStart = (n / 7 * 3) % kMinutesPerDay;
        const int nEnd = (nStart + 10) % kMinutesPerDay;
        auto time = [](int m) {
            return std::to_string(m / 60) + ":" + (m % 60 < 10 ? "0" : "") + std::to_string(m % 60);
        };
        list.SetRow(n, {szDay, time(nStart), time(nEnd), "12", n % 3 ? "標準" : "３倍", "ﾋﾞｸﾀｰ1[A]",
                        "番組"});
    }
}

struct Fixture {
    Fixture() {
        FillList(list);
        QObject::connect(&list, &CTimerListCtrl::RowsChanged, &plan, &CListPlan::ListChanged);
    }
    CTimerListCtrl list;
    CListPlan plan{&list};
};

// Made once the application exists, and gone before it goes.
Fixture* g_pShared = nullptr;
Fixture& Shared() { return *g_pShared; }

// What a change of the list costs the window: the whole plan again, read from the control.
void BM_PlanFromTheListControl(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) {
        f.plan.ListChanged();
        benchmark::DoNotOptimize(f.plan.GetPlan());
    }
    state.SetLabel(std::to_string(f.plan.GetPlan()->recordings.size()) + " recordings, " +
                   std::to_string(f.plan.GetPlan()->nClashes) + " clashes");
}
BENCHMARK(BM_PlanFromTheListControl)->Unit(benchmark::kMillisecond);

void BM_TimelineLayout(benchmark::State& state) {
    auto pPlan = Shared().plan.GetPlan();
    CPlanTimeline timeline;
    timeline.resize(1000, 400);
    timeline.SetPlan(pPlan, {});
    const PlanTimelineMetrics m = timeline.Metrics();
    for (auto _ : state) benchmark::DoNotOptimize(LayOutPlanTimeline(*pPlan, m));
}
BENCHMARK(BM_TimelineLayout)->Unit(benchmark::kMillisecond);

void BM_TimelinePaint(benchmark::State& state) {
    CPlanTimeline timeline;
    timeline.resize(1000, 400);
    timeline.SetPlan(Shared().plan.GetPlan(), std::vector<QString>(kRows, QStringLiteral("CH12")));
    QImage img(timeline.size(), QImage::Format_RGB32);
    for (auto _ : state) timeline.render(&img);
}
BENCHMARK(BM_TimelinePaint)->Unit(benchmark::kMillisecond);

// A list change with the dialog open: the plan, the labels, the layout and the texts.
void BM_DialogFollowsAChange(benchmark::State& state) {
    Fixture& f = Shared();
    CPlanDlg dlg(&f.plan);
    for (auto _ : state) {
        f.plan.ListChanged();
        dlg.Refresh();
    }
}
BENCHMARK(BM_DialogFollowsAChange)->Unit(benchmark::kMillisecond);

void BM_RowToolTip(benchmark::State& state) {
    auto pPlan = Shared().plan.GetPlan();
    int n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(PlanRowToolTip(*pPlan, n));
        n = (n + 97) % kRows;
    }
}
BENCHMARK(BM_RowToolTip)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pelkam

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    pelkam::Fixture shared;
    pelkam::g_pShared = &shared;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
