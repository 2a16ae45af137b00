/*
 * Computes weighted sums of whole byte rows, the inner loops of the resizers. With GCC on x86-64,
 * target_clones builds each function twice, once for AVX2 and once by default. The unsigned form
 * leaves raw sums; the signed form also rounds and clamps them to bytes.
 */
#include "RowSums.h"

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define QPX_ROW_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define QPX_ROW_CLONES
#endif

// The first row is assigned rather than added, so sum needs no clearing, but rowCount must be at
// least 1.
QPX_ROW_CLONES
void WeightedRowSum(std::uint32_t* __restrict sum, const std::uint8_t* const* rows, const std::uint32_t* weights,
                    int rowCount, std::size_t n)
{
    {
        const std::uint8_t* __restrict row = rows[0];
        const std::uint32_t w = weights[0];
        for (std::size_t i = 0; i < n; ++i)
            sum[i] = w * row[i];
    }
    for (int k = 1; k < rowCount; ++k) {
        const std::uint8_t* __restrict row = rows[k];
        const std::uint32_t w = weights[k];
        for (std::size_t i = 0; i < n; ++i)
            sum[i] += w * row[i];
    }
}

// With rowCount 0, each output byte is 128 >> 8 = 0.
QPX_ROW_CLONES
void WeightedRowSumToBytes(std::uint8_t* __restrict out, std::int32_t* __restrict scratch,
                           const std::uint8_t* const* rows, const std::int32_t* weights, int rowCount, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        scratch[i] = 128;
    for (int k = 0; k < rowCount; ++k) {
        const std::uint8_t* __restrict row = rows[k];
        const std::int32_t w = weights[k];
        for (std::size_t i = 0; i < n; ++i)
            scratch[i] += w * static_cast<std::int32_t>(row[i]);
    }
    for (std::size_t i = 0; i < n; ++i) {
        const std::int32_t v = scratch[i] >> 8;
        out[i] = static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
}
