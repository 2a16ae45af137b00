// Reading a 6000x4000 JPEG into a bitmap, side by side with plain
// libjpeg-turbo decoding the same file into 32-bit pixels, in one run.
//
// Build and run (Release, benchmarks only):
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release \
//         -DQPX_BUILD_TESTS=OFF -DQPX_BUILD_BENCH=ON
//   cmake --build build/bench --target load_bench
//   build/bench/bench/load_bench
// QPX_BENCH_REPS sets the repetitions (default 5); the figures compared are
// medians of wall time and of the CPU time of the whole process. The JPEG (quality 90, photo-like content) is written
// to a temporary folder at start. The first, cold run of each side is printed
// apart; the warm runs reuse memory that is already mapped, for both sides.
//
// What is measured:
//   jpeg_load/ours       LoadBitmapFromFile: file to a new 32-bit bitmap;
//   jpeg_load/libjpeg    the file read through jpeg_stdio_src and decoded as
//                        JCS_EXT_BGRX straight into a new 32-bit buffer.
#include "BenchSupport.h"

#include "picture/loading.h"

#include <QGuiApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The benchmark's own files are sound, so libjpeg's default error handling
// (a message and exit) is good enough here.
void WriteJpeg(const QImage& image, const std::string& path, int quality)
{
    const File file(std::fopen(path.c_str(), "wb"));
    if (!file)
        throw std::runtime_error("cannot create " + path);
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file.get());
    cinfo.image_width = static_cast<JDIMENSION>(image.width());
    cinfo.image_height = static_cast<JDIMENSION>(image.height());
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.constScanLine(static_cast<int>(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
}

// Plain libjpeg-turbo: the file decoded into a new buffer of 32-bit pixels,
// every row handed to the library at once so it writes straight into them.
std::unique_ptr<std::uint8_t[]> DecodeWithLibjpeg(const std::string& path)
{
    const File file(std::fopen(path.c_str(), "rb"));
    if (!file)
        throw std::runtime_error("cannot open " + path);
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file.get());
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&cinfo);
    const size_t stride = static_cast<size_t>(cinfo.output_width) * 4;
    std::unique_ptr<std::uint8_t[]> pixels(new std::uint8_t[stride * cinfo.output_height]);
    std::vector<JSAMPROW> rows(cinfo.output_height);
    for (JDIMENSION y = 0; y < cinfo.output_height; ++y)
        rows[y] = pixels.get() + stride * y;
    while (cinfo.output_scanline < cinfo.output_height)
        jpeg_read_scanlines(&cinfo, rows.data() + cinfo.output_scanline, cinfo.output_height - cinfo.output_scanline);
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return pixels;
}

void OursLoad(const QString& path)
{
    const std::unique_ptr<TBitmap> bitmap = LoadBitmapFromFile(path);
    if (bitmap->Width() != kWidth || bitmap->Height() != kHeight)
        throw std::runtime_error("the bitmap has the wrong size");
    benchmark::DoNotOptimize(bitmap->Image().constBits());
}

void PeerLoad(const std::string& path)
{
    const auto pixels = DecodeWithLibjpeg(path);
    benchmark::DoNotOptimize(pixels.get());
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    const QString jpeg = folder.filePath(QStringLiteral("photo.jpg"));
    const std::string jpegPath = jpeg.toStdString();
    WriteJpeg(bench::PhotoLike(kWidth, kHeight), jpegPath, 90);
    std::printf("%dx%d JPEG, quality 90: %lld bytes\n", kWidth, kHeight,
                static_cast<long long>(QFileInfo(jpeg).size()));

    std::printf("\nfirst (cold) run:\n");
    std::printf("  %-40s %9.2f ms\n", "jpeg_load/ours", bench::MillisecondsOf([&] { OursLoad(jpeg); }));
    std::printf("  %-40s %9.2f ms\n\n", "jpeg_load/libjpeg", bench::MillisecondsOf([&] { PeerLoad(jpegPath); }));

    bench::KeepFreedMemoryWarm();
    bench::Register("jpeg_load/ours", [&] { OursLoad(jpeg); });
    bench::Register("jpeg_load/libjpeg", [&] { PeerLoad(jpegPath); });
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nwarm medians of wall time and of process CPU time; peer/ours > 1 means ours is faster\n");
    reporter.PrintRatio("JPEG load vs libjpeg-turbo", "jpeg_load/ours", "jpeg_load/libjpeg");
    const auto ours = reporter.Median("jpeg_load/ours");
    const auto peer = reporter.Median("jpeg_load/libjpeg");
    if (ours.wall > 0 && peer.wall > 0 && peer.cpu > 0)
        std::printf("ours/libjpeg = %.2f wall, %.2f cpu (<= 1.3 wanted)\n", ours.wall / peer.wall, ours.cpu / peer.cpu);
    benchmark::Shutdown();
    return 0;
}
