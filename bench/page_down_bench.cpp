// Page Down to a 6000x4000 JPEG in the main window: with the file read ahead
// while the picture before it was on show, against the same Page Down
// decoding it, in one run.
//
// Build and run (Release, benchmarks only):
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release
//         -DQPX_BUILD_TESTS=OFF -DQPX_BUILD_BENCH=ON      (one command)
//   cmake --build build/bench --target page_down_bench
//   build/bench/bench/page_down_bench
// QPX_BENCH_REPS sets the repetitions (default 5); the figures compared are
// medians of wall time and of the CPU time of the whole process.
//
// What is measured, from a small picture on show (the list's first file),
// while the clock stands still: Home, and waiting until the read ahead of the
// photo has finished; then, timed, Page Down to the photo:
//   page_down/read_ahead  the picture read ahead is shown;
//   page_down/decoding    the read ahead is cancelled first, so Page Down
//                         reads and decodes the file as a load without it.
#include "BenchSupport.h"
#include "PhotoFiles.h"

#include "app/MainWindow.h"
#include "app/MessageBoxes.h"
#include "app/Program.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

enum class PageDownWith { ReadAhead, Decoding };

void CheckShown(TMainWindow& window, int width, int height)
{
    const TGraphic* shown = window.View->Picture().Graphic();
    if (!shown || shown->Width() != width || shown->Height() != height)
        throw std::runtime_error("the view does not show the expected picture");
}

// Home to the small picture and, for the read ahead, until the photo is read.
void Prepare(TMainWindow& window, const QString& photo, PageDownWith with)
{
    window.StepThroughFiles(Qt::Key_Home, Qt::NoModifier);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!window.ReadAhead().Holds(photo)) {
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("the photo was not read ahead");
        QThread::msleep(2);
    }
    if (with == PageDownWith::Decoding)
        window.ReadAhead().Cancel();
}

void Register(const char* name, TMainWindow& window, const QString& photo, PageDownWith with)
{
    benchmark::RegisterBenchmark(name,
                                 [&window, photo, with](benchmark::State& state) {
                                     for (auto _ : state) {
                                         state.PauseTiming();
                                         Prepare(window, photo, with);
                                         state.ResumeTiming();
                                         window.StepThroughFiles(Qt::Key_PageDown, Qt::NoModifier);
                                         CheckShown(window, kWidth, kHeight);
                                     }
                                 })
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()
        ->UseRealTime()
        ->Iterations(1)
        ->Repetitions(bench::Repetitions())
        ->DisplayAggregatesOnly(true);
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    const QString small = folder.filePath(QStringLiteral("a.jpg"));
    const QString photo = folder.filePath(QStringLiteral("b.jpg"));
    bench::WriteJpegFile(bench::PhotoLike(600, 400), small.toStdString(), 90);
    bench::WriteJpegFile(bench::PhotoLike(kWidth, kHeight), photo.toStdString(), 90);

    TProgram program(std::make_unique<TMessageBoxes>());
    TMainWindow& window = program.MainWindow();
    window.DropFiles({small, photo});
    CheckShown(window, 600, 400);

    Register("page_down/read_ahead", window, photo, PageDownWith::ReadAhead);
    Register("page_down/decoding", window, photo, PageDownWith::Decoding);
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nmedians of wall time and of process CPU time; peer/ours > 1 means ours is faster\n");
    reporter.PrintRatio("Page Down: read ahead vs decoding", "page_down/read_ahead", "page_down/decoding");
    const auto ahead = reporter.Median("page_down/read_ahead");
    const auto decoding = reporter.Median("page_down/decoding");
    if (ahead.wall > 0 && decoding.wall > 0)
        std::printf("read ahead / decoding = %.3f wall (<= 0.2 wanted), %.3f cpu\n", ahead.wall / decoding.wall,
                    decoding.cpu > 0 ? ahead.cpu / decoding.cpu : 0.0);
    benchmark::Shutdown();
    return 0;
}
