#pragma once
// The resampling kernels (box, triangle, Hermite, bell, B-spline, Lanczos-3,
// Mitchell) and the integer weight tables built from them.

#include "AxisTaps.h"
#include "ResampleFilter.h"

#include <cstdint>

// The kernel's support radius; 0 for a filter that is not a kernel.
[[nodiscard]] double KernelRadius(TResampleFilter filter);
// The kernel's value at distance x (in source pixels); 0 beyond its radius.
[[nodiscard]] double KernelValue(TResampleFilter filter, double x);

// Weights in units of 1/256 for resizing one axis from `from` to `to` pixels
// (both positive). Target i samples the source at i / scale, scale being
// (to - 1) / (from - 1), or to / from when either size is 1; a shrinking
// kernel is widened by the shrink factor. Taps beyond an edge count for the
// edge pixel, and each target's weights sum to exactly 256.
[[nodiscard]] AxisTaps<std::int32_t> KernelTaps(int from, int to, TResampleFilter filter);
