#pragma once
// The resampling kernels of filters 0 to 6 and the integer weight tables
// built from them.

#include "AxisTaps.h"

#include <cstdint>

inline constexpr int kFilterCount = 7; // 0 box, 1 triangle, 2 Hermite, 3 bell, 4 B-spline, 5 Lanczos-3, 6 Mitchell

[[nodiscard]] double KernelRadius(int filter);
// The kernel's value at distance x (in source pixels); 0 beyond its radius.
[[nodiscard]] double KernelValue(int filter, double x);

// Weights in units of 1/256 for resizing one axis from `from` to `to` pixels
// (both positive). Target i samples the source at i / scale, scale being
// (to - 1) / (from - 1), or to / from when either size is 1; a shrinking
// kernel is widened by the shrink factor. Taps beyond an edge count for the
// edge pixel, and each target's weights sum to exactly 256.
[[nodiscard]] AxisTaps<std::int32_t> KernelTaps(int from, int to, int filter);
