/*
 * Resizes pixel rows in two passes. The first pass resamples each source row to the target width,
 * writing into an intermediate image. The second pass builds each target row as a weighted sum of
 * intermediate rows. Both passes split their output rows into bands with RunInBands, and each band
 * writes only its own rows, while the tap tables are shared read-only. Weights come from
 * KernelTaps in units of 1/256. Rows of 4-byte pixels take an SSE2 path when every weight fits in
 * 16 bits; otherwise they take the plain loop.
 */
#include "Resample.h"

#include "ParallelBands.h"
#include "ResampleKernels.h"
#include "RowSums.h"
#include "picture/model/Error.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
// Each channel sum starts at 128, so the shift by 8 rounds to nearest: weights 128 and 128 over
// bytes 10 and 11 give 128 + 1280 + 1408 = 2816, and 2816 >> 8 is 11. The clamp catches the
// negative lobes of Lanczos3 and Mitchell, which can push a sum outside 0..255.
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

#if defined(__SSE2__)
// The weights of each target pixel in pairs, two 16-bit weights to a 32-bit
// lane as pmaddwd takes them (an odd count ends with a zero weight); empty
// when a weight does not fit 16 bits.
struct PairedTaps {
    std::vector<std::int32_t> pairs;
    std::vector<int> offset; // start of each target's pairs; one more entry marks the end
};

[[nodiscard]] PairedTaps PairUp(const AxisTaps<std::int32_t>& taps)
{
    PairedTaps paired;
    // An empty offset tells ResampleRows to fall back to the plain loop.
    if (!WeightsFit16Bits(taps.weight.data(), taps.weight.size()))
        return paired;
    paired.offset.push_back(0);
    for (int x = 0; x < taps.Size(); ++x) {
        const std::int32_t* w = taps.Weights(x);
        const int n = taps.Count(x);
        for (int k = 0; k < n; k += 2)
            paired.pairs.push_back(PackedWeightPair(w[k], k + 1 < n ? w[k + 1] : 0));
        paired.offset.push_back(static_cast<int>(paired.pairs.size()));
    }
    return paired;
}

// One row of 4-byte pixels: the four bytes of a pixel sit in one register,
// and each pair of taps is one multiply-add. The sums are the same integers
// as the plain loop's; the saturating packs clamp to 0..255.
void ResampleAlongRow4Paired(const std::uint8_t* in, const AxisTaps<std::int32_t>& taps, const PairedTaps& paired,
                             std::uint8_t* out)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i rounding = _mm_set1_epi32(128);
    const int width = taps.Size();
    for (int x = 0; x < width; ++x) {
        const std::uint8_t* p = in + static_cast<std::ptrdiff_t>(taps.first[static_cast<size_t>(x)]) * 4;
        const int n = taps.Count(x);
        // w points at this target's first pair and moves on by one pair for every two taps.
        const std::int32_t* w = paired.pairs.data() + paired.offset[static_cast<size_t>(x)];
        __m128i acc = rounding;
        int k = 0;
        for (; k + 1 < n; k += 2, ++w) {
            // b0 g0 r0 a0 b1 g1 r1 a1 in 16 bits, then b0 b1 g0 g1 r0 r1 a0 a1.
            const __m128i two = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + k * 4)), zero);
            const __m128i interleaved = _mm_unpacklo_epi16(two, _mm_srli_si128(two, 8));
            // madd multiplies each channel's two 16-bit values by the pair of weights and adds
            // them, giving one 32-bit sum per channel.
            acc = _mm_add_epi32(acc, _mm_madd_epi16(interleaved, _mm_set1_epi32(*w)));
        }
        if (k < n) {
            std::int32_t last = 0;
            std::memcpy(&last, p + k * 4, 4);
            // A lone last pixel is widened to 32-bit lanes whose upper 16 bits are zero, so only
            // one weight of the pair counts.
            const __m128i one = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(last), zero), zero);
            acc = _mm_add_epi32(acc, _mm_madd_epi16(one, _mm_set1_epi32(*w)));
        }
        // The arithmetic shift keeps negative sums negative; the signed pack and then the unsigned
        // pack clamp them to 0..255, as the plain loop's std::clamp does.
        const __m128i words = _mm_packs_epi32(_mm_srai_epi32(acc, 8), zero);
        const std::int32_t bytes = _mm_cvtsi128_si32(_mm_packus_epi16(words, zero));
        std::memcpy(out + static_cast<std::ptrdiff_t>(x) * 4, &bytes, 4);
    }
}
#endif

