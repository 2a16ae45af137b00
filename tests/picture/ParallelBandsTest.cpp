#include "picture/raster/ParallelBands.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {
constexpr int kItems = 5000;
constexpr long long kHeavy = 1 << 16; // enough work per item for several threads

struct Visits {
    std::unique_ptr<std::atomic<int>[]> count{new std::atomic<int>[kItems]};
    Visits()
    {
        for (int i = 0; i < kItems; ++i)
            count[i] = 0;
    }
    void Band(int begin, int end)
    {
        for (int i = begin; i < end; ++i)
            ++count[i];
    }
};

// Each item must be worked exactly once, however the bands are dealt out.
TEST(RunInBands, EveryItemIsWorkedExactlyOnce)
{
    for (long long cost : {1LL, kHeavy}) {
        Visits visits;
        RunInBands(kItems, cost, [&](int begin, int end) { visits.Band(begin, end); });
        for (int i = 0; i < kItems; ++i)
            ASSERT_EQ(visits.count[i].load(), 1) << "item " << i << ", cost " << cost;
    }
}

TEST(RunInBands, LittleWorkStaysOnTheCallingThread)
{
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<bool> elsewhere{false};
    RunInBands(10, 1, [&](int, int) {
        if (std::this_thread::get_id() != caller)
            elsewhere = true;
    });
    EXPECT_FALSE(elsewhere);
}

// A failing band reaches the caller, and only after every band that was
// started has finished: none is still writing once the call has returned.
TEST(RunInBands, FailureReachesTheCallerAfterTheOtherBandsEnd)
{
    std::atomic<int> running{0};
    std::atomic<int> runningAfterReturn{-1};
    const auto work = [&](int begin, int end) {
        ++running;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        --running;
        if (begin <= kItems / 2 && kItems / 2 < end)
            throw std::runtime_error("band failed");
    };
    EXPECT_THROW(
        {
            try {
                RunInBands(kItems, kHeavy, work);
            } catch (...) {
                runningAfterReturn = running.load();
                throw;
            }
        },
        std::runtime_error);
    EXPECT_EQ(runningAfterReturn.load(), 0);
}

TEST(RunInBands, NothingToDoCallsNothing)
{
    bool called = false;
    RunInBands(0, kHeavy, [&](int, int) { called = true; });
    EXPECT_FALSE(called);
}
} // namespace
