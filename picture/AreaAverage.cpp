/*
 * Shrinks 24- and 32-bit pixel grids by area averaging: each target pixel is the weighted mean of
 * the source pixels its area covers, with integer weights from AreaTaps on each axis. AverageRows
 * works in bands under RunInBands. For each target row it sums the covered source rows byte by
 * byte, then AverageAlongRow sums those column totals over each pixel's horizontal taps. The
 * result is divided by the product of the two weight totals, through ExactDivider32 or
 * ExactDivider64 depending on its size. AreaAverageInto picks the template for the pixel sizes,
 * and AreaAveraged wraps it for QImage.
 */
#include "AreaAverage.h"

#include "AxisTaps.h"
#include "Error.h"
#include "ParallelBands.h"
#include "RowSums.h"

#include <vector>

namespace {
// Rounded division by a fixed divisor d <= 2^24 of sums below 256 * d: one
// multiplication and a shift. With m = ceil(2^56 / d) the error of n * m / 2^56
// stays below n * d / 2^56 / d < 1 / d, too little to cross a whole number.
class ExactDivider32 {
public:
    // Worked case: d = 3 gives half_ = 1, and a sum of 5 becomes (6 × ceil(2^56/3)) >> 56 = 2,
    // which is 5/3 = 1.67 rounded; a sum of 4 becomes 1.
    explicit ExactDivider32(std::uint32_t d)
        : half_(d / 2), magic_(((std::uint64_t{1} << 56) + d - 1) / d) {}
    [[nodiscard]] std::uint8_t operator()(std::uint32_t sum) const
    {
        return static_cast<std::uint8_t>((static_cast<std::uint64_t>(sum + half_) * magic_) >> 56);
    }

private:
    std::uint32_t half_;
    std::uint64_t magic_;
};

// Rounded division for divisors above 2^24: double arithmetic holds the sums
// exactly and its rounding error stays far below the 0.5 / d margin.
class ExactDivider64 {
public:
    // The result equals floor((sum + d/2) / d); the extra 0.5 never reaches the next multiple of d
    // but keeps a quotient that lands exactly on a whole number from truncating below it. With d =
    // 4 and a sum of 2, (2 + 2.5) / 4 = 1.125 gives 1.
    explicit ExactDivider64(std::uint64_t d) : offset_(static_cast<double>(d / 2) + 0.5), inverse_(1.0 / static_cast<double>(d)) {}
    [[nodiscard]] std::uint8_t operator()(std::uint64_t sum) const
    {
        return static_cast<std::uint8_t>((static_cast<double>(sum) + offset_) * inverse_);
    }

private:
    double offset_;
    double inverse_;
};

// Divisors up to this use the 32-bit divider, whose proof needs d <= 2^24.
constexpr std::uint64_t kMaxDivisor32 = std::uint64_t{1} << 24;

template <int InBpp, int OutBpp, typename Sum, typename Divider>
void AverageAlongRow(const std::uint32_t* columnSums, const AxisTaps<std::uint32_t>& taps, std::uint8_t* out,
                     const Divider& divide)
{
    // All four bytes are averaged only for 4-to-4 conversions; otherwise three are, and a 4-byte
    // target gets opaque alpha.
    constexpr int channels = (InBpp == 4 && OutBpp == 4) ? 4 : 3;
    const int width = taps.Size();
    for (int x = 0; x < width; ++x) {
        const std::uint32_t* w = taps.Weights(x);
        const std::uint32_t* p = columnSums + static_cast<std::ptrdiff_t>(taps.first[static_cast<size_t>(x)]) * InBpp;
        const int n = taps.Count(x);
        // Each channel's sum is at most 255 times the divisor, which fits in 32 bits whenever the
        // 32-bit divider is chosen.
        Sum s[channels] = {};
        for (int k = 0; k < n; ++k)
            for (int c = 0; c < channels; ++c)
                s[c] += static_cast<Sum>(w[k]) * p[k * InBpp + c];
        std::uint8_t* o = out + static_cast<std::ptrdiff_t>(x) * OutBpp;
        for (int c = 0; c < channels; ++c)
            o[c] = divide(s[c]);
        if constexpr (OutBpp == 4 && channels == 3)
            o[3] = 255;
    }
}

template <int InBpp, int OutBpp>
void AverageRows(ConstByteGrid source, ByteGrid target)
{
    std::uint32_t totalX = 0;
    std::uint32_t totalY = 0;
    const AxisTaps<std::uint32_t> tapsX = AreaTaps(source.width, target.width, totalX);
    const AxisTaps<std::uint32_t> tapsY = AreaTaps(source.height, target.height, totalY);
    const std::uint64_t divisor = static_cast<std::uint64_t>(totalX) * totalY;
    const size_t rowBytes = static_cast<size_t>(source.width) * InBpp;
    // Estimated source rows per target row, at least 1, used with the source width as the per-row
    // cost that sizes the thread bands.
    const long long rowsPerTarget = std::max(1, source.height / std::max(1, target.height));

    RunInBands(target.height, source.width * rowsPerTarget, [&](int begin, int end) {
        // Each band has its own buffers, so bands running in parallel share nothing writable
        // except their own target rows.
        std::vector<std::uint32_t> columnSums(rowBytes);
        std::vector<const std::uint8_t*> rows(static_cast<size_t>(tapsY.MaxCount()));
        for (int y = begin; y < end; ++y) {
            const int count = tapsY.Count(y);
            const int first = tapsY.first[static_cast<size_t>(y)];
            for (int k = 0; k < count; ++k)
                rows[static_cast<size_t>(k)] = source.Row(first + k);
            WeightedRowSum(columnSums.data(), rows.data(), tapsY.Weights(y), count, rowBytes);
            if (divisor <= kMaxDivisor32)
                AverageAlongRow<InBpp, OutBpp, std::uint32_t>(columnSums.data(), tapsX, target.Row(y),
                                                              ExactDivider32(static_cast<std::uint32_t>(divisor)));
            else
                AverageAlongRow<InBpp, OutBpp, std::uint64_t>(columnSums.data(), tapsX, target.Row(y),
                                                              ExactDivider64(divisor));
        }
    });
}
} // namespace

void AreaAverageInto(ConstByteGrid source, ByteGrid target)
{
    // An empty source or target leaves the target untouched.
    if (source.width <= 0 || source.height <= 0 || target.width <= 0 || target.height <= 0)
        return;
    const int in = source.bytesPerPixel;
    const int out = target.bytesPerPixel;
    if (in == 4 && out == 4)
        AverageRows<4, 4>(source, target);
    else if (in == 4 && out == 3)
        AverageRows<4, 3>(source, target);
    else if (in == 3 && out == 4)
        AverageRows<3, 4>(source, target);
    else if (in == 3 && out == 3)
        AverageRows<3, 3>(source, target);
    else
        throw EPictureError(QStringLiteral("Area averaging needs 24- or 32-bit pixels"));
}

QImage AreaAveraged(const QImage& source, int width, int height, QImage::Format format)
{
    if (width <= 0 || height <= 0)
        return {};
    QImage target = AllocateImage(width, height, format);
    // A null source still yields an image of the requested size, filled white.
    if (source.isNull()) {
        target.fill(Qt::white);
        return target;
    }
    const QImage pixels = InGridLayout(source);
    AreaAverageInto(GridOf(pixels), GridOf(target));
    return target;
}