template <int Bpp>
void ResampleRows(ConstByteGrid source, ByteGrid intermediate, const AxisTaps<std::int32_t>& taps)
{
    // The cost per row is target width times the most taps any pixel uses; max(1, ...) keeps the
    // estimate above zero when the table is empty.
    const long long perRow = static_cast<long long>(intermediate.width) * std::max(1, taps.MaxCount());
#if defined(__SSE2__)
    // Only 4-byte pixels have a paired path; 3-byte rows always use the plain loop.
    if constexpr (Bpp == 4) {
        const PairedTaps paired = PairUp(taps);
        if (!paired.offset.empty()) {
            RunInBands(source.height, perRow, [&](int begin, int end) {
                for (int y = begin; y < end; ++y)
                    ResampleAlongRow4Paired(source.Row(y), taps, paired, intermediate.Row(y));
            });
            return;
        }
    }
#endif
    RunInBands(source.height, perRow, [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
            ResampleAlongRow<Bpp>(source.Row(y), taps, intermediate.Row(y));
    });
}

void ResampleColumns(ConstByteGrid intermediate, ByteGrid target, const AxisTaps<std::int32_t>& taps)
{
    const size_t rowBytes = static_cast<size_t>(target.width) * static_cast<size_t>(target.bytesPerPixel);
    const long long perRow = static_cast<long long>(target.width) * std::max(1, taps.MaxCount());
    RunInBands(target.height, perRow, [&](int begin, int end) {
        // The scratch buffer and the row pointers belong to each band, so threads share no
        // writable buffers; rows is sized for the largest tap count, so any row's count fits.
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

void KernelResampleInto(ConstByteGrid source, ByteGrid target, TResampleFilter filter, QImage& intermediate)
{
    // When either size is empty, the function returns without touching target or intermediate.
    if (source.width <= 0 || source.height <= 0 || target.width <= 0 || target.height <= 0)
        return;
    const int bpp = source.bytesPerPixel;
    if ((bpp != 3 && bpp != 4) || target.bytesPerPixel != bpp)
        throw EPictureError(QStringLiteral("Bitmap must have 24 or 32 bpp!"));
    if (!IsKernelFilter(filter))
        throw EPictureError(QStringLiteral("Unknown resampling filter %1").arg(static_cast<int>(filter)));
    // Each axis's tap table is built once and shared by every row of its pass.
    const AxisTaps<std::int32_t> tapsX = KernelTaps(source.width, target.width, filter);
    const AxisTaps<std::int32_t> tapsY = KernelTaps(source.height, target.height, filter);
    // Every byte of it is written by the first pass before the second reads it.
    const QImage::Format format = bpp == 4 ? QImage::Format_RGB32 : QImage::Format_BGR888;
    // The intermediate is target.width wide and source.height high; it is made anew only when its
    // size or format differs from that.
    if (intermediate.width() != target.width || intermediate.height() != source.height ||
        intermediate.format() != format)
        intermediate = AllocateImage(target.width, source.height, format);
    const ByteGrid middle = GridOf(intermediate);
    if (bpp == 4)
        ResampleRows<4>(source, middle, tapsX);
    else
        ResampleRows<3>(source, middle, tapsX);
    // The column pass starts only after the row pass has returned, so it reads a finished
    // intermediate.
    ResampleColumns(middle, target, tapsY);
}

QImage KernelResampled(const QImage& source, int width, int height, TResampleFilter filter)
{
    // A source in a layout GridOf does not describe gives a grid with 0 bytes per pixel, which
    // KernelResampleInto rejects when both sizes are positive.
    QImage target = AllocateImage(width, height, source.format());
    // Each call gets a new intermediate, so nothing is reused between calls here.
    QImage intermediate;
    KernelResampleInto(GridOf(source), GridOf(target), filter, intermediate);
    return target;
}
