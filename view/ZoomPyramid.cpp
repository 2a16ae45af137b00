/*
 * HalveImage averages 2x2 blocks into an opaque 32-bit image. LevelFor counts, per axis, how many
 * halvings the shown scale allows, takes the smaller count and builds any missing levels lazily,
 * each halved from the one before. All levels are dropped when the picture's cache key changes.
 */
#include "ZoomPyramid.h"

#include <algorithm>

QImage HalveImage(const QImage& source)
{
    const QImage image = (source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32)
                             ? source
                             : source.convertToFormat(QImage::Format_RGB32);
    // Halving rounds up: a width of 5 gives 3, and the last output column reads source column 4
    // twice.
    const int w = (image.width() + 1) / 2;
    const int h = (image.height() + 1) / 2;
    QImage half(w, h, QImage::Format_RGB32);
    if (half.isNull())
        return {};
    for (int y = 0; y < h; ++y) {
        const auto* r0 = reinterpret_cast<const QRgb*>(image.constScanLine(std::min(2 * y, image.height() - 1)));
        const auto* r1 = reinterpret_cast<const QRgb*>(image.constScanLine(std::min(2 * y + 1, image.height() - 1)));
        auto* out = reinterpret_cast<QRgb*>(half.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int x0 = std::min(2 * x, image.width() - 1);
            const int x1 = std::min(2 * x + 1, image.width() - 1);
            // Red and blue share one 32-bit sum, 16 bits apart; four bytes add to at most 1020, so
            // the lanes never spill into each other, and the added 2 per lane rounds to nearest
            // before the shift: 1+2+2+2=7 gives 9>>2=2.
            const QRgb a = r0[x0], b = r0[x1], c = r1[x0], d = r1[x1];
            // Sum the four pixels channel by channel in two lanes at once.
            const quint32 rb = ((a & 0xFF00FFu) + (b & 0xFF00FFu) + (c & 0xFF00FFu) + (d & 0xFF00FFu) + 0x020002u) >> 2;
            const quint32 g = ((a & 0x00FF00u) + (b & 0x00FF00u) + (c & 0x00FF00u) + (d & 0x00FF00u) + 0x000200u) >> 2;
            out[x] = 0xFF000000u | (rb & 0xFF00FFu) | (g & 0x00FF00u);
        }
    }
    return half;
}

namespace {
// How many times a side of `size` pixels shown at `scale` can be halved while
// the halved side still holds at least as many pixels as are shown.
[[nodiscard]] int HalvingsFor(int size, double scale)
{
    int halvings = 0;
    // Each step tests the next halving: at scale 0.3, 0.3*2 passes and 0.3*4 fails, so one
    // halving; the size test stops before a side would fall below one pixel.
    while (scale * (2 << halvings) <= 1.0 && (size >> (halvings + 1)) >= 1)
        ++halvings;
    return halvings;
}
} // namespace

ZoomPyramid::Level ZoomPyramid::LevelFor(const QImage& picture, double scaleX, double scaleY)
{
    if (picture.cacheKey() != key_) {
        levels_.clear();
        key_ = picture.cacheKey();
    }
    const int wanted = std::min(HalvingsFor(picture.width(), scaleX), HalvingsFor(picture.height(), scaleY));
    if (wanted == 0)
        return {&picture, 1};
    while (static_cast<int>(levels_.size()) < wanted) {
        QImage next = HalveImage(levels_.empty() ? picture : levels_.back());
        if (next.isNull())
            break;
        levels_.push_back(std::move(next));
    }
    if (levels_.empty())
        return {&picture, 1};
    const int level = std::min<int>(wanted, static_cast<int>(levels_.size()));
    return {&levels_[static_cast<size_t>(level - 1)], 1 << level};
}
