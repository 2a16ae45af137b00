/*
 * Builds area-coverage taps on one integer grid. After dividing by the gcd, a source pixel spans
 * to/g units and a target pixel from/g units, so every overlap is whole.
 */
#include "AxisTaps.h"

#include <algorithm>
#include <numeric>

AxisTaps<std::uint32_t> AreaTaps(int from, int to, std::uint32_t& total)
{
    AxisTaps<std::uint32_t> taps;
    total = 0;
    if (from <= 0 || to <= 0)
        return taps;
    // 64-bit values keep x * targetLength from overflowing.
    const std::int64_t g = std::gcd(from, to);
    const std::int64_t sourceLength = to / g; // one source pixel, in units
    const std::int64_t targetLength = from / g;
    total = static_cast<std::uint32_t>(targetLength);
    taps.first.reserve(static_cast<size_t>(to));
    taps.offset.reserve(static_cast<size_t>(to) + 1);
    taps.offset.push_back(0);
    for (std::int64_t x = 0; x < to; ++x) {
        const std::int64_t lo = x * targetLength;
        const std::int64_t hi = lo + targetLength;
        const std::int64_t begin = lo / sourceLength;
        // Example from=3, to=2: sourceLength 2, targetLength 3; target 0 spans 0..3 and takes
        // weights 2,1; target 1 spans 3..6 and takes 1,2; each sums to total 3.
        const std::int64_t end = std::min<std::int64_t>(from, (hi + sourceLength - 1) / sourceLength);
        taps.first.push_back(static_cast<int>(begin));
        for (std::int64_t i = begin; i < end; ++i) {
            const std::int64_t shared =
                std::min((i + 1) * sourceLength, hi) - std::max(i * sourceLength, lo);
            taps.weight.push_back(static_cast<std::uint32_t>(shared));
        }
        taps.offset.push_back(static_cast<int>(taps.weight.size()));
    }
    return taps;
}
