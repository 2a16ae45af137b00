/*
 * Computes, for n byte columns, the weighted sum down a set of rows, either as 32-bit totals or
 * rounded back to bytes from units of 1/256. Each public entry checks whether there are at most
 * 128 rows and every weight fits 16 bits; if so, an SSE2 path packs two rows' weights into each
 * pmaddwd lane. Otherwise a scalar loop runs, which GCC on x86-64 builds twice, for AVX2 and a
 * default target. The SSE2 loops finish the last n mod 16 columns with the scalar formula, so both
 * paths give the same integers.
 */
#include "RowSums.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define QPX_ROW_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define QPX_ROW_CLONES
#endif

namespace {
// The first row assigns rather than adds, so sum needs no clearing, but rowCount must be at least
// 1; totals past 2^32 wrap, as unsigned arithmetic does.
QPX_ROW_CLONES
void RowSumAnyWeights(std::uint32_t* __restrict sum, const std::uint8_t* const* rows, const std::uint32_t* weights,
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

#if defined(__SSE2__)
// Adds the 16 bytes at offset i of every row, times their weights, to the four
// 32-bit sums in acc. Each pair of rows is interleaved into 16-bit lanes and
// multiplied and added in one pmaddwd against its pair of weights.
inline void AddPairs(__m128i (&acc)[4], const std::uint8_t* const* rows, const __m128i* pairs, int rowCount,
                     std::size_t i)
{
    const __m128i zero = _mm_setzero_si128();
    // An odd row count leaves the last pair with a zero second row, and its packed weight is zero
    // too, so it adds nothing.
    const int pairCount = (rowCount + 1) / 2;
    for (int p = 0; p < pairCount; ++p) {
        const int k = 2 * p;
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + i));
        const __m128i b = k + 1 < rowCount ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k + 1] + i))
                                           : zero;
        const __m128i aLow = _mm_unpacklo_epi8(a, zero);
        const __m128i aHigh = _mm_unpackhi_epi8(a, zero);
        const __m128i bLow = _mm_unpacklo_epi8(b, zero);
        const __m128i bHigh = _mm_unpackhi_epi8(b, zero);
        // Each 32-bit lane gets a_j * wa + b_j * wb. acc[0] covers bytes 0..3, acc[1] 4..7, acc[2]
        // 8..11 and acc[3] 12..15, so storing them in order keeps every column in place.
        acc[0] = _mm_add_epi32(acc[0], _mm_madd_epi16(_mm_unpacklo_epi16(aLow, bLow), pairs[p]));
        acc[1] = _mm_add_epi32(acc[1], _mm_madd_epi16(_mm_unpackhi_epi16(aLow, bLow), pairs[p]));
        acc[2] = _mm_add_epi32(acc[2], _mm_madd_epi16(_mm_unpacklo_epi16(aHigh, bHigh), pairs[p]));
        acc[3] = _mm_add_epi32(acc[3], _mm_madd_epi16(_mm_unpackhi_epi16(aHigh, bHigh), pairs[p]));
    }
}

// 16 bytes at a time with every row in registers, each pair of rows in one
// multiply-add of 16-bit lanes (weights below 2^15). A sum stays below
// 2^15 * 255 * rowCount, well inside the signed 32-bit lanes.
void RowSum16BitWeights(std::uint32_t* sum, const std::uint8_t* const* rows, const std::uint32_t* weights,
                        int rowCount, std::size_t n)
{
    // 64 pairs hold 128 rows, the limit WeightedRowSum checks before choosing this path.
    constexpr int kMaxPairs = 64;
    __m128i pairs[kMaxPairs];
    const int pairCount = (rowCount + 1) / 2;
    for (int p = 0; p < pairCount; ++p) {
        const std::uint32_t second = 2 * p + 1 < rowCount ? weights[2 * p + 1] : 0u;
        // The first weight goes in the low half: weights 3 and 5 pack as 0x00050003. Both are
        // below 2^15, so pmaddwd, which reads them as signed, sees them positive.
        pairs[p] = _mm_set1_epi32(static_cast<std::int32_t>((second << 16) | weights[2 * p]));
    }
    const __m128i zero = _mm_setzero_si128();
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        __m128i acc[4] = {zero, zero, zero, zero};
        AddPairs(acc, rows, pairs, rowCount, i);
        for (int q = 0; q < 4; ++q)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(sum + i + 4 * static_cast<std::size_t>(q)), acc[q]);
    }
    // Columns left over after the last full block of 16, summed one at a time.
    for (; i < n; ++i) {
        std::uint32_t s = 0;
        for (int k = 0; k < rowCount; ++k)
            s += weights[k] * rows[k][i];
        sum[i] = s;
    }
}
#endif
} // namespace

