#include "KeyRegion.h"

#include <vector>

QRegion KeyedRegion(const QImage& image, QRgb key)
{
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    const QRgb wanted = key & RGB_MASK;
    // One band per row, runs in ascending x: the sorted, banded order that
    // QRegion::setRects takes as it is.
    std::vector<QRect> runs;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        int x = 0;
        while (x < pixels.width()) {
            while (x < pixels.width() && (row[x] & RGB_MASK) == wanted)
                ++x;
            const int start = x;
            while (x < pixels.width() && (row[x] & RGB_MASK) != wanted)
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
