/*
 * Turns a QImage into the stored rows of a PNG. The constructor chooses colour type, bit depth,
 * bytes per pixel and sample bytes per row from the image's format. Samples packs one image row
 * into PNG sample order. Store writes a range of rows, each led by a filter-type byte: either
 * every row unfiltered, or each row filtered by FilterRowAdaptive against the row above. Store
 * reads the row just before its range, so separate ranges filter exactly as a single pass would.
 */
#include "PngRows.h"

#include "picture/raster/AlphaPixels.h"

#include <QRgb>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace {
// The values are the PNG filter-type bytes that lead each stored row.
enum class PngFilter : std::uint8_t { None = 0, Sub = 1, Up = 2, Average = 3, Paeth = 4 };

// Reads each byte as signed, so 255 counts 1 and 128 counts 128; a small sum suggests the filtered
// row compresses well.
[[nodiscard]] std::size_t SumOfMagnitudes(const std::uint8_t* bytes, std::size_t length)
{
    std::size_t sum = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned v = bytes[i];
        sum += v < 128 ? v : 256 - v;
    }
    return sum;
}

// a is the byte to the left, b the one above and c the one above-left. The distances are those of
// a + b - c to each of them, and ties favour a, then b.
[[nodiscard]] std::uint8_t PaethPredictor(int a, int b, int c)
{
    const int pa = std::abs(b - c);
    const int pb = std::abs(a - c);
    const int pc = std::abs(a + b - 2 * c);
    if (pa <= pb && pa <= pc)
        return static_cast<std::uint8_t>(a);
    return static_cast<std::uint8_t>(pb <= pc ? b : c);
}

// The first bpp bytes have no left neighbour, which counts as zero, so they are copied unchanged.
void FilterSub(const std::uint8_t* row, std::size_t length, std::size_t bpp, std::uint8_t* out)
{
    const std::size_t head = std::min(bpp, length);
    std::memcpy(out, row, head);
    for (std::size_t i = head; i < length; ++i)
        out[i] = static_cast<std::uint8_t>(row[i] - row[i - bpp]);
}

void FilterUp(const std::uint8_t* row, const std::uint8_t* prior, std::size_t length, std::uint8_t* out)
{
    for (std::size_t i = 0; i < length; ++i)
        out[i] = static_cast<std::uint8_t>(row[i] - prior[i]);
}

void FilterAverage(const std::uint8_t* row, const std::uint8_t* prior, std::size_t length, std::size_t bpp,
                   std::uint8_t* out)
{
    const std::size_t head = std::min(bpp, length);
    // With no left neighbour the average is just half the byte above. The operands are ints, so a
    // sum up to 510 is halved before truncation.
    for (std::size_t i = 0; i < head; ++i)
        out[i] = static_cast<std::uint8_t>(row[i] - (prior[i] >> 1));
    for (std::size_t i = head; i < length; ++i)
        out[i] = static_cast<std::uint8_t>(row[i] - ((row[i - bpp] + prior[i]) >> 1));
}

void FilterPaeth(const std::uint8_t* row, const std::uint8_t* prior, std::size_t length, std::size_t bpp,
                 std::uint8_t* out)
{
    const std::size_t head = std::min(bpp, length);
    for (std::size_t i = 0; i < head; ++i)
        out[i] = static_cast<std::uint8_t>(row[i] - prior[i]); // the predictor is the byte above
    for (std::size_t i = head; i < length; ++i)
        out[i] = static_cast<std::uint8_t>(row[i] - PaethPredictor(row[i - bpp], prior[i], prior[i - bpp]));
}

// Swaps the nibbles, then the bit pairs, then the single bits, so 0x01 becomes 0x80; MonoLSB rows
// need this to become PNG's most-significant-first order.
[[nodiscard]] std::uint8_t ReverseBits(std::uint8_t b)
{
    b = static_cast<std::uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = static_cast<std::uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
    return static_cast<std::uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}
} // namespace

PngRows::PngRows(QImage image) : image_(std::move(image))
{
    const auto width = static_cast<std::size_t>(image_.width());
    switch (image_.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        // Colour type 3 is palette-indexed.
        colorType_ = 3;
        bitDepth_ = 1;
        bytesPerPixel_ = 1;
        sampleBytes_ = (width + 7) / 8;
        return;
    case QImage::Format_Indexed8:
        colorType_ = 3;
        // Palettes of up to 16 colours pack two pixels a byte, so a width of 5 takes 3 bytes.
        bitDepth_ = image_.colorCount() <= 16 ? 4 : 8;
        bytesPerPixel_ = 1;
        sampleBytes_ = bitDepth_ == 4 ? (width + 1) / 2 : width;
        return;
    case QImage::Format_ARGB32:
        // An ARGB32 image whose pixels are all opaque falls through and is stored as RGB, colour
        // type 2.
        if (HasTranslucentPixels(image_)) {
            // Pixels that are not all opaque keep their alpha.
            colorType_ = 6;
            bitDepth_ = 8;
            bytesPerPixel_ = 4;
            sampleBytes_ = width * 4;
            return;
        }
        [[fallthrough]];
    default:
        colorType_ = 2;
        bitDepth_ = 8;
        sampleBytes_ = width * 3;
        return;
    }
}

