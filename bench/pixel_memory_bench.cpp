// What a fresh 24-megapixel picture costs before its first pixel is decoded,
// as when Page Down or a batch steps from one photo to the next: the new
// picture is made while the last one is still held, every pixel written
// once, then the last one let go. Four ways, each in a process of its own
// (the allocator's settings hold for a whole process):
//   fresh        QImage as it comes: glibc maps each picture anew (4 KiB pages)
//   hugepages    NewPixelImage: the same, with huge pages asked for
//   reuse        KeepFreedPicturesForReuse(256 MB), as the program starts:
//                the picture let go is handed out again
//   reuse+huge   both
// Then, in the same process: what stays resident after a large picture
// (600 MB, made as the program makes them, and by QImage itself) is let go
// while a small block allocated after it (1 MB) lives on, and after that
// block goes too, above what the process held before the large picture.
// With reuse, at most the kept amount (256 MB) may stay.
// Build and run (Release, benchmarks only):
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release
//         -DQPX_BUILD_TESTS=OFF -DQPX_BUILD_BENCH=ON      (one command)
//   cmake --build build/bench --target pixel_memory_bench
//   build/bench/bench/pixel_memory_bench
// QPX_BENCH_REPS sets the repetitions (default 5). Printed: medians of wall
// and process CPU time per step, each way over fresh, and the peak memory.
#include "BenchSupport.h"

#include "picture/model/PixelMemory.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

struct Way {
    const char* name;
    bool hugePages;
    bool keepFreed;
};
constexpr Way kWays[] = {
    {"fresh", false, false}, {"hugepages", true, false}, {"reuse", false, true}, {"reuse+huge", true, true}};

struct Result {
    double wall = 0;
    double cpu = 0;
    double peakMB = 0;
    double staysMB = 0;      // after the large picture is let go, the small block alive
    double staysAfterMB = 0; // after the small block is let go too
    double plainStaysMB = 0; // the same for a large picture made by QImage itself
    double plainStaysAfterMB = 0;
};

constexpr int kLargeWidth = 15000;
constexpr int kLargeHeight = 10000; // 600 MB at 32 bits
constexpr std::size_t kSmallBlock = std::size_t{1} << 20;

[[nodiscard]] double ResidentMB()
{
    long pages = 0;
    long resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// A large picture made as the program makes them (NewPixelImage) or by
// QImage itself, written, a small block allocated after it, the picture let
// go, then the block: what stays each time.
void MeasureWhatStays(bool programsOwn, double& staysMB, double& staysAfterMB)
{
    const double before = ResidentMB();
    QImage large = programsOwn ? NewPixelImage(kLargeWidth, kLargeHeight, QImage::Format_RGB32)
                               : QImage(kLargeWidth, kLargeHeight, QImage::Format_RGB32);
    for (int y = 0; y < large.height(); ++y)
        std::memset(large.scanLine(y), y & 0xFF, static_cast<size_t>(large.bytesPerLine()));
    benchmark::DoNotOptimize(large.constBits());
    // The small block must lie above the large one, where the allocator
    // puts it only once the free blocks below are taken: those (left by the
    // pictures of the steps, resident before and after) are taken first.
    // A picture mapped on its own, above the heap, has nothing above it.
    const auto largeEnd = reinterpret_cast<std::uintptr_t>(large.constBits() + large.sizeInBytes());
    const bool inHeap = largeEnd <= reinterpret_cast<std::uintptr_t>(sbrk(0));
    std::vector<void*> below;
    char* small = static_cast<char*>(std::malloc(kSmallBlock));
    while (inHeap && small && reinterpret_cast<std::uintptr_t>(small) < largeEnd) {
        below.push_back(small);
        small = static_cast<char*>(std::malloc(kSmallBlock));
    }
    std::memset(small, 1, kSmallBlock);
    benchmark::DoNotOptimize(small);
    large = QImage();
    staysMB = ResidentMB() - before;
    std::free(small);
    for (void* block : below)
        std::free(block);
    staysAfterMB = ResidentMB() - before;
}

// One step: the next picture made and written while the last is held.
void Step(const Way& way, QImage& held)
{
    QImage next = way.hugePages ? NewPixelImage(kWidth, kHeight, QImage::Format_RGB32)
                                : QImage(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < next.height(); ++y)
        std::memset(next.scanLine(y), y & 0xFF, static_cast<size_t>(next.bytesPerLine()));
    benchmark::DoNotOptimize(next.constBits());
    held = std::move(next); // the last picture is let go here
}

// Runs in a process of its own and writes its result to the pipe.
void Measure(const Way& way, int pipe)
{
    if (way.keepFreed)
        KeepFreedPicturesForReuse(std::size_t{256} << 20);
    QImage held;
    Step(way, held); // the first picture has nothing to reuse
    bench::MedianReporter reporter;
    bench::Register(std::string("step/") + way.name, [&way, &held] { Step(way, held); });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto times = reporter.Median(std::string("step/") + way.name);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    Result result{times.wall, times.cpu, static_cast<double>(usage.ru_maxrss) / 1024.0};
    MeasureWhatStays(true, result.staysMB, result.staysAfterMB);
    MeasureWhatStays(false, result.plainStaysMB, result.plainStaysAfterMB);
    if (write(pipe, &result, sizeof result) != static_cast<ssize_t>(sizeof result))
        _exit(1);
}
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    std::vector<Result> results;
    for (const Way& way : kWays) {
        int ends[2];
        if (pipe(ends) != 0)
            return 1;
        const pid_t child = fork();
        if (child == 0) {
            close(ends[0]);
            Measure(way, ends[1]);
            _exit(0);
        }
        close(ends[1]);
        Result result;
        const bool got = read(ends[0], &result, sizeof result) == static_cast<ssize_t>(sizeof result);
        close(ends[0]);
        int status = 0;
        waitpid(child, &status, 0);
        results.push_back(got ? result : Result{});
    }
    std::printf("\none step to a fresh %dx%d 32-bit picture (%.0f MB), medians; ratio to fresh below 1 is faster\n",
                kWidth, kHeight, kWidth * 4.0 * kHeight / (1024 * 1024));
    for (size_t i = 0; i < results.size(); ++i) {
        const Result& r = results[i];
        std::printf("  %-11s wall %7.1f ms (%.2f)  cpu %7.1f ms (%.2f)  peak %6.0f MB\n", kWays[i].name, r.wall,
                    results[0].wall > 0 ? r.wall / results[0].wall : 0.0, r.cpu,
                    results[0].cpu > 0 ? r.cpu / results[0].cpu : 0.0, r.peakMB);
    }
    std::printf("\nresident after a %dx%d picture (%.0f MB) is let go under a small later block, "
                "and after that block goes too, above before it; the picture made by NewPixelImage, "
                "or by QImage itself\n",
                kLargeWidth, kLargeHeight, kLargeWidth * 4.0 * kLargeHeight / (1024 * 1024));
    for (size_t i = 0; i < results.size(); ++i) {
        const Result& r = results[i];
        std::printf("  %-11s stays %6.0f MB   then %6.0f MB      QImage: stays %6.0f MB   then %6.0f MB\n",
                    kWays[i].name, r.staysMB, r.staysAfterMB, r.plainStaysMB, r.plainStaysAfterMB);
    }
    benchmark::Shutdown();
    return 0;
}
