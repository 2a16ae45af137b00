// A repaint of the view draws only what is visible: painting an 800x600 view
// costs the same for a 100-megapixel picture as for a 1-megapixel one.
#include "BenchSupport.h"

#include "view/Zoomer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {
std::unique_ptr<TBitmap> Picture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = qRgb(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF);
    }
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetImage(std::move(image));
    return bitmap;
}

void PaintView(benchmark::State& state, int w, int h)
{
    const int zoom = static_cast<int>(state.range(0));
    TZoomer view;
    view.resize(800, 600);
    view.SetCenter(true);
    view.Picture().SetGraphic(Picture(w, h).get());
    view.SetZoomPercent(zoom);
    QImage target(800, 600, QImage::Format_RGB32);
    // The first paint after a change of picture makes the zoomed-out copies
    // once; it is reported apart from the repaints.
    QElapsedTimer cold;
    cold.start();
    view.render(&target);
    state.counters["first_paint_ms"] = static_cast<double>(cold.nsecsElapsed()) / 1e6;
    for (auto _ : state) {
        view.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}

void BM_Paint1MP(benchmark::State& state) { PaintView(state, 1250, 800); }
void BM_Paint100MP(benchmark::State& state) { PaintView(state, 12500, 8000); }
BENCHMARK(BM_Paint1MP)->Arg(100)->Arg(80)->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Paint100MP)->Arg(100)->Arg(10)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::CpuTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* zoom : {"100", "10"}) {
        const double small = reporter.times[std::string("BM_Paint1MP/") + zoom];
        const double large = reporter.times[std::string("BM_Paint100MP/") + zoom];
        if (small > 0)
            std::printf("repaint at %s%% (CPU time): 100 MP / 1 MP = %.2f\n", zoom, large / small);
    }
    // At 10 % the 1-megapixel picture covers only 125x80 of the view; the fair
    // peer of a 100-megapixel picture filling the view zoomed out is a
    // 1-megapixel one filling it zoomed out too (80 %: 1000x640).
    const double filled = reporter.times["BM_Paint1MP/80"];
    if (filled > 0)
        std::printf("view filled, zoomed out (CPU time): 100 MP at 10%% / 1 MP at 80%% = %.2f\n",
                    reporter.times["BM_Paint100MP/10"] / filled);
    benchmark::Shutdown();
    return 0;
}
