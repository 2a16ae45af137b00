// Saving and loading as whole processes: tools/picconv, which loads and saves
// exactly as the program does, side by side with the command-line tools of
// the codec libraries and ImageMagick, on the same input files, in one run.
//
// Build and run (Release, benchmarks only):
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release
//         -DQPX_BUILD_TESTS=OFF -DQPX_BUILD_BENCH=ON      (one command)
//   cmake --build build/bench --target picconv_bench
//   build/bench/bench/picconv_bench
// The peers come from libjpeg-turbo-progs (cjpeg, djpeg), libopenjp2-tools
// (opj_compress), libtiff-tools (tiffcp) and imagemagick (convert).
// QPX_BENCH_REPS sets the runs of each side (default 5). Every comparison
// runs both sides once unmeasured (to warm the page cache), then alternates
// them, ours first in even rounds and the peer first in odd ones, and
// compares medians: wall time, CPU time (user + system, which stays
// meaningful when the machine is shared) and peak resident memory
// (wait4's ru_maxrss).
//
// What is compared (inputs written at start from one photo-like picture):
//   save/jpeg   6000x4000 PPM to JPEG quality 90   vs cjpeg -quality 90
//   save/png    2000x1333 PPM to PNG, zlib level 8, adaptive filtering
//               vs convert with the same level, filter and strategy
//   save/gif    2000x1333 PPM to GIF, 256 colours, Floyd-Steinberg
//               vs convert -dither FloydSteinberg -colors 256
//   save/jp2    2000x1333 PPM to JPEG 2000, quality 90
//               vs opj_compress at the compression ratio quality 90 gives
//   save/tga    6000x4000 PPM to run-length Targa vs convert -compress RLE
//   save/bmp    6000x4000 PPM to BMP vs convert
//   load/jpeg   6000x4000 JPEG (picconv --info) vs djpeg to /dev/null
//   load/png    6000x4000 PNG vs convert to null:
//   load/tiff   6000x4000 deflate TIFF vs tiffcp -c none (decode, copy raw)
// The summary prints ours / peer (below 1 means ours is faster), our peak
// memory over the picture's own 32-bit pixels, and the target where one is
// set.
#include "BenchSupport.h"
#include "PhotoFiles.h"
#include "ProcessRun.h"

#include "picture/formats/Jp2Writer.h"

#include <QDir>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {
constexpr int kBigWidth = 6000;
constexpr int kBigHeight = 4000;
constexpr int kSmallWidth = 2000;
constexpr int kSmallHeight = 1333;

struct Comparison {
    std::string name;
    std::string what;
    std::vector<std::string> ours;
    std::vector<std::string> peer;
    double pictureMB = 0;              // the picture's own pixels at 32 bits
    std::optional<double> target;      // ours / peer wall time wanted at most
};

struct Samples {
    std::vector<bench::ProcessCost> ours;
    std::vector<bench::ProcessCost> peer;
};

[[nodiscard]] double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

template <typename Field>
[[nodiscard]] double MedianOf(const std::vector<bench::ProcessCost>& runs, Field field)
{
    std::vector<double> values;
    for (const bench::ProcessCost& run : runs)
        values.push_back(run.*field);
    return Median(values);
}

[[nodiscard]] double MegabytesOf(int width, int height)
{
    return static_cast<double>(width) * height * 4 / (1024.0 * 1024.0);
}

