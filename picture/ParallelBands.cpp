#include "ParallelBands.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {
// Below this many pixels of work a second thread costs more than it saves.
constexpr long long kMinWorkPerThread = 1 << 18;
constexpr unsigned kMaxThreads = 8;

[[nodiscard]] int ThreadCountFor(int count, long long costPerItem)
{
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    const long long total = static_cast<long long>(count) * std::max(1LL, costPerItem);
    const long long byWork = std::max(1LL, total / kMinWorkPerThread);
    return static_cast<int>(std::min({static_cast<long long>(std::min(hardware, kMaxThreads)), byWork,
                                      static_cast<long long>(std::max(count, 1))}));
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
    std::exception_ptr failure;
    std::mutex failureLock;
    auto band = [&](int begin, int end) {
        try {
            work(begin, end);
        } catch (...) {
            const std::lock_guard lock(failureLock);
            if (!failure)
                failure = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    helpers.reserve(static_cast<size_t>(threads - 1));
    const auto bandStart = [&](int i) { return static_cast<int>(static_cast<long long>(count) * i / threads); };
    try {
        for (int i = 1; i < threads; ++i)
            helpers.emplace_back(band, bandStart(i), bandStart(i + 1));
    } catch (...) {
        // No more threads: the calling thread does the rest itself.
        const int started = static_cast<int>(helpers.size());
        band(bandStart(started + 1), count);
    }
    band(0, bandStart(1));
    for (std::thread& t : helpers)
        t.join();
    if (failure)
        std::rethrow_exception(failure);
}
