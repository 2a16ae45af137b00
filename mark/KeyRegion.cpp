#include "KeyRegion.h"

#include "compose/MarkKey.h"

#include <vector>

namespace {
// The region of the pixels for which inside(pixel) holds: one band per row,
// runs in ascending x, the sorted, banded order that QRegion::setRects
// takes as it is.
template <class Inside>
[[nodiscard]] QRegion RegionOf(const QImage& pixels, Inside inside)
{
    std::vector<QRect> runs;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        int x = 0;
        while (x < pixels.width()) {
            while (x < pixels.width() && !inside(row[x]))
                ++x;
            const int start = x;
            while (x < pixels.width() && inside(row[x]))
                ++x;
            if (x > start)
                runs.emplace_back(start, y, x - start, 1);
        }
    }
    QRegion region;
    if (!runs.empty())
        region.setRects(runs.data(), static_cast<int>(runs.size()));
    return region;
}
} // namespace

QRegion KeyedRegion(const QImage& image, QRgb key)
{
    const TMarkKey exact{TKeyMode::Exact, key};
    return RegionOf(image.convertToFormat(QImage::Format_RGB32), [&](QRgb p) { return !KeyedOut(p, exact); });
}

QRegion AlphaRegion(const QImage& premultiplied, int threshold)
{
    const QImage pixels = premultiplied.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return RegionOf(pixels, [threshold](QRgb p) { return qAlpha(p) >= threshold; });
}
