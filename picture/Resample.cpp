/*
 * Resizes 24- or 32-bit pixel grids with a separable kernel filter in two passes.
 * KernelResampleInto builds integer weight tables for both axes. It resamples every source row
 * horizontally into a caller-owned buffer that is target-width wide and source-height tall, then
 * resamples that buffer's columns vertically into the target. Both passes hand row ranges to
 * RunInBands and round sums kept in units of 1/256 back to bytes.
 */
#include "Resample.h"

#include "Error.h"
#include "ParallelBands.h"
#include "ResampleKernels.h"
#include "RowSums.h"

#include <algorithm>

namespace {
// Each output pixel x sums, per channel, taps.Count(x) consecutive source pixels starting at
// taps.first[x]. Each sum starts at 128 so that the shift by 8 rounds to nearest: a single weight
// of 256 on the value 200 gives (128 + 51200) >> 8 = 200. Clamping keeps the results of negative
// weights inside 0..255.
template <int Bpp>
void ResampleAlongRow(const std::uint8_t* in, const AxisTaps<std::int32_t>& taps, std::uint8_t* out)
{
    const int width = taps.Size();
    for (int x = 0; x < width; ++x) {
        const std::int32_t* w = taps.Weights(x);
        const std::uint8_t* p = in + static_cast<std::ptrdiff_t>(taps.first[static_cast<size_t>(x)]) * Bpp;
        const int n = taps.Count(x);
        std::int32_t s[Bpp];
        for (int c = 0; c < Bpp; ++c)
            s[c] = 128;
        for (int k = 0; k < n; ++k)
            for (int c = 0; c < Bpp; ++c)
                s[c] += w[k] * static_cast<std::int32_t>(p[k * Bpp + c]);
        std::uint8_t* o = out + static_cast<std::ptrdiff_t>(x) * Bpp;
        for (int c = 0; c < Bpp; ++c)
            o[c] = static_cast<std::uint8_t>(std::clamp(s[c] >> 8, 0, 255));
    }
}

template <int Bpp>
void ResampleRows(ConstByteGrid source, ByteGrid intermediate, const AxisTaps<std::int32_t>& taps)
{
    // The work estimate for a row is the target width times the widest tap count; the max with 1
    // keeps it positive.
    const long long perRow = static_cast<long long>(intermediate.width) * std::max(1, taps.MaxCount());
    RunInBands(source.height, perRow, [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
            ResampleAlongRow<Bpp>(source.Row(y), taps, intermediate.Row(y));
    });
}

// The vertical weights are the same for every byte of an output row, so each output row is one
// weighted sum over whole intermediate rows, covering all channels at once.
void ResampleColumns(ConstByteGrid intermediate, ByteGrid target, const AxisTaps<std::int32_t>& taps)
{
    const size_t rowBytes = static_cast<size_t>(target.width) * static_cast<size_t>(target.bytesPerPixel);
    const long long perRow = static_cast<long long>(target.width) * std::max(1, taps.MaxCount());
    RunInBands(target.height, perRow, [&](int begin, int end) {
        // Scratch and row pointers are made inside the lambda, so separate ranges never share
        // them.
        std::vector<std::int32_t> scratch(rowBytes);
        std::vector<const std::uint8_t*> rows(static_cast<size_t>(taps.MaxCount()));
        for (int y = begin; y < end; ++y) {
            const int count = taps.Count(y);
            const int first = taps.first[static_cast<size_t>(y)];
            for (int k = 0; k < count; ++k)
                rows[static_cast<size_t>(k)] = intermediate.Row(first + k);
            WeightedRowSumToBytes(target.Row(y), scratch.data(), rows.data(), taps.Weights(y), count, rowBytes);
        }
    });
}
} // namespace

void KernelResampleInto(ConstByteGrid source, ByteGrid target, int filter, std::vector<std::uint8_t>& intermediate)
{
    if (source.width <= 0 || source.height <= 0 || target.width <= 0 || target.height <= 0)
        return;
    const int bpp = source.bytesPerPixel;
    if ((bpp != 3 && bpp != 4) || target.bytesPerPixel != bpp)
        throw EPictureError(QStringLiteral("Bitmap must have 24 or 32 bpp!"));
    if (filter < 0 || filter >= kFilterCount)
        throw EPictureError(QStringLiteral("Unknown resampling filter %1").arg(filter));
    const AxisTaps<std::int32_t> tapsX = KernelTaps(source.width, target.width, filter);
    const AxisTaps<std::int32_t> tapsY = KernelTaps(source.height, target.height, filter);
    const std::ptrdiff_t stride = static_cast<std::ptrdiff_t>(target.width) * bpp;
    // Example: 4000x3000 shrunk to 1000x750 at 4 bytes per pixel needs 1000 * 4 * 3000 =
    // 12,000,000 bytes here.
    intermediate.resize(static_cast<size_t>(stride) * static_cast<size_t>(source.height));
    const ByteGrid middle{intermediate.data(), stride, target.width, source.height, bpp};
    // Only the horizontal pass is instantiated per pixel size, which gives its channel loop a
    // fixed bound.
    if (bpp == 4)
        ResampleRows<4>(source, middle, tapsX);
    else
        ResampleRows<3>(source, middle, tapsX);
    ResampleColumns(middle, target, tapsY);
}

QImage KernelResampled(const QImage& source, int width, int height, int filter)
{
    QImage target = AllocateImage(width, height, source.format());
    std::vector<std::uint8_t> intermediate;
    KernelResampleInto(GridOf(source), GridOf(target), filter, intermediate);
    return target;
}