void Register(const Comparison& c, std::map<std::string, Samples>& results)
{
    benchmark::RegisterBenchmark(c.name.c_str(),
                                 [c, &results](benchmark::State& state) {
                                     Samples& samples = results[c.name];
                                     try {
                                         (void)bench::RunProcess(c.ours);
                                         (void)bench::RunProcess(c.peer);
                                     } catch (const std::exception& e) {
                                         state.SkipWithError(e.what()); // a peer is missing, say
                                         return;
                                     }
                                     int round = 0;
                                     for (auto _ : state) {
                                         if (round++ % 2 == 0) {
                                             samples.ours.push_back(bench::RunProcess(c.ours));
                                             samples.peer.push_back(bench::RunProcess(c.peer));
                                         } else {
                                             samples.peer.push_back(bench::RunProcess(c.peer));
                                             samples.ours.push_back(bench::RunProcess(c.ours));
                                         }
                                         state.SetIterationTime(samples.ours.back().wallMs / 1e3);
                                     }
                                     const double ours = MedianOf(samples.ours, &bench::ProcessCost::wallMs);
                                     const double peer = MedianOf(samples.peer, &bench::ProcessCost::wallMs);
                                     state.counters["peer_ms"] = peer;
                                     state.counters["ours/peer"] = peer > 0 ? ours / peer : 0;
                                     state.counters["ours_MB"] = MedianOf(samples.ours, &bench::ProcessCost::peakMB);
                                     state.counters["peer_MB"] = MedianOf(samples.peer, &bench::ProcessCost::peakMB);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(bench::Repetitions());
}

void PrintSummary(const std::vector<Comparison>& comparisons, const std::map<std::string, Samples>& results)
{
    std::printf("\nmedians of %d alternating runs; ours / peer below 1 means ours is faster\n", bench::Repetitions());
    std::printf("%-11s %-44s %17s %17s %11s %11s %15s %9s %s\n", "", "", "ours ms", "peer ms", "ours/peer",
                "ours/peer", "peak MB", "ours /", "");
    std::printf("%-11s %-44s %17s %17s %11s %11s %15s %9s %s\n", "", "", "wall (cpu)", "wall (cpu)", "wall", "cpu",
                "ours / peer", "pixels", "target");
    for (const Comparison& c : comparisons) {
        const auto it = results.find(c.name);
        if (it == results.end() || it->second.ours.empty()) {
            std::printf("%-11s %-44s (not measured)\n", c.name.c_str(), c.what.c_str());
            continue;
        }
        const Samples& s = it->second;
        const double oursWall = MedianOf(s.ours, &bench::ProcessCost::wallMs);
        const double peerWall = MedianOf(s.peer, &bench::ProcessCost::wallMs);
        const double oursCpu = MedianOf(s.ours, &bench::ProcessCost::cpuMs);
        const double peerCpu = MedianOf(s.peer, &bench::ProcessCost::cpuMs);
        const double oursMB = MedianOf(s.ours, &bench::ProcessCost::peakMB);
        const double peerMB = MedianOf(s.peer, &bench::ProcessCost::peakMB);
        const double ratio = oursWall / peerWall;
        std::string target = "-";
        if (c.target)
            target = "<= " + std::to_string(*c.target).substr(0, 4) + (ratio <= *c.target ? " met" : " MISSED");
        std::printf("%-11s %-44s %7.0f (%7.0f) %7.0f (%7.0f) %11.2f %11.2f %6.0f / %6.0f %9.2f %s\n",
                    c.name.c_str(), c.what.c_str(), oursWall, oursCpu, peerWall, peerCpu, ratio,
                    peerCpu > 0 ? oursCpu / peerCpu : 0.0, oursMB, peerMB, oursMB / c.pictureMB, target.c_str());
    }
}
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);

    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    const auto path = [&](const char* name) { return folder.filePath(QString::fromLatin1(name)).toStdString(); };

    // The inputs are made in a child process: a process started from this
    // one reports at least the peak memory this one ever had (wait4 counts
    // the memory a started process had before it replaced its program), so
    // this one never holds a picture.
    const pid_t maker = fork();
    if (maker == 0) {
        const QImage big = bench::PhotoLike(kBigWidth, kBigHeight);
        const QImage small = bench::PhotoLike(kSmallWidth, kSmallHeight);
        bench::WritePpm(big, path("big.ppm"));
        bench::WritePpm(small, path("small.ppm"));
        bench::WriteJpegFile(big, path("big.jpg"), 90);
        bench::WritePngFile(big, path("big.png"));
        bench::WriteTiffFile(big, path("big.tif"));
        _exit(0);
    }
    int status = 0;
    if (maker < 0 || waitpid(maker, &status, 0) != maker || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "cannot make the input files\n");
        return 1;
    }
    std::printf("peak memory of a started process that does nothing (/bin/true): %.1f MB\n",
                bench::RunProcess({"true"}).peakMB);

    const std::string picconv = QPX_PICCONV;
    const double bigMB = MegabytesOf(kBigWidth, kBigHeight);
    const double smallMB = MegabytesOf(kSmallWidth, kSmallHeight);
    // The program writes a 32-bit picture as four components; the peer
    // reads three from the PPM. Both get the ratio that quality 90 gives.
    char rate[32];
    std::snprintf(rate, sizeof rate, "%.4f", Jp2CompressionRatio(kSmallWidth, kSmallHeight, 4, 90));

    const std::vector<Comparison> comparisons{
        {"save/jpeg", "6000x4000 JPEG q90 vs cjpeg", {picconv, path("big.ppm"), path("ours.jpg")},
         {"cjpeg", "-quality", "90", "-outfile", path("peer.jpg"), path("big.ppm")}, bigMB, 2.0},
        {"save/png", "2000x1333 PNG zlib 8, adaptive vs ImageMagick", {picconv, path("small.ppm"), path("ours.png")},
         {"convert", path("small.ppm"), "-strip", "-define", "png:compression-level=8", "-define",
          "png:compression-filter=5", "-define", "png:compression-strategy=1", path("peer.png")},
         smallMB, 0.7},
        {"save/gif", "2000x1333 GIF 256 colours, FS vs ImageMagick", {picconv, path("small.ppm"), path("ours.gif")},
         {"convert", path("small.ppm"), "-dither", "FloydSteinberg", "-colors", "256", path("peer.gif")}, smallMB,
         0.5},
        {"save/jp2", std::string("2000x1333 JPEG 2000 vs opj_compress -r ") + rate,
         {picconv, path("small.ppm"), path("ours.jp2")},
         {"opj_compress", "-i", path("small.ppm"), "-o", path("peer.jp2"), "-r", rate}, smallMB, std::nullopt},
        {"save/tga", "6000x4000 Targa RLE vs ImageMagick", {picconv, path("big.ppm"), path("ours.tga")},
         {"convert", path("big.ppm"), "-compress", "RLE", path("peer.tga")}, bigMB, 1.0},
        {"save/bmp", "6000x4000 BMP vs ImageMagick", {picconv, path("big.ppm"), path("ours.bmp")},
         {"convert", path("big.ppm"), path("peer.bmp")}, bigMB, std::nullopt},
        {"load/jpeg", "6000x4000 JPEG q90 vs djpeg", {picconv, "--info", path("big.jpg")},
         {"djpeg", "-outfile", "/dev/null", path("big.jpg")}, bigMB, 2.0},
        {"load/png", "6000x4000 PNG vs ImageMagick", {picconv, "--info", path("big.png")},
         {"convert", path("big.png"), "null:"}, bigMB, std::nullopt},
        {"load/tiff", "6000x4000 deflate TIFF vs tiffcp -c none", {picconv, "--info", path("big.tif")},
         {"tiffcp", "-c", "none", path("big.tif"), path("peer.tif")}, bigMB, std::nullopt},
    };

    std::map<std::string, Samples> results;
    for (const Comparison& c : comparisons)
        Register(c, results);
    benchmark::RunSpecifiedBenchmarks();
    PrintSummary(comparisons, results);
    benchmark::Shutdown();
    return 0;
}
