// Dragging the mark inside the view: one step of a drag (the layer moved and
// the view painted again) costs about the same for a text shown large and
// for a tiled, turned pattern as for a picture mark, because the layer is
// drawn once for its size and settings and each frame only lays it down.
#include "BenchSupport.h"

#include "compose/TextMarkSource.h"
#include "view/Zoomer.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>

namespace {
enum class TMarkKind : std::uint8_t { Picture, LargeText, TiledTurnedText };

[[nodiscard]] TMarkSettings MarkOf(TMarkKind kind)
{
    if (kind == TMarkKind::Picture) {
        QImage logo(400, 160, QImage::Format_ARGB32);
        logo.fill(QColor(200, 40, 90, 180));
        TMarkSettings mark;
        mark.source = logo;
        mark.opacity = 180;
        return mark;
    }
    TTextMark text;
    text.text = QStringLiteral("PROOF © 2026 Alex Rivera");
    text.outline.width = 0.06;
    TMarkSettings mark = TextMarkSettings(text, 180);
    if (kind == TMarkKind::TiledTurnedText) {
        mark.degrees = 30;
        mark.tiling.shown = true;
        mark.tiling.degrees = 30;
    }
    return mark;
}

void DragFrame(benchmark::State& state, TMarkKind kind)
{
    TZoomer view;
    view.resize(800, 600);
    view.SetCenter(true);
    QImage photo(1600, 1200, QImage::Format_RGB32);
    photo.fill(QColor(90, 110, 130));
    TBitmap bitmap;
    bitmap.SetImage(photo);
    view.Picture().SetGraphic(&bitmap);
    view.SetZoomPercent(50);
    const TMarkSettings mark = MarkOf(kind);
    // Shown 400 view pixels wide: a text far larger than it was typed at.
    const QSize shown(400, std::max(1, 400 * mark.source.height() / mark.source.width()));
    view.MarkLayer().SetMark(mark, shown);
    view.ShowMarkLayer(QPointF(100, 100));
    QImage target(800, 600, QImage::Format_RGB32);
    view.render(&target);
    int step = 1;
    for (auto _ : state) {
        view.MoveMarkLayer(QPointF(step, 0));
        step = -step;
        view.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}

void BM_DragPictureMark(benchmark::State& state) { DragFrame(state, TMarkKind::Picture); }
void BM_DragLargeText(benchmark::State& state) { DragFrame(state, TMarkKind::LargeText); }
void BM_DragTiledTurnedText(benchmark::State& state) { DragFrame(state, TMarkKind::TiledTurnedText); }
BENCHMARK(BM_DragPictureMark)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DragLargeText)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DragTiledTurnedText)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::CpuTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double picture = reporter.times["BM_DragPictureMark"];
    if (picture > 0)
        for (const char* name : {"BM_DragLargeText", "BM_DragTiledTurnedText"})
            std::printf("a drag step (CPU time): %s / BM_DragPictureMark = %.2f\n", name,
                        reporter.times[name] / picture);
    benchmark::Shutdown();
    return 0;
}
