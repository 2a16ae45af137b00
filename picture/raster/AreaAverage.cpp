#include "AreaAverage.h"

#include "AxisTaps.h"
#include "ParallelBands.h"
#include "RowSums.h"
#include "picture/model/Error.h"

#include <cstring>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QPX_AREA_SSE41 1
#endif

namespace {
// Rounded division by a fixed divisor d <= 2^24 of sums below 256 * d: one
// multiplication and a shift. With m = ceil(2^56 / d) the error of n * m / 2^56
// stays below n * d / 2^56 / d < 1 / d, too little to cross a whole number.
class ExactDivider32 {
public:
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
    explicit ExactDivider64(std::uint64_t d) : offset_(static_cast<double>(d / 2) + 0.5), inverse_(1.0 / static_cast<double>(d)) {}
    [[nodiscard]] std::uint8_t operator()(std::uint64_t sum) const
    {
        return static_cast<std::uint8_t>((static_cast<double>(sum) + offset_) * inverse_);
    }

private:
    double offset_;
    double inverse_;
};

constexpr std::uint64_t kMaxDivisor32 = std::uint64_t{1} << 24;

template <int InBpp, int OutBpp, typename Sum, typename Divider>
void AverageAlongRow(const std::uint32_t* columnSums, const AxisTaps<std::uint32_t>& taps, std::uint8_t* out,
                     const Divider& divide)
{
    constexpr int channels = (InBpp == 4 && OutBpp == 4) ? 4 : 3;
    const int width = taps.Size();
    for (int x = 0; x < width; ++x) {
        const std::uint32_t* w = taps.Weights(x);
        const std::uint32_t* p = columnSums + static_cast<std::ptrdiff_t>(taps.first[static_cast<size_t>(x)]) * InBpp;
        const int n = taps.Count(x);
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

#if defined(QPX_AREA_SSE41)
[[nodiscard]] bool HasSse41()
{
    static const bool has = __builtin_cpu_supports("sse4.1");
    return has;
}

// The same sums for 4-byte sources, the four column sums of a pixel in one
// register: one multiply and one add per tap. The 32-bit products and sums
// cannot wrap, since every sum stays below 256 times the divisor (<= 2^24).
template <int OutBpp>
__attribute__((target("sse4.1"))) void AverageAlongRow4(const std::uint32_t* columnSums,
                                                       const AxisTaps<std::uint32_t>& taps, std::uint8_t* out,
                                                       const ExactDivider32& divide)
{
    constexpr int channels = OutBpp == 4 ? 4 : 3;
    const int width = taps.Size();
    for (int x = 0; x < width; ++x) {
        const std::uint32_t* w = taps.Weights(x);
        const std::uint32_t* p = columnSums + static_cast<std::ptrdiff_t>(taps.first[static_cast<size_t>(x)]) * 4;
        const int n = taps.Count(x);
        __m128i acc = _mm_setzero_si128();
        for (int k = 0; k < n; ++k)
            acc = _mm_add_epi32(acc, _mm_mullo_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k * 4)),
                                                     _mm_set1_epi32(static_cast<std::int32_t>(w[k]))));
        alignas(16) std::uint32_t s[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(s), acc);
        std::uint8_t* o = out + static_cast<std::ptrdiff_t>(x) * OutBpp;
        for (int c = 0; c < channels; ++c)
            o[c] = divide(s[c]);
    }
}

[[nodiscard]] bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// The taps of every target pixel padded to the same count M, in pairs of
// target pixels: for pair i and tap k, eight lanes hold the first pixel's
// weight four times, then the second's. A padded tap weighs 0; where a pixel
// has fewer taps its run starts early enough to stay inside the row.
struct PairedAreaTaps {
    int count = 0;
    std::vector<int> start;
    std::vector<std::uint32_t> lanes;
};

constexpr int kMaxPaddedTaps = 6;
// Below this divisor every sum (at most 255 times it) fits a signed 32-bit lane.
constexpr std::uint64_t kMaxDivisorForDoubles = std::uint64_t{1} << 23;

