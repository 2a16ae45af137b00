#include "ParallelBands.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {
// Below this many pixels of work a second thread costs more than it saves.
constexpr long long kMinWorkPerThread = 1 << 18;
constexpr unsigned kMaxThreads = 8;
// Each thread takes bands of about this much work, one after another, so a
// thread that the system keeps waiting only delays the band it holds.
constexpr long long kWorkPerBand = 1 << 17;
constexpr int kMaxBandsPerThread = 16;

[[nodiscard]] int ThreadCountFor(int count, long long costPerItem)
{
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    const long long total = static_cast<long long>(count) * std::max(1LL, costPerItem);
    const long long byWork = std::max(1LL, total / kMinWorkPerThread);
    return static_cast<int>(std::min({static_cast<long long>(std::min(hardware, kMaxThreads)), byWork,
                                      static_cast<long long>(std::max(count, 1))}));
}

[[nodiscard]] int BandCountFor(int count, long long costPerItem, int threads)
{
    const long long total = static_cast<long long>(count) * std::max(1LL, costPerItem);
    const long long byWork = std::max(1LL, total / kWorkPerBand);
    return static_cast<int>(std::min({byWork, static_cast<long long>(threads) * kMaxBandsPerThread,
                                      static_cast<long long>(count)}));
}
} // namespace

void RunInBands(int count, long long costPerItem, const std::function<void(int, int)>& work)
{
    if (count <= 0)
        return;
    const int threads = ThreadCountFor(count, costPerItem);
    if (threads <= 1) {
        work(0, count);
        return;
    }
    const int bands = std::max(threads, BandCountFor(count, costPerItem, threads));
    const auto bandStart = [&](int i) { return static_cast<int>(static_cast<long long>(count) * i / bands); };
    std::atomic<int> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    auto worker = [&] {
        try {
            for (int i = next.fetch_add(1); i < bands; i = next.fetch_add(1))
                work(bandStart(i), bandStart(i + 1));
        } catch (...) {
            const std::lock_guard lock(failureLock);
            if (!failure)
                failure = std::current_exception();
            next.store(bands); // the other threads stop after their current band
        }
    };
    std::vector<std::thread> helpers;
    helpers.reserve(static_cast<size_t>(threads - 1));
    try {
        for (int i = 1; i < threads; ++i)
            helpers.emplace_back(worker);
    } catch (...) {
        // No more threads: the ones running, and the calling thread, share the bands.
    }
    worker();
    for (std::thread& t : helpers)
        t.join();
    if (failure)
        std::rethrow_exception(failure);
}
