#pragma once
// Splits a range of rows into bands and runs them on a few threads. The work
// function must only touch its own band; the first exception thrown by any
// band is rethrown to the caller after every thread has finished. The
// helpers come from the shared thread pool.

#include <functional>

// Runs work(begin, end) over [0, count), on several threads when the total
// work (count * costPerItem, in pixel units) is large enough to pay for them.
void RunInBands(int count, long long costPerItem, const std::function<void(int begin, int end)>& work);

// Runs work on the calling thread and on up to threads - 1 helpers of the
// shared pool, and returns when every one of them has finished. Helpers that
// cannot start right away are not waited for, so work must share out its
// items itself (from a shared counter, say) and be able to finish them all
// on the calling thread alone. The first exception thrown on any thread is
// rethrown to the caller after all have finished.
void RunOnThreads(int threads, const std::function<void()>& work);

// The threads worth running for work of this many items of costPerItem
// pixel units each: 1 for small work, at most the cores there are.
[[nodiscard]] int ThreadsForWork(int count, long long costPerItem);
