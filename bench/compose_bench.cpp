// "Apply mark at full size" as the compositor does it: a 1500x600 mark with
// its own alpha onto a 6000x4000 32-bit photo-like picture, into a new
// picture whose old pixels stay for the undo entry, side by side with a
// memcpy of the picture's pixels, in one run.
//
// Build and run (Release, benchmarks only):
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release
//         -DQPX_BUILD_BENCH=ON -DQPX_BUILD_TESTS=OFF      (one command)
//   cmake --build build/bench --target compose_bench
//   build/bench/bench/compose_bench
// QPX_BENCH_REPS sets the repetitions (default 5); the figures compared are
// medians of wall time and of the CPU time of the whole process.
//
// What is measured:
//   full_size/ours         ComposedPicture: the mark keyed and weighed by
//                          the opacity, the picture copied into the new one,
//                          and the mark laid over the rows it covers;
//   full_size/memcpy       one memcpy of the picture's bytes into a buffer
//                          of the same size: the least that any new picture
//                          costs;
//   full_size_resampled/ours  the same with the mark resampled from a
//                          1000x400 source to 1500x600 (Mitchell);
//   lay_in_place/ours      LayMark alone: the mark laid onto the rows of a
//                          picture that is marked in place (as a batch that
//                          needs no undo entry does).
#include "BenchSupport.h"

#include "compose/Compositor.h"

#include <QGuiApplication>
#include <QPainter>
#include <QThread>

#include <cstring>
#include <vector>

namespace {
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr TRect kTarget{3000, 2800, 4500, 3400}; // 1500x600, near the bottom-right corner

const QImage& Picture()
{
    static const QImage image = bench::PhotoLike(kWidth, kHeight);
    return image;
}

// A logo with its own alpha: antialiased shapes on a transparent ground,
// with a translucent band across them.
[[nodiscard]] QImage AlphaMark(int width, int height)
{
    QImage mark(width, height, QImage::Format_ARGB32_Premultiplied);
    mark.fill(Qt::transparent);
    QPainter painter(&mark);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 128, 0));
    painter.drawEllipse(QRectF(width * 0.05, height * 0.1, width * 0.3, height * 0.8));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(width * 0.4, height * 0.2, width * 0.55, height * 0.6), 20, 20);
    painter.setBrush(QColor(0, 0, 0, 110));
    painter.drawRect(QRectF(0, height * 0.45, width, height * 0.1));
    painter.end();
    return mark.convertToFormat(QImage::Format_ARGB32);
}

struct Copy {
    std::vector<unsigned char> buffer = std::vector<unsigned char>(static_cast<std::size_t>(Picture().sizeInBytes()));
    void Run()
    {
        std::memcpy(buffer.data(), Picture().constBits(), buffer.size());
        benchmark::DoNotOptimize(buffer.data());
    }
};
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::printf("picture %dx%d photo-like, 32 bits; mark %dx%d with alpha, opacity 180; %d threads available\n",
                Picture().width(), Picture().height(), kTarget.Width(), kTarget.Height(),
                QThread::idealThreadCount());

    bench::KeepFreedMemoryWarm();
    const TMarkSettings mark{AlphaMark(kTarget.Width(), kTarget.Height()), {}, 180};
    const TMarkSettings smallerMark{AlphaMark(1000, 400), {}, 180};
    const QImage layer = MarkLayer(mark, kTarget.Width(), kTarget.Height());
    QImage inPlace = Picture().copy();
    Copy copy;

    bench::Register("full_size/ours", [&] {
        const QImage marked = ComposedPicture(Picture(), mark, kTarget);
        benchmark::DoNotOptimize(marked.constBits());
    });
    bench::Register("full_size/memcpy", [&] { copy.Run(); });
    bench::Register("full_size_resampled/ours", [&] {
        const QImage marked = ComposedPicture(Picture(), smallerMark, kTarget);
        benchmark::DoNotOptimize(marked.constBits());
    });
    bench::Register("lay_in_place/ours", [&] {
        LayMark(GridOf(inPlace), layer, kTarget);
        benchmark::DoNotOptimize(inPlace.constBits());
    });
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nwarm medians; peer/ours, so 0.5 or more means at most twice the peer's time\n");
    reporter.PrintRatio("full size vs memcpy (>= 0.5 wanted)", "full_size/ours", "full_size/memcpy");
    reporter.PrintRatio("full size, resampled mark vs memcpy", "full_size_resampled/ours", "full_size/memcpy");
    reporter.PrintRatio("laid in place vs memcpy", "lay_in_place/ours", "full_size/memcpy");
    benchmark::Shutdown();
    return 0;
}
