#pragma once
// Shared pieces of the benchmark programs: a photo-like test picture, warm
// memory for every peer, and a reporter that keeps each benchmark's median
// wall time so that ratios can be printed after the run.

#include <QImage>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <malloc.h>
#include <map>
#include <string>
#include <vector>

namespace bench {

// Smooth gradients with a little fine noise, like a photograph: it neither
// compresses to nothing nor looks like random bytes.
[[nodiscard]] inline QImage PhotoLike(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const double fy = static_cast<double>(y) / height;
        for (int x = 0; x < width; ++x) {
            const double fx = static_cast<double>(x) / width;
            const int noise = static_cast<int>((x * 7919u + y * 104729u) % 23u) - 11;
            const int r = static_cast<int>(128 + 100 * std::sin(fx * 6.1 + fy * 2.3)) + noise;
            const int g = static_cast<int>(128 + 90 * std::cos(fy * 5.3 - fx * 1.7)) + noise / 2;
            const int b = static_cast<int>(110 + 80 * std::sin((fx + fy) * 4.2)) - noise;
            row[x] = qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
        }
    }
    return image;
}

// From here on, freed blocks of any size stay in the heap and are handed out
// again, so a peer that allocates its result on every call (QImage::scaled,
// libvips) writes into pages that are already mapped, as the benchmarks that
// reuse their own buffers do.
inline void KeepFreedMemoryWarm()
{
    mallopt(M_MMAP_MAX, 0); // no block gets its own mapping, whatever its size
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_TOP_PAD, 64 << 20);
}

template <typename F>
[[nodiscard]] double MillisecondsOf(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// QPX_BENCH_REPS sets the repetitions of every benchmark; 5 by default.
[[nodiscard]] inline int Repetitions()
{
    const char* reps = std::getenv("QPX_BENCH_REPS");
    return reps ? std::max(1, std::atoi(reps)) : 5;
}

// One benchmark that runs body once per iteration, repeated, showing only
// the aggregates. It keeps two clocks: wall time, and the CPU time of the
// whole process (every thread of every side counts), which stays meaningful
// when the machine is shared with other work.
inline void Register(const std::string& name, std::function<void()> body)
{
    benchmark::RegisterBenchmark(name.c_str(),
                                 [body](benchmark::State& state) {
                                     for (auto _ : state)
                                         body();
                                 })
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()
        ->UseRealTime()
        ->Repetitions(Repetitions())
        ->DisplayAggregatesOnly(true);
}

// Keeps the medians of wall time and process CPU time of every benchmark
// (the plain times when it ran without repetitions), by its registered name.
// Keeps the CPU time of every run under the benchmark's full name
// ("BM_Paint1MP/100"), for ratios between benchmarks of one program.
class CpuTimeReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            times[run.benchmark_name()] = run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

class MedianReporter : public benchmark::ConsoleReporter {
public:
    struct Times {
        double wall = 0;
        double cpu = 0;
    };

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const std::string& name = run.run_name.function_name;
            if (run.aggregate_name == "median" || (run.aggregate_name.empty() && !medians_.contains(name)))
                medians_[name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
        }
        ConsoleReporter::ReportRuns(runs);
    }
    [[nodiscard]] Times Median(const std::string& name) const
    {
        const auto it = medians_.find(name);
        return it == medians_.end() ? Times{} : it->second;
    }
    // Prints the medians of ours and the peer and peer / ours for both
    // clocks: above 1 means ours is faster.
    void PrintRatio(const std::string& what, const std::string& ours, const std::string& peer) const
    {
        const Times a = Median(ours);
        const Times b = Median(peer);
        if (a.wall <= 0 || b.wall <= 0) {
            std::printf("%-46s (not measured)\n", what.c_str());
            return;
        }
        std::printf("%-46s wall %8.1f vs %8.1f ms: %5.2f | cpu %8.1f vs %8.1f ms: %5.2f\n", what.c_str(), a.wall,
                    b.wall, b.wall / a.wall, a.cpu, b.cpu, a.cpu > 0 ? b.cpu / a.cpu : 0.0);
    }

private:
    std::map<std::string, Times> medians_;
};

} // namespace bench