void PngRows::Samples(int y, std::uint8_t* out) const
{
    const uchar* row = image_.constScanLine(y);
    const int width = image_.width();
    switch (image_.format()) {
    case QImage::Format_Mono: std::memcpy(out, row, sampleBytes_); return;
    case QImage::Format_MonoLSB:
        for (std::size_t i = 0; i < sampleBytes_; ++i)
            out[i] = ReverseBits(row[i]);
        return;
    case QImage::Format_Indexed8:
        if (bitDepth_ == 8) {
            std::memcpy(out, row, sampleBytes_);
            return;
        }
        // Indices are masked to 4 bits. An odd final pixel fills only the high nibble: a width of
        // 3 gives p0 p1, then p2 followed by 0.
        for (int x = 0; x < width; x += 2) {
            const int high = row[x] & 0x0F;
            const int low = x + 1 < width ? row[x + 1] & 0x0F : 0;
            out[x / 2] = static_cast<std::uint8_t>((high << 4) | low);
        }
        return;
    case QImage::Format_RGB888: std::memcpy(out, row, sampleBytes_); return;
    case QImage::Format_BGR888:
        for (int x = 0; x < width; ++x, row += 3, out += 3) {
            out[0] = row[2];
            out[1] = row[1];
            out[2] = row[0];
        }
        return;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32: {
        const auto* pixels = reinterpret_cast<const QRgb*>(row);
        if (colorType_ == 6) {
            for (int x = 0; x < width; ++x, out += 4) {
                out[0] = static_cast<std::uint8_t>(qRed(pixels[x]));
                out[1] = static_cast<std::uint8_t>(qGreen(pixels[x]));
                out[2] = static_cast<std::uint8_t>(qBlue(pixels[x]));
                out[3] = static_cast<std::uint8_t>(qAlpha(pixels[x]));
            }
            return;
        }
        for (int x = 0; x < width; ++x, out += 3) {
            out[0] = static_cast<std::uint8_t>(qRed(pixels[x]));
            out[1] = static_cast<std::uint8_t>(qGreen(pixels[x]));
            out[2] = static_cast<std::uint8_t>(qBlue(pixels[x]));
        }
        return;
    }
    default: {
        // Other layouts (5-6-5, 5-5-5, ...) are converted one row at a time.
        const QImage one(row, width, 1, image_.bytesPerLine(), image_.format());
        const QImage rgb = one.convertToFormat(QImage::Format_RGB888);
        std::memcpy(out, rgb.constScanLine(0), sampleBytes_);
        return;
    }
    }
}

void PngRows::Store(int begin, int end, std::uint8_t* out) const
{
    if (!Adaptive()) {
        for (int y = begin; y < end; ++y, out += StoredBytes()) {
            out[0] = static_cast<std::uint8_t>(PngFilter::None);
            Samples(y, out + 1);
        }
        return;
    }
    // PNG treats the row above the first as zeros. Any later range starts from the real row before
    // it, so its filters match a single pass over the whole picture.
    std::vector<std::uint8_t> prior(sampleBytes_, 0);
    std::vector<std::uint8_t> current(sampleBytes_);
    std::vector<std::uint8_t> scratch;
    if (begin > 0)
        Samples(begin - 1, prior.data());
    for (int y = begin; y < end; ++y, out += StoredBytes()) {
        Samples(y, current.data());
        FilterRowAdaptive(current.data(), prior.data(), sampleBytes_, bytesPerPixel_, out, scratch);
        // Swapping the buffers makes the current row the prior one without copying.
        std::swap(prior, current);
    }
}

// Tries None, Sub, Up, Average and Paeth, and writes the filter with the smallest SumOfMagnitudes
// as the type byte followed by the filtered row. The scratch buffer is reused across calls to hold
// the four filtered candidates.
void FilterRowAdaptive(const std::uint8_t* row, const std::uint8_t* prior, std::size_t length, int bytesPerPixel,
                       std::uint8_t* out, std::vector<std::uint8_t>& scratch)
{
    const auto bpp = static_cast<std::size_t>(std::max(1, bytesPerPixel));
    scratch.resize(4 * length);
    std::uint8_t* sub = scratch.data();
    std::uint8_t* up = sub + length;
    std::uint8_t* average = up + length;
    std::uint8_t* paeth = average + length;
    FilterSub(row, length, bpp, sub);
    FilterUp(row, prior, length, up);
    FilterAverage(row, prior, length, bpp, average);
    FilterPaeth(row, prior, length, bpp, paeth);

    const std::array<const std::uint8_t*, 5> candidates{row, sub, up, average, paeth};
    std::size_t best = 0;
    std::size_t bestSum = SumOfMagnitudes(row, length);
    // Only a strictly smaller sum replaces the best, so ties keep the lower-numbered filter.
    for (std::size_t f = 1; f < candidates.size(); ++f) {
        const std::size_t sum = SumOfMagnitudes(candidates[f], length);
        if (sum < bestSum) {
            bestSum = sum;
            best = f;
        }
    }
    // The candidate's index equals its PngFilter value, so it serves directly as the type byte.
    out[0] = static_cast<std::uint8_t>(best);
    std::memcpy(out + 1, candidates[best], length);
}
