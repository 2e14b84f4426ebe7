// pelkam-bench-list-draw: how long the timer list takes to draw its rows and to cut long cells.
#include <benchmark/benchmark.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include "ui/widgets/cell_ellipsis.h"
#include "ui/widgets/timer_list_ctrl.h"

namespace pelkam {
namespace {

constexpr int kWidths[kListColumns] = {110, 48, 64, 40, 44, 84, 150};

void FillList(CTimerListCtrl& list, int nRows, const std::string& szComment) {
    for (int i = 0; i < kListColumns; ++i)
        list.InsertColumn(i, QStringLiteral("c"), Qt::AlignLeft, kWidths[i]);
    for (int n = 0; n < nRows; ++n) {
        list.InsertRow(n);
        list.SetRow(n, {"月[毎][一週間後]", "21:00", n % 5 == 0 ? "NG 22:54" : "22:54", "BS15",
                        "３倍", "ﾋﾞｸﾀｰ1[A]", szComment});
        list.SetSelected(n, n % 3 == 0);
    }
    list.resize(560, 400);
}

// One row as the list paints it, with a comment that fits or one that needs the ellipsis.
void BM_DrawRow(benchmark::State& state) {
    CTimerListCtrl list;
    const std::string szComment =
        state.range(0) ? std::string(60, 'x') + "とても長いコメントが続きます" : "ニュース";
    FillList(list, 64, szComment);
    QImage img(560, 24, QImage::Format_RGB32);
    QPainter painter(&img);
    int n = 0;
    for (auto _ : state) {
        list.DrawItem(&painter, n, QRect(0, 0, 540, 20));
        n = (n + 1) % 64;
    }
    state.SetLabel(state.range(0) ? "ellipsis comment" : "fitting comment");
}
BENCHMARK(BM_DrawRow)->Arg(0)->Arg(1);

// The ellipsis search alone, with the list font's measurer, on a 259-byte text.
void BM_FitCellText(benchmark::State& state) {
    CTimerListCtrl list;
    const QFontMetrics metrics = list.fontMetrics();
    const TextMeasurer measure = [&metrics](const std::string& sz) {
        return metrics.horizontalAdvance(QString::fromStdString(sz));
    };
    std::string szText;
    for (int i = 0; i < 129; ++i) szText += "全";
    szText += "x";
    int nMeasured = 0;
    for (auto _ : state) {
        const CellText cell = FitCellText(szText, static_cast<int>(state.range(0)), measure);
        nMeasured += static_cast<int>(cell.szText.size());
        benchmark::DoNotOptimize(cell);
    }
    state.SetLabel("column " + std::to_string(state.range(0)) + " px");
}
BENCHMARK(BM_FitCellText)->Arg(150)->Arg(1000);

}  // namespace
}  // namespace pelkam

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