void WeightedRowSum(std::uint32_t* sum, const std::uint8_t* const* rows, const std::uint32_t* weights, int rowCount,
                    std::size_t n)
{
#if defined(__SSE2__)
    // pairs holds at most 64 pairs, and a weight of 32768 or more would read as negative in a
    // signed 16-bit lane; either case falls back to the scalar loop.
    bool small = rowCount <= 128;
    for (int k = 0; small && k < rowCount; ++k)
        small = weights[k] < 32768u;
    if (small) {
        RowSum16BitWeights(sum, rows, weights, rowCount, n);
        return;
    }
#endif
    RowSumAnyWeights(sum, rows, weights, rowCount, n);
}

namespace {
QPX_ROW_CLONES
void RowSumToBytesAnyWeights(std::uint8_t* __restrict out, std::int32_t* __restrict scratch,
                             const std::uint8_t* const* rows, const std::int32_t* weights, int rowCount,
                             std::size_t n)
{
    // Starting at 128, half of 256, makes the shift below round to nearest: 639 + 128 = 767 gives
    // 2, while 640 + 128 = 768 gives 3.
    for (std::size_t i = 0; i < n; ++i)
        scratch[i] = 128;
    for (int k = 0; k < rowCount; ++k) {
        const std::uint8_t* __restrict row = rows[k];
        const std::int32_t w = weights[k];
        for (std::size_t i = 0; i < n; ++i)
            scratch[i] += w * static_cast<std::int32_t>(row[i]);
    }
    for (std::size_t i = 0; i < n; ++i) {
        // Negative lobes can push a total below zero, which clamps to 0; totals of 256 * 256 or
        // more clamp to 255.
        const std::int32_t v = scratch[i] >> 8;
        out[i] = static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
}

#if defined(__SSE2__)
// 16 bytes at a time, every row of the column in registers: each pair of
// rows is interleaved into 16-bit lanes and multiplied and added in one step.
// The sums are the same integers as the plain loop's.
void RowSumToBytes16BitWeights(std::uint8_t* out, const std::uint8_t* const* rows, const std::int32_t* weights,
                               int rowCount, std::size_t n)
{
    constexpr int kMaxPairs = 64;
    __m128i pairs[kMaxPairs];
    const int pairCount = (rowCount + 1) / 2;
    for (int p = 0; p < pairCount; ++p)
        pairs[p] = _mm_set1_epi32(PackedWeightPair(weights[2 * p], 2 * p + 1 < rowCount ? weights[2 * p + 1] : 0));
    const __m128i rounding = _mm_set1_epi32(128);
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        // Every accumulator starts at 128, giving the same rounding as the scalar path.
        __m128i acc[4] = {rounding, rounding, rounding, rounding};
        AddPairs(acc, rows, pairs, rowCount, i);
        // Shift out the 1/256 units; the saturating packs clamp to 0..255.
        const __m128i low = _mm_packs_epi32(_mm_srai_epi32(acc[0], 8), _mm_srai_epi32(acc[1], 8));
        const __m128i high = _mm_packs_epi32(_mm_srai_epi32(acc[2], 8), _mm_srai_epi32(acc[3], 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(low, high));
    }
    for (; i < n; ++i) {
        std::int32_t s = 128;
        for (int k = 0; k < rowCount; ++k)
            s += weights[k] * static_cast<std::int32_t>(rows[k][i]);
        const std::int32_t v = s >> 8;
        out[i] = static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
}
#endif
} // namespace

void WeightedRowSumToBytes(std::uint8_t* out, std::int32_t* scratch, const std::uint8_t* const* rows,
                           const std::int32_t* weights, int rowCount, std::size_t n)
{
#if defined(__SSE2__)
    // scratch is used only by the scalar path, yet the caller must still give it room for n
    // values.
    if (rowCount <= 128 && WeightsFit16Bits(weights, static_cast<std::size_t>(rowCount))) {
        RowSumToBytes16BitWeights(out, rows, weights, rowCount, n);
        return;
    }
#endif
    RowSumToBytesAnyWeights(out, scratch, rows, weights, rowCount, n);
}
