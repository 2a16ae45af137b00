#pragma once
// The filters of the resizers: the resampling kernels, each with its default
// support radius, and the halftone stretch (area averaging).

#include <cstdint>

enum class TResampleFilter : std::uint8_t { Box, Triangle, Hermite, Bell, Spline, Lanczos3, Mitchell, Halftone };

// The number of resampling kernels; Halftone and any later value are not kernels.
inline constexpr int kKernelFilterCount = 7;

[[nodiscard]] constexpr bool IsKernelFilter(TResampleFilter filter)
{
    return static_cast<int>(filter) < kKernelFilterCount;
}
