/*
 * Defines the resampling kernels and builds, for each target index, the integer weights of the
 * source pixels it draws on. KernelTaps maps each target index to a centre in source coordinates
 * and samples the kernel at every integer within its reach. Samples that fall outside the source
 * are folded onto the nearest edge pixel. The weights are then normalised and rounded to units of
 * 1/256 that sum to exactly 256. When shrinking, the reach grows by 1/scale and the kernel's
 * argument is scaled down, so each target pixel averages over more source pixels.
 */
#include "ResampleKernels.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {
[[nodiscard]] double Sinc(double x)
{
    // At zero, sin(px) / px would be 0 / 0; sinc's limit there is 1.
    if (x == 0.0)
        return 1.0;
    const double px = std::numbers::pi * x;
    return std::sin(px) / px;
}

// Mitchell-Netravali cubic with B = C = 1/3.
[[nodiscard]] double Mitchell(double t)
{
    constexpr double b = 1.0 / 3.0;
    constexpr double c = 1.0 / 3.0;
    const double t2 = t * t;
    const double t3 = t2 * t;
    // For t < 1 the curve peaks at t = 0, with value (6 - 2/3) / 6 = 8/9.
    if (t < 1.0)
        return ((12 - 9 * b - 6 * c) * t3 + (-18 + 12 * b + 6 * c) * t2 + (6 - 2 * b)) / 6;
    if (t < 2.0)
        return ((-b - 6 * c) * t3 + (6 * b + 30 * c) * t2 + (-12 * b - 48 * c) * t + (8 * b + 24 * c)) / 6;
    return 0.0;
}
} // namespace

double KernelRadius(TResampleFilter filter)
{
    // The radii follow the enum order, and each is where that kernel drops to zero; Halftone or
    // any later value gets 0.
    static constexpr double radii[kKernelFilterCount] = {0.5, 1.0, 1.0, 1.5, 2.0, 3.0, 2.0};
    return IsKernelFilter(filter) ? radii[static_cast<int>(filter)] : 0.0;
}

double KernelValue(TResampleFilter filter, double x)
{
    const double t = std::abs(x);
    switch (filter) {
    // The interval is open at -0.5 and closed at +0.5, so a sample exactly halfway between two
    // pixels counts for only one of them.
    case TResampleFilter::Box: return (x > -0.5 && x <= 0.5) ? 1.0 : 0.0;
    case TResampleFilter::Triangle: return t < 1.0 ? 1.0 - t : 0.0;
    case TResampleFilter::Hermite: return t < 1.0 ? (2 * t - 3) * t * t + 1 : 0.0;
    case TResampleFilter::Bell:
        if (t < 0.5)
            return 0.75 - t * t;
        if (t < 1.5)
            return 0.5 * (t - 1.5) * (t - 1.5);
        return 0.0;
    case TResampleFilter::Spline:
        if (t < 1.0)
            return t * t * t / 2 - t * t + 2.0 / 3.0;
        if (t < 2.0)
            return (2 - t) * (2 - t) * (2 - t) / 6;
        return 0.0;
    case TResampleFilter::Lanczos3: return t < 3.0 ? Sinc(x) * Sinc(x / 3) : 0.0;
    case TResampleFilter::Mitchell: return Mitchell(t);
    default: return 0.0;
    }
}

AxisTaps<std::int32_t> KernelTaps(int from, int to, TResampleFilter filter)
{
    AxisTaps<std::int32_t> taps;
    if (from <= 0 || to <= 0)
        return taps;
    // Scaling by (to - 1) / (from - 1) aligns the first and last pixels: going from 5 to 9 gives
    // scale 2, so target 8 centres on source 4. When either side is 1 pixel, the plain ratio is
    // used instead, which avoids dividing by zero.
    const double scale = (from == 1 || to == 1) ? static_cast<double>(to) / from
                                                : static_cast<double>(to - 1) / (from - 1);
    const bool shrinking = scale < 1.0;
    // Halving with Triangle gives scale 0.5, reach 2 and factor 0.5, so each target pixel draws on
    // the source pixels within 2 of its centre, with the kernel stretched to match.
    const double reach = shrinking ? KernelRadius(filter) / scale : KernelRadius(filter);
    const double factor = shrinking ? scale : 1.0;
    taps.offset.push_back(0);
    std::vector<double> raw;
    for (int i = 0; i < to; ++i) {
        const double centre = i / scale;
        const int lo = static_cast<int>(std::ceil(centre - reach));
        const int hi = static_cast<int>(std::floor(centre + reach));
        // first and last are the edges of the stored run; samples outside 0..from-1 land on the
        // edge pixel through the clamp in the loop below.
        const int first = std::clamp(lo, 0, from - 1);
        const int last = std::clamp(hi, 0, from - 1);
        raw.assign(static_cast<size_t>(last - first + 1), 0.0);
        double sum = 0.0;
        for (int j = lo; j <= hi; ++j) {
            const double w = KernelValue(filter, (j - centre) * factor);
            raw[static_cast<size_t>(std::clamp(j, 0, from - 1) - first)] += w;
            sum += w;
        }
        const size_t start = taps.weight.size();
        const int nearest = std::clamp(static_cast<int>(std::lround(centre)), first, last);
        // A near-zero sum cannot be normalised, so the nearest pixel takes the whole weight.
        if (std::abs(sum) < 1e-12) {
            raw.assign(raw.size(), 0.0);
            raw[static_cast<size_t>(nearest - first)] = 1.0;
            sum = 1.0;
        }
        // Rounding can leave the total short or over 256, and the difference goes to the heaviest
        // tap. Three equal weights of 1/3 round to 85 each, a total of 255, so the first of them
        // becomes 86.
        int total = 0;
        size_t heaviest = 0;
        for (size_t k = 0; k < raw.size(); ++k) {
            const auto w = static_cast<std::int32_t>(std::lround(raw[k] / sum * 256.0));
            taps.weight.push_back(w);
            total += w;
            if (raw[k] > raw[heaviest])
                heaviest = k;
        }
        taps.weight[start + heaviest] += 256 - total; // a flat colour stays flat
        taps.first.push_back(first);
        taps.offset.push_back(static_cast<int>(taps.weight.size()));
    }
    return taps;
}