[[nodiscard]] PairedAreaTaps PadIntoPairs(const AxisTaps<std::uint32_t>& taps, int sourceSize)
{
    PairedAreaTaps paired;
    paired.count = taps.MaxCount();
    const int m = paired.count;
    const int width = taps.Size();
    const int pairs = width / 2;
    paired.start.resize(static_cast<size_t>(pairs) * 2);
    paired.lanes.assign(static_cast<size_t>(pairs) * static_cast<size_t>(m) * 8, 0u);
    for (int x = 0; x < pairs * 2; ++x) {
        const int first = taps.first[static_cast<size_t>(x)];
        const int start = std::max(0, std::min(first, sourceSize - m));
        paired.start[static_cast<size_t>(x)] = start;
        const std::uint32_t* w = taps.Weights(x);
        for (int k = 0; k < taps.Count(x); ++k) {
            const size_t lane = (static_cast<size_t>(x / 2) * static_cast<size_t>(m) +
                                 static_cast<size_t>(first - start + k)) * 8 + static_cast<size_t>(x % 2) * 4;
            for (int c = 0; c < 4; ++c)
                paired.lanes[lane + static_cast<size_t>(c)] = w[k];
        }
    }
    return paired;
}

// Two target pixels at a time from 4-byte column sums, with the padded taps:
// the loop has a fixed length and no per-pixel bookkeeping. The sums are the
// same integers as the plain loop's (padded taps add 0 * sum). The rounded
// division is floor((sum + floor(d / 2) + 0.5) / d) in doubles, which equals
// the integer floor((sum + floor(d / 2)) / d): the sums stay below 255 * d <
// 2^31, and the +0.5 keeps the quotient at least 0.5 / d from a whole number,
// far more than the rounding error of the product.
template <int OutBpp, int M>
__attribute__((target("avx2"))) void AverageAlongRowPairs(const std::uint32_t* columnSums,
                                                         const PairedAreaTaps& paired, std::uint8_t* out,
                                                         std::uint32_t divisor)
{
    const __m256d offset = _mm256_set1_pd(static_cast<double>(divisor / 2) + 0.5);
    const __m256d inverse = _mm256_set1_pd(1.0 / static_cast<double>(divisor));
    // Bytes 0-2 and 4-6 of the packed pair: blue, green, red of each pixel.
    const __m128i dropFourth = _mm_setr_epi8(0, 1, 2, 4, 5, 6, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const int pairs = static_cast<int>(paired.start.size() / 2);
    const std::uint32_t* lanes = paired.lanes.data();
    for (int i = 0; i < pairs; ++i, lanes += M * 8) {
        const std::uint32_t* a = columnSums + static_cast<std::ptrdiff_t>(paired.start[static_cast<size_t>(2 * i)]) * 4;
        const std::uint32_t* b =
            columnSums + static_cast<std::ptrdiff_t>(paired.start[static_cast<size_t>(2 * i + 1)]) * 4;
        __m256i acc = _mm256_setzero_si256();
        for (int k = 0; k < M; ++k) {
            const __m256i sums =
                _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 4 * k))),
                                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 4 * k)), 1);
            acc = _mm256_add_epi32(
                acc, _mm256_mullo_epi32(sums, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes + 8 * k))));
        }
        const __m256d first = _mm256_mul_pd(_mm256_add_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(acc)), offset), inverse);
        const __m256d second =
            _mm256_mul_pd(_mm256_add_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(acc, 1)), offset), inverse);
        const __m128i words = _mm_packs_epi32(_mm256_cvttpd_epi32(first), _mm256_cvttpd_epi32(second));
        const __m128i bytes = _mm_packus_epi16(words, words);
        std::uint8_t* o = out + static_cast<std::ptrdiff_t>(2 * i) * OutBpp;
        if constexpr (OutBpp == 4) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(o), bytes);
        } else {
            alignas(16) std::uint8_t packed[16];
            _mm_store_si128(reinterpret_cast<__m128i*>(packed), _mm_shuffle_epi8(bytes, dropFourth));
            std::memcpy(o, packed, 6);
        }
    }
}

template <int OutBpp>
using PairsFunction = void (*)(const std::uint32_t*, const PairedAreaTaps&, std::uint8_t*, std::uint32_t);

