// The photometry graphs' share of the display: six graphs (three sources,
// raw with baselines and (F - F0)/F0) of four fibres each, their rings full
// and the window paging, each repainted into its 440 x 300 pane. The panes
// repaint 20 times a second, so one round of all six must stay far below
// 50 ms.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <memory>
#include <vector>

#include "views/ui/PlotWidget.h"

namespace {

using namespace brennot::views;

QGuiApplication& App()
{
    static int argc = 1;
    static char name[] = "bench_views_ui";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    return app;
}

constexpr std::uint32_t kColours[4] = {0x0000FF, 0x00A000, 0xFF0000, 0x00A0FF};

/// A graph whose rings hold 10 000 samples at 60 fps (the last 4 s in the window).
std::unique_ptr<PlotModel> FullGraph(bool normalised, QSize size, const QFont& font)
{
    auto plot = std::make_unique<PlotModel>(normalised);
    LayOutPlot(*plot, size, font, true);
    for (int i = 0; i < 4; ++i) {
        plot->AddSignalSeries(kPlotPenSolid, kColours[i], i, 0);
        if (!normalised) plot->AddBaselineSeries(kPlotPenSolid, kColours[i], i, 0);
    }
    plot->AddInputSeries(kPlotPenSolid, 0x808000);
    plot->AddLevelLine(kPlotPenSolid, 0xFF00FF, normalised ? 0.01 : 60.0, 0);
    for (int f = 0; f < 10000; ++f) {
        const double x = f * 1000.0 / 60.0;
        for (int i = 0; i < 4; ++i) {
            const double base = 40.0 + 8.0 * i, raw = base + 3.0 * std::sin(f * 0.05 + i) + std::sin(f * 1.3);
            plot->AddSignalPoint(i, x, normalised ? (raw - base) / base : raw);
            if (!normalised) plot->AddBaselinePoint(i, x, base);
        }
        plot->AddInputPoint(0, x, (f / 90) % 2);
    }
    plot->SetDataReady(true);
    return plot;
}

void RepaintSixGraphs(benchmark::State& state)
{
    App();
    const QSize size(440, 300);
    const QFont font = PlotFont(size.height());
    std::vector<std::unique_ptr<PlotModel>> graphs;
    for (int k = 0; k < 6; ++k) graphs.push_back(FullGraph(k % 2 == 1, size, font));
    QImage image(size, QImage::Format_RGB32);
    for (auto _ : state) {
        for (const auto& g : graphs) {
            QPainter painter(&image);
            PaintPlot(painter, *g, font);
        }
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["rounds/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(RepaintSixGraphs)->Unit(benchmark::kMillisecond);

}  // namespace
