#pragma once
// The inner loops of the resizers: weighted sums of whole rows of bytes.
// They are built for plain x86-64 and again for AVX2; the CPU picks at load.

#include <cstddef>
#include <cstdint>

// sum[i] = w0 * rows[0][i] + w1 * rows[1][i] + ... for i in [0, n).
void WeightedRowSum(std::uint32_t* sum, const std::uint8_t* const* rows, const std::uint32_t* weights, int rowCount,
                    std::size_t n);
// The same with signed weights, then each sum rounded from units of 1/256 and
// clamped to a byte.
void WeightedRowSumToBytes(std::uint8_t* out, std::int32_t* scratch, const std::uint8_t* const* rows,
                           const std::int32_t* weights, int rowCount, std::size_t n);

// Whether every weight fits a signed 16-bit lane, as pmaddwd takes them.
[[nodiscard]] inline bool WeightsFit16Bits(const std::int32_t* weights, std::size_t count)
{
    for (std::size_t k = 0; k < count; ++k)
        if (weights[k] < -32768 || weights[k] > 32767)
            return false;
    return true;
}

// Two 16-bit weights side by side in one 32-bit lane, as pmaddwd takes them:
// the first in the low half.
[[nodiscard]] inline std::int32_t PackedWeightPair(std::int32_t first, std::int32_t second)
{
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(second) << 16) |
                                     (static_cast<std::uint32_t>(first) & 0xFFFFu));
}
