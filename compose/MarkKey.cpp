#include "MarkKey.h"

#include "picture/raster/AlphaPixels.h"
#include "picture/raster/ParallelBands.h"
#include "picture/raster/PixelGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {
// The soft key. A pixel is taken as a * logo + (1 - a) * key, the logo's
// colour being that of the pixel farthest from the key within kReach pixels:
// the solid colour an antialiased edge fades from. a is the pixel's share of
// the way from the key to that colour. A pixel whose distance from the key
// (the largest difference of one channel) is at most kPixelFloor is ground. A
// neighbourhood whose farthest pixel is within kGroundCeiling of the key holds
// only ground with noise on it, as a JPEG leaves it, and is left out; from
// kLogoFloor on it holds logo and keeps its shares; in between the shares
// fade in, so nothing shows a hard step.
constexpr int kReach = 3;
constexpr int kPixelFloor = 4;
constexpr int kGroundCeiling = 32;
constexpr int kLogoFloor = 64;

[[nodiscard]] int DistanceFromKey(QRgb pixel, QRgb key)
{
    return std::max({std::abs(qRed(pixel) - qRed(key)), std::abs(qGreen(pixel) - qGreen(key)),
                     std::abs(qBlue(pixel) - qBlue(key))});
}

// For every pixel, the index (y * width + x) of the pixel farthest from the
// key within kReach pixels in both directions: a running maximum along the
// rows, then along the columns.
[[nodiscard]] std::vector<int> FarthestNearby(const std::vector<std::uint8_t>& distance, int width, int height)
{
    std::vector<int> alongRows(distance.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int best = y * width + x;
            for (int i = std::max(0, x - kReach); i <= std::min(width - 1, x + kReach); ++i)
                if (distance[static_cast<std::size_t>(y * width + i)] > distance[static_cast<std::size_t>(best)])
                    best = y * width + i;
            alongRows[static_cast<std::size_t>(y * width + x)] = best;
        }
    std::vector<int> farthest(distance.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int best = alongRows[static_cast<std::size_t>(y * width + x)];
            for (int j = std::max(0, y - kReach); j <= std::min(height - 1, y + kReach); ++j) {
                const int candidate = alongRows[static_cast<std::size_t>(j * width + x)];
                if (distance[static_cast<std::size_t>(candidate)] > distance[static_cast<std::size_t>(best)])
                    best = candidate;
            }
            farthest[static_cast<std::size_t>(y * width + x)] = best;
        }
    return farthest;
}

// One pixel under the soft key: premultiplied, with its own alpha.
[[nodiscard]] QRgb SoftKeyed(QRgb pixel, QRgb logo, int logoDistance, QRgb key)
{
    if (DistanceFromKey(pixel, key) <= kPixelFloor || logoDistance <= kGroundCeiling)
        return 0;
    const int k[3] = {qRed(key), qGreen(key), qBlue(key)};
    const int c[3] = {qRed(pixel), qGreen(pixel), qBlue(pixel)};
    const int f[3] = {qRed(logo), qGreen(logo), qBlue(logo)};
    double along = 0;
    double length = 0;
    for (int i = 0; i < 3; ++i) {
        along += double(c[i] - k[i]) * double(f[i] - k[i]);
        length += double(f[i] - k[i]) * double(f[i] - k[i]);
    }
    const double share = std::clamp(along / length, 0.0, 1.0);
    const double fade = logoDistance >= kLogoFloor
                            ? 1.0
                            : double(logoDistance - kGroundCeiling) / double(kLogoFloor - kGroundCeiling);
    const double weight = fade * qAlpha(pixel) / 255.0;
    const double alpha = share * 255.0;
    int out[3];
    for (int i = 0; i < 3; ++i) {
        // The key's part taken out: what is left is the logo's, premultiplied.
        const double own = std::clamp(c[i] - (1.0 - share) * k[i], 0.0, alpha);
        out[i] = static_cast<int>(std::lround(own * weight));
    }
    return qRgba(out[0], out[1], out[2], static_cast<int>(std::lround(alpha * weight)));
}

[[nodiscard]] QImage SoftKeyedMark(const QImage& straight, QRgb key)
{
    const int width = straight.width();
    const int height = straight.height();
    std::vector<std::uint8_t> distance(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(straight.constScanLine(y));
        for (int x = 0; x < width; ++x)
            distance[static_cast<std::size_t>(y * width + x)] = static_cast<std::uint8_t>(DistanceFromKey(row[x], key));
    }
    const std::vector<int> farthest = FarthestNearby(distance, width, height);
    QImage keyed = AllocateImage(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(straight.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int at = farthest[static_cast<std::size_t>(y * width + x)];
            const QRgb logo = reinterpret_cast<const QRgb*>(straight.constScanLine(at / width))[at % width];
            out[x] = SoftKeyed(in[x], logo, distance[static_cast<std::size_t>(at)], key);
        }
    }
    return keyed;
}
} // namespace

std::optional<QRgb> KeyColourOf(const QImage& mark)
{
    if (mark.width() < 2 || mark.height() < 2)
        return std::nullopt;
    return mark.pixel(1, 1) | 0xFF000000u;
}

TMarkKey KeyFor(const QImage& mark, bool keyOn, bool soft)
{
    if (!keyOn || HasTranslucentPixels(mark))
        return {};
    const std::optional<QRgb> colour = KeyColourOf(mark);
    if (!colour)
        return {};
    return {soft ? TKeyMode::Soft : TKeyMode::Exact, *colour};
}

bool KeyedOut(QRgb pixel, const TMarkKey& key)
{
    return key.mode == TKeyMode::Exact && (pixel & RGB_MASK) == (key.colour & RGB_MASK);
}

QImage KeyedMark(const QImage& mark, const TMarkKey& key)
{
    const QImage straight = mark.convertToFormat(mark.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (key.mode == TKeyMode::Soft)
        return SoftKeyedMark(straight, key.colour);
    QImage keyed = AllocateImage(straight.width(), straight.height(), QImage::Format_ARGB32_Premultiplied);
    const int width = straight.width();
    RunInBands(straight.height(), width, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(straight.constScanLine(y));
            auto* out = reinterpret_cast<QRgb*>(keyed.scanLine(y));
            for (int x = 0; x < width; ++x)
                out[x] = KeyedOut(in[x], key) ? 0 : qPremultiply(in[x]);
        }
    });
    return keyed;
}

double ShareLeftByKey(const QImage& mark, const TMarkKey& key)
{
    if (mark.isNull())
        return 0;
    const QImage keyed = KeyedMark(mark, key);
    qint64 shown = 0;
    for (int y = 0; y < keyed.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(keyed.constScanLine(y));
        for (int x = 0; x < keyed.width(); ++x)
            shown += qAlpha(row[x]) > 0 ? 1 : 0;
    }
    return static_cast<double>(shown) / (static_cast<double>(keyed.width()) * keyed.height());
}

bool KeyEmptiesMark(const QImage& mark, const TMarkKey& key)
{
    return key.mode != TKeyMode::None && ShareLeftByKey(mark, key) < 0.01;
}

QString KeyColourName(QRgb colour)
{
    return QStringLiteral("#%1").arg(colour & RGB_MASK, 6, 16, QLatin1Char('0')).toUpper();
}
