// What a photo's metadata costs: loading and saving a 6000x4000 JPEG that
// carries full metadata (EXIF with a thumbnail and GPS, IPTC, XMP with a
// thumbnail, an ICC profile), side by side with the same JPEG without any,
// in one run. The goal: at most 5 % added.
//
// Build and run (Release, benchmarks only):
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release
//         -DQPX_BUILD_TESTS=OFF -DQPX_BUILD_BENCH=ON      (one command)
//   cmake --build build/bench --target photo_metadata_bench
//   build/bench/bench/photo_metadata_bench
// QPX_BENCH_REPS sets the repetitions (default 5); the figures compared are
// medians of wall time and of the CPU time of the whole process.
//
// The two files hold the same pixels (photo-like content, quality 90): the
// one with metadata has the metadata segments of tests/data/photo/
// photo-upright.jpg put in after its start of image, so that both decode
// alike and neither needs turning.
//
// What is measured, for each file:
//   load/...        LoadPhoto: the file read, decoded, its metadata read;
//   save/...        SavePhoto of the loaded photo as JPEG with its metadata
//                   (prepared for the copy: new EXIF, IPTC, XMP, profile);
//   load_save/...   both, one after the other, as a batch does per file;
// and metadata_only, the work that the metadata adds by itself: reading it
// from the file's bytes and preparing it for the copy. The repetitions of
// all of them run interleaved in random order, so that a machine that gets
// busier or calmer during the run weighs on both sides alike.
#include "BenchSupport.h"

#include "picture/formats/JpegWriter.h"
#include "picture/io/photo.h"
#include "picture/model/FileIO.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// The APPn segments of a JPEG file (APP0, the JFIF header, excepted), as
// they stand in the file.
[[nodiscard]] QByteArray MetadataSegments(const QByteArray& jpeg)
{
    QByteArray segments;
    qsizetype at = 2;
    while (at + 4 <= jpeg.size() && static_cast<uchar>(jpeg[at]) == 0xFF) {
        const auto marker = static_cast<uchar>(jpeg[at + 1]);
        const int length = (static_cast<uchar>(jpeg[at + 2]) << 8) | static_cast<uchar>(jpeg[at + 3]);
        if (marker < 0xE0 || marker > 0xEF)
            break;
        if (marker != 0xE0)
            segments += jpeg.mid(at, 2 + length);
        at += 2 + length;
    }
    return segments;
}

void WriteFile(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + name.toStdString());
}

TPhoto Load(const QString& file)
{
    TPhoto photo = LoadPhoto(file);
    if (photo.bitmap->Width() != kWidth || photo.bitmap->Height() != kHeight)
        throw std::runtime_error("the photo has the wrong size");
    benchmark::DoNotOptimize(photo.bitmap->Image().constBits());
    return photo;
}

void Save(const TPhoto& photo, const QString& target)
{
    SavePhoto(*photo.bitmap, photo.metadata, target, QStringLiteral(".bmp"));
}

void PrintAdded(const bench::MedianReporter& reporter, const std::string& what)
{
    const auto with = reporter.Median(what + "/with_metadata");
    const auto without = reporter.Median(what + "/without_metadata");
    if (with.wall <= 0 || without.wall <= 0) {
        std::printf("%-12s (not measured)\n", what.c_str());
        return;
    }
    std::printf("%-12s wall %8.1f vs %8.1f ms: with / without %6.3f (%+5.1f %%) | cpu %8.1f vs %8.1f ms: %6.3f\n",
                what.c_str(), with.wall, without.wall, with.wall / without.wall,
                100.0 * (with.wall / without.wall - 1.0), with.cpu, without.cpu,
                without.cpu > 0 ? with.cpu / without.cpu : 0.0);
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::vector<char*> arguments(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave);
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());

    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    QByteArray plain;
    {
        QBuffer out(&plain);
        out.open(QIODevice::WriteOnly);
        WriteJpeg(bench::PhotoLike(kWidth, kHeight), 90, EmbeddedMetadata{}, out);
    }
    const QByteArray segments =
        MetadataSegments(ReadWholeFile(QStringLiteral(QPX_SOURCE_DIR "/tests/data/photo/photo-upright.jpg")));
    const QString without = folder.filePath(QStringLiteral("without.jpg"));
    const QString with = folder.filePath(QStringLiteral("with.jpg"));
    WriteFile(without, plain);
    WriteFile(with, plain.left(2) + segments + plain.mid(2));
    std::printf("%dx%d JPEG, quality 90: %lld bytes; with metadata %lld bytes more\n", kWidth, kHeight,
                static_cast<long long>(plain.size()), static_cast<long long>(segments.size()));
    if (!Load(with).metadata.HasPhotoData() || Load(without).metadata.HasPhotoData())
        throw std::runtime_error("the metadata is not where the benchmark put it");

    bench::KeepFreedMemoryWarm();
    const TPhoto photoWith = Load(with);
    const TPhoto photoWithout = Load(without);
    const QString copyWith = folder.filePath(QStringLiteral("copy-with.jpg"));
    const QString copyWithout = folder.filePath(QStringLiteral("copy-without.jpg"));
    bench::Register("load/with_metadata", [&] { (void)Load(with); });
    bench::Register("load/without_metadata", [&] { (void)Load(without); });
    bench::Register("save/with_metadata", [&] { Save(photoWith, copyWith); });
    bench::Register("save/without_metadata", [&] { Save(photoWithout, copyWithout); });
    bench::Register("load_save/with_metadata", [&] { Save(Load(with), copyWith); });
    bench::Register("load_save/without_metadata", [&] { Save(Load(without), copyWithout); });
    const QByteArray withBytes = ReadWholeFile(with);
    bench::Register("metadata_only", [&] {
        const EmbeddedMetadata blocks = ReadPhotoMetadata(withBytes).ForCopy(kWidth, kHeight);
        benchmark::DoNotOptimize(blocks.exif.constData());
    });
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nmedians, with metadata against without (goal: at most +5 %%):\n");
    for (const char* what : {"load", "save", "load_save"})
        PrintAdded(reporter, what);
    const auto alone = reporter.Median("metadata_only");
    const auto unadorned = reporter.Median("load_save/without_metadata");
    if (alone.wall > 0 && unadorned.wall > 0)
        std::printf("metadata_only wall %8.3f ms, cpu %8.3f ms: %.2f %% of loading and saving without metadata\n",
                    alone.wall, alone.cpu, 100.0 * alone.wall / unadorned.wall);
    benchmark::Shutdown();
    return 0;
}
