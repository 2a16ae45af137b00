// Resizing and quarter turns of a 6000x4000 32-bit photo-like picture, side
// by side with Qt, libvips and memcpy in one run.
//
// Build and run (Release, benchmarks only):
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release
//         -DQPX_BUILD_TESTS=OFF -DQPX_BUILD_BENCH=ON      (one command)
//   cmake --build build/bench --target raster_bench
//   build/bench/bench/raster_bench
// QPX_BENCH_REPS sets the repetitions (default 5); the figures compared are
// medians of wall time and of the CPU time of the whole process (every thread
// of every side; steadier on a shared machine). The first,
// cold run of each operation (fresh memory) is printed apart before the warm
// runs; the warm runs reuse memory that is already mapped, for every side.
// --benchmark_filter=REGEX picks operations for the cold runs too.
//
// What is measured:
//   halftone/*   HalftoneStretch (area average) vs QImage::scaled(smooth) and
//                vips_reduce (its default kernel, lanczos3); enlarging goes
//                through vips_resize, since vips_reduce only shrinks;
//   kernel/*     StretchGraphic with filters 1, 5, 6 to 50 % vs vips_reduce
//                with the linear, lanczos3 and mitchell kernels;
//   turn/*       the quarter turn into an allocated buffer and the whole
//                RotateBitmapRight vs QImage::transformed(rotate(90)) and a
//                memcpy of the same bytes.
// libvips (through glib) goes before Qt, whose "signals" keyword would clash.
#ifdef QPX_HAVE_VIPS
#include <vips/vips.h>
#endif

#include "BenchSupport.h"

#include "picture/raster/AreaAverage.h"
#include "picture/raster/PixelRotation.h"
#include "picture/raster/raster.h"

#include <QGuiApplication>
#include <QThread>
#include <QTransform>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <regex>

