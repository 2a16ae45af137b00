#include "ParallelBands.h"

#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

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

int ThreadsForWork(int count, long long costPerItem)
{
    return count <= 0 ? 1 : ThreadCountFor(count, costPerItem);
}

void RunOnThreads(int threads, const std::function<void()>& work)
{
    std::exception_ptr failure;
    std::mutex lock;
    std::condition_variable helperDone;
    int helpersRunning = 0;
    const auto guarded = [&] {
        try {
            work();
        } catch (...) {
            const std::lock_guard guard(lock);
            if (!failure)
                failure = std::current_exception();
        }
    };
    // The helpers are the shared pool's idle threads, which wake at once; a
    // helper that cannot start right away is not waited for.
    QThreadPool* pool = QThreadPool::globalInstance(); // null while the program shuts down
    for (int i = 1; pool && i < threads; ++i) {
        {
            const std::lock_guard guard(lock);
            ++helpersRunning;
        }
        bool started = false;
        try {
            started = pool->tryStart([&] {
                guarded();
                const std::lock_guard guard(lock);
                --helpersRunning;
                helperDone.notify_all();
            });
        } catch (...) {
            // No helper then; the calling thread does the work all the same.
        }
        if (!started) {
            const std::lock_guard guard(lock);
            --helpersRunning;
            break;
        }
    }
    guarded();
    std::unique_lock wait(lock);
    helperDone.wait(wait, [&] { return helpersRunning == 0; });
    if (failure)
        std::rethrow_exception(failure);
}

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
    // The calling thread takes every band that nobody else has taken; after
    // a failure the other threads stop after their current band.
    RunOnThreads(threads, [&] {
        try {
            for (int i = next.fetch_add(1); i < bands; i = next.fetch_add(1))
                work(bandStart(i), bandStart(i + 1));
        } catch (...) {
            next.store(bands);
            throw;
        }
    });
}
