#pragma once
// Splits a range of rows into bands and runs them on a few threads. The work
// function must only touch its own band; the first exception thrown by any
// band is rethrown to the caller after every thread has finished. The
// helpers come from the shared thread pool.

#include <functional>

// Runs work(begin, end) over [0, count), on several threads when the total
// work (count * costPerItem, in pixel units) is large enough to pay for them.
void RunInBands(int count, long long costPerItem, const std::function<void(int begin, int end)>& work);
