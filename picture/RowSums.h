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