template <int OutBpp>
[[nodiscard]] PairsFunction<OutBpp> PairsFor(int m)
{
    switch (m) {
    case 1: return &AverageAlongRowPairs<OutBpp, 1>;
    case 2: return &AverageAlongRowPairs<OutBpp, 2>;
    case 3: return &AverageAlongRowPairs<OutBpp, 3>;
    case 4: return &AverageAlongRowPairs<OutBpp, 4>;
    case 5: return &AverageAlongRowPairs<OutBpp, 5>;
    case 6: return &AverageAlongRowPairs<OutBpp, 6>;
    default: return nullptr;
    }
}
#endif

template <int InBpp, int OutBpp>
void AverageRows(ConstByteGrid source, ByteGrid target)
{
    std::uint32_t totalX = 0;
    std::uint32_t totalY = 0;
    const AxisTaps<std::uint32_t> tapsX = AreaTaps(source.width, target.width, totalX);
    const AxisTaps<std::uint32_t> tapsY = AreaTaps(source.height, target.height, totalY);
    const std::uint64_t divisor = static_cast<std::uint64_t>(totalX) * totalY;
    const size_t rowBytes = static_cast<size_t>(source.width) * InBpp;
    const long long rowsPerTarget = std::max(1, source.height / std::max(1, target.height));

#if defined(QPX_AREA_SSE41)
    // Two target pixels at a time when the taps are few and the CPU has AVX2;
    // an odd last pixel goes through the one-pixel loop.
    PairedAreaTaps paired;
    PairsFunction<OutBpp> pairsFunction = nullptr;
    if (InBpp == 4 && divisor < kMaxDivisorForDoubles && tapsX.MaxCount() <= kMaxPaddedTaps &&
        tapsX.MaxCount() <= source.width && HasAvx2()) {
        paired = PadIntoPairs(tapsX, source.width);
        pairsFunction = PairsFor<OutBpp>(paired.count);
    }
    AxisTaps<std::uint32_t> lastTap;
    if (pairsFunction && target.width % 2 == 1) {
        const int last = target.width - 1;
        lastTap.first.push_back(tapsX.first[static_cast<size_t>(last)]);
        lastTap.offset = {0, tapsX.Count(last)};
        lastTap.weight.assign(tapsX.Weights(last), tapsX.Weights(last) + tapsX.Count(last));
    }
#endif

    RunInBands(target.height, source.width * rowsPerTarget, [&](int begin, int end) {
        std::vector<std::uint32_t> columnSums(rowBytes);
        std::vector<const std::uint8_t*> rows(static_cast<size_t>(tapsY.MaxCount()));
        for (int y = begin; y < end; ++y) {
            const int count = tapsY.Count(y);
            const int first = tapsY.first[static_cast<size_t>(y)];
            for (int k = 0; k < count; ++k)
                rows[static_cast<size_t>(k)] = source.Row(first + k);
            WeightedRowSum(columnSums.data(), rows.data(), tapsY.Weights(y), count, rowBytes);
#if defined(QPX_AREA_SSE41)
            if (pairsFunction) {
                const ExactDivider32 divide(static_cast<std::uint32_t>(divisor));
                pairsFunction(columnSums.data(), paired, target.Row(y), static_cast<std::uint32_t>(divisor));
                if (target.width % 2 == 1)
                    AverageAlongRow<InBpp, OutBpp, std::uint32_t>(
                        columnSums.data(), lastTap, target.Row(y) + static_cast<std::ptrdiff_t>(target.width - 1) * OutBpp,
                        divide);
                continue;
            }
            if (InBpp == 4 && divisor <= kMaxDivisor32 && HasSse41()) {
                AverageAlongRow4<OutBpp>(columnSums.data(), tapsX, target.Row(y),
                                         ExactDivider32(static_cast<std::uint32_t>(divisor)));
                continue;
            }
#endif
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
    if (source.isNull()) {
        target.fill(Qt::white);
        return target;
    }
    const QImage pixels = InGridLayout(source);
    AreaAverageInto(GridOf(pixels), GridOf(target));
    return target;
}