namespace {
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

const QImage& Source()
{
    static const QImage image = bench::PhotoLike(kWidth, kHeight);
    return image;
}

struct Size {
    int width;
    int height;
    const char* name;
};
constexpr Size kHalftoneSizes[] = {{2250, 1500, "2250x1500"}, {3000, 2000, "3000x2000"}, {9000, 6000, "up1.5x"}};

struct KernelCase {
    int filter;
    const char* name;
    int vipsKernel; // VipsKernel
};

// ---- ours -----------------------------------------------------------------

void OursHalftone(const Size& size)
{
    TBitmap bitmap;
    bitmap.SetImage(Source());
    HalftoneStretch(size.width, size.height, &bitmap);
    benchmark::DoNotOptimize(bitmap.Image().constBits());
}

void OursKernel(int filter)
{
    TBitmap bitmap;
    bitmap.SetImage(Source());
    StretchGraphic(&bitmap, kWidth / 2, kHeight / 2, static_cast<TResampleFilter>(filter));
    benchmark::DoNotOptimize(bitmap.Image().constBits());
}

struct TurnBuffers {
    QImage target{kHeight, kWidth, QImage::Format_RGB32};
    void Turn()
    {
        const QImage& s = Source();
        RotatePixelsRight({reinterpret_cast<const std::uint32_t*>(s.constBits()), s.bytesPerLine() / 4, s.width(),
                           s.height()},
                          {reinterpret_cast<std::uint32_t*>(target.bits()), target.bytesPerLine() / 4,
                           target.width(), target.height()});
        benchmark::DoNotOptimize(target.constBits());
    }
};

void OursBitmapTurn()
{
    TBitmap bitmap;
    bitmap.SetImage(Source());
    RotateBitmapRight(bitmap);
    benchmark::DoNotOptimize(bitmap.Image().constBits());
}

// ---- peers ----------------------------------------------------------------

void QtScaled(const Size& size)
{
    const QImage scaled =
        Source().scaled(size.width, size.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    benchmark::DoNotOptimize(scaled.constBits());
}

void QtTurn()
{
    const QImage turned = Source().transformed(QTransform().rotate(90));
    benchmark::DoNotOptimize(turned.constBits());
}

struct CopyBuffers {
    std::unique_ptr<std::uint8_t[]> target{new std::uint8_t[Source().sizeInBytes()]};
    void Copy()
    {
        std::memcpy(target.get(), Source().constBits(), static_cast<size_t>(Source().sizeInBytes()));
        benchmark::DoNotOptimize(target.get());
        benchmark::ClobberMemory();
    }
};

#ifdef QPX_HAVE_VIPS
VipsImage* VipsSource()
{
    static VipsImage* image = vips_image_new_from_memory(Source().constBits(),
                                                         static_cast<size_t>(Source().sizeInBytes()), kWidth,
                                                         kHeight, 4, VIPS_FORMAT_UCHAR);
    return image;
}

// Runs the operation and writes its whole result to memory, as a picture
// program would before showing it.
void VipsRun(const std::function<int(VipsImage*, VipsImage**)>& operation, benchmark::State* state)
{
    VipsImage* out = nullptr;
    if (operation(VipsSource(), &out) != 0) {
        if (state)
            state->SkipWithError(vips_error_buffer());
        vips_error_clear();
        return;
    }
    size_t bytes = 0;
    void* pixels = vips_image_write_to_memory(out, &bytes);
    benchmark::DoNotOptimize(pixels);
    g_free(pixels);
    g_object_unref(out);
}

std::function<int(VipsImage*, VipsImage**)> VipsResize(const Size& size)
{
    if (size.width > kWidth) {
        const double scale = static_cast<double>(size.width) / kWidth;
        return [scale](VipsImage* in, VipsImage** out) { return vips_resize(in, out, scale, nullptr); };
    }
    const double h = static_cast<double>(kWidth) / size.width;
    const double v = static_cast<double>(kHeight) / size.height;
    return [h, v](VipsImage* in, VipsImage** out) { return vips_reduce(in, out, h, v, nullptr); };
}

std::function<int(VipsImage*, VipsImage**)> VipsWithKernel(int kernel)
{
    return [kernel](VipsImage* in, VipsImage** out) {
        return vips_reduce(in, out, 2.0, 2.0, "kernel", static_cast<VipsKernel>(kernel), nullptr);
    };
}
#endif

// ---- registration -----------------------------------------------------------

#ifdef QPX_HAVE_VIPS
constexpr KernelCase kKernels[] = {
    {1, "triangle", VIPS_KERNEL_LINEAR}, {5, "lanczos3", VIPS_KERNEL_LANCZOS3}, {6, "mitchell", VIPS_KERNEL_MITCHELL}};
#else
constexpr KernelCase kKernels[] = {{1, "triangle", 0}, {5, "lanczos3", 0}, {6, "mitchell", 0}};
#endif

struct Operation {
    std::string name;
    std::function<void()> run;
};

std::vector<Operation> Operations(TurnBuffers& turn, CopyBuffers& copy)
{
    std::vector<Operation> ops;
    for (const Size& size : kHalftoneSizes) {
        const std::string base = std::string("halftone_") + size.name;
        ops.push_back({base + "/ours", [&size] { OursHalftone(size); }});
        ops.push_back({base + "/qt", [&size] { QtScaled(size); }});
#ifdef QPX_HAVE_VIPS
        ops.push_back({base + "/vips", [op = VipsResize(size)] { VipsRun(op, nullptr); }});
#endif
    }
    for (const KernelCase& k : kKernels) {
        const std::string base = std::string("kernel_") + k.name + "_50pct";
        ops.push_back({base + "/ours", [f = k.filter] { OursKernel(f); }});
#ifdef QPX_HAVE_VIPS
        ops.push_back({base + "/vips", [op = VipsWithKernel(k.vipsKernel)] { VipsRun(op, nullptr); }});
#endif
    }
    ops.push_back({"turn_right/ours_into_buffer", [&turn] { turn.Turn(); }});
    ops.push_back({"turn_right/ours_bitmap", [] { OursBitmapTurn(); }});
    ops.push_back({"turn_right/qt", [] { QtTurn(); }});
    ops.push_back({"turn_right/memcpy", [&copy] { copy.Copy(); }});
    return ops;
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
#ifdef QPX_HAVE_VIPS
    if (VIPS_INIT(argv[0]) != 0)
        return 1;
    vips_cache_set_max(0); // every run computes its result
#endif
    benchmark::Initialize(&argc, argv);
    std::printf("source: %dx%d photo-like, 32 bits; %d threads available\n", Source().width(), Source().height(),
                QThread::idealThreadCount());

    // Cold: each operation once, into memory that has never been touched.
    // The turn and copy buffers are made here too, so their first use is cold.
    {
        TurnBuffers coldTurn;
        CopyBuffers coldCopy;
        std::printf("\nfirst (cold) run of each operation:\n");
        const std::regex filter(benchmark::GetBenchmarkFilter());
        for (const Operation& op : Operations(coldTurn, coldCopy))
            if (std::regex_search(op.name, filter))
                std::printf("  %-40s %9.2f ms\n", op.name.c_str(), bench::MillisecondsOf(op.run));
        std::printf("\n");
    }

    bench::KeepFreedMemoryWarm();
    TurnBuffers turn;
    CopyBuffers copy;
    const std::vector<Operation> ops = Operations(turn, copy);
    for (const Operation& op : ops)
        bench::Register(op.name, op.run);
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nwarm medians of wall time and of process CPU time; peer/ours > 1 means ours is faster\n");
    for (const Size& size : kHalftoneSizes) {
        const std::string base = std::string("halftone_") + size.name;
        reporter.PrintRatio(base + " vs Qt smooth (>= 1 wanted)", base + "/ours", base + "/qt");
        reporter.PrintRatio(base + " vs vips (> 1 wanted)", base + "/ours", base + "/vips");
    }
    for (const KernelCase& k : kKernels) {
        const std::string base = std::string("kernel_") + k.name + "_50pct";
        reporter.PrintRatio(base + " vs vips (> 1 wanted)", base + "/ours", base + "/vips");
    }
    reporter.PrintRatio("turn into buffer vs Qt (>= 2 wanted)", "turn_right/ours_into_buffer", "turn_right/qt");
    reporter.PrintRatio("turn, whole bitmap vs Qt (>= 2 wanted)", "turn_right/ours_bitmap", "turn_right/qt");
    reporter.PrintRatio("turn into buffer vs memcpy (>= 0.5 wanted)", "turn_right/ours_into_buffer",
                        "turn_right/memcpy");
    benchmark::Shutdown();
#ifdef QPX_HAVE_VIPS
    vips_shutdown();
#endif
    return 0;
}
