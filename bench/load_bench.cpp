// Reading a 6000x4000 JPEG into a bitmap and into the main window's view,
// side by side with plain libjpeg-turbo decoding the same file into 32-bit
// pixels, in one run; and scanning dropped folders of growing size.
//
// Build and run (Release, benchmarks only):
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release
//         -DQPX_BUILD_TESTS=OFF -DQPX_BUILD_BENCH=ON      (one command)
//   cmake --build build/bench --target load_bench
//   build/bench/bench/load_bench
// QPX_BENCH_REPS sets the repetitions (default 5); the figures compared are
// medians of wall time and of the CPU time of the whole process. The JPEG
// (quality 90, photo-like content) is written to a temporary folder at
// start, with the folders to scan. The first, cold run of each side is printed
// apart; the warm runs reuse memory that is already mapped, for both sides.
//
// What is measured:
//   jpeg_load/ours       LoadBitmapFromFile: file to a new 32-bit bitmap;
//   jpeg_load/libjpeg    the file read through jpeg_stdio_src and decoded as
//                        JCS_EXT_BGRX straight into a new 32-bit buffer;
//   drop_to_view/ours    the main window's LoadPictureFile, as a drop of the
//                        file runs it: read, converted, held by the view,
//                        view reset, status line and caption set;
//   scan_folder/N        ScanFolder over a folder of N entries (N = 1,000,
//                        10,000 and 30,000; one in fifty a picture name),
//                        with the time per thousand entries, which stays
//                        flat when the scan grows linearly.
#include "BenchSupport.h"
#include "PhotoFiles.h"

#include "app/FileList.h"
#include "app/MainWindow.h"
#include "app/Program.h"
#include "picture/io/loading.h"

#include <QApplication>
#include <QDir>
#include <QFile>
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

// Plain libjpeg-turbo: the file decoded into a new buffer of 32-bit pixels,
// every row handed to the library at once so it writes straight into them.
std::unique_ptr<std::uint8_t[]> DecodeWithLibjpeg(const std::string& path)
{
    const bench::File file(std::fopen(path.c_str(), "rb"));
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

void OursDropToView(TProgram& program, const QString& path)
{
    TMainWindow& window = program.MainWindow();
    window.LoadPictureFile(path);
    const TGraphic* shown = window.View->Picture().Graphic();
    if (!shown || shown->Width() != kWidth || shown->Height() != kHeight)
        throw std::runtime_error("the picture is not in the view");
}

constexpr int kFolderSizes[] = {1000, 10000, 30000};

// A folder of `entries` empty files: one in fifty has a picture extension,
// the others are text files.
QString MakeFolder(const QString& parent, int entries)
{
    const QString folder = parent + QStringLiteral("/folder%1").arg(entries);
    if (!QDir().mkpath(folder))
        throw std::runtime_error("cannot create a folder");
    for (int i = 0; i < entries; ++i) {
        QFile file(folder + QString::fromLatin1(i % 50 == 0 ? "/photo%1.jpg" : "/note%1.txt").arg(i));
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot create a file");
    }
    return folder;
}

void Scan(const QString& folder, int expected)
{
    QStringList list;
    ScanFolder(folder, list);
    if (list.size() != expected)
        throw std::runtime_error("the scan found the wrong names");
    benchmark::DoNotOptimize(list.constData());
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
    const QString jpeg = folder.filePath(QStringLiteral("photo.jpg"));
    const std::string jpegPath = jpeg.toStdString();
    bench::WriteJpegFile(bench::PhotoLike(kWidth, kHeight), jpegPath, 90);
    std::printf("%dx%d JPEG, quality 90: %lld bytes\n", kWidth, kHeight,
                static_cast<long long>(QFileInfo(jpeg).size()));

    std::printf("\nfirst (cold) run:\n");
    std::printf("  %-40s %9.2f ms\n", "jpeg_load/ours", bench::MillisecondsOf([&] { OursLoad(jpeg); }));
    std::printf("  %-40s %9.2f ms\n", "jpeg_load/libjpeg", bench::MillisecondsOf([&] { PeerLoad(jpegPath); }));

    TProgram program(std::make_unique<TMessageBoxes>());
    std::printf("  %-40s %9.2f ms\n\n", "drop_to_view/ours",
                bench::MillisecondsOf([&] { OursDropToView(program, jpeg); }));

    std::vector<QString> folders;
    for (int entries : kFolderSizes)
        folders.push_back(MakeFolder(folder.path(), entries));

    bench::KeepFreedMemoryWarm();
    bench::Register("jpeg_load/ours", [&] { OursLoad(jpeg); });
    bench::Register("jpeg_load/libjpeg", [&] { PeerLoad(jpegPath); });
    bench::Register("drop_to_view/ours", [&] { OursDropToView(program, jpeg); });
    for (size_t i = 0; i < folders.size(); ++i) {
        const int entries = kFolderSizes[i];
        bench::Register("scan_folder/" + std::to_string(entries),
                        [&folders, i, entries] { Scan(folders[i], (entries + 49) / 50); });
    }
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nwarm medians of wall time and of process CPU time; peer/ours > 1 means ours is faster\n");
    reporter.PrintRatio("JPEG load vs libjpeg-turbo", "jpeg_load/ours", "jpeg_load/libjpeg");
    const auto ours = reporter.Median("jpeg_load/ours");
    const auto peer = reporter.Median("jpeg_load/libjpeg");
    if (ours.wall > 0 && peer.wall > 0 && peer.cpu > 0)
        std::printf("ours/libjpeg = %.2f wall, %.2f cpu (<= 1.3 wanted)\n", ours.wall / peer.wall, ours.cpu / peer.cpu);
    reporter.PrintRatio("drop to view vs libjpeg-turbo", "drop_to_view/ours", "jpeg_load/libjpeg");
    const auto drop = reporter.Median("drop_to_view/ours");
    if (drop.wall > 0 && peer.wall > 0 && peer.cpu > 0)
        std::printf("drop to view / libjpeg = %.2f wall, %.2f cpu (<= 1.3 wanted)\n", drop.wall / peer.wall,
                    drop.cpu / peer.cpu);
    std::printf("\nfolder scan, per thousand entries (flat = linear growth):\n");
    for (int entries : kFolderSizes) {
        const auto scan = reporter.Median("scan_folder/" + std::to_string(entries));
        std::printf("  %6d entries: %8.2f ms in all, %6.3f ms per thousand (wall), %6.3f ms (cpu)\n", entries,
                    scan.wall, scan.wall * 1000.0 / entries, scan.cpu * 1000.0 / entries);
    }
    benchmark::Shutdown();
    return 0;
}
