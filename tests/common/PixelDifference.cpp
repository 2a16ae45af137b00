/*
 * Converts both pictures to 32-bit RGB, then scans every pixel for the largest absolute difference
 * in red, green or blue, and records where that largest difference first appears.
 */
#include "PixelDifference.h"

#include <algorithm>
#include <cstdlib>

int WorstChannelDifference(const QImage& a, const QImage& b, QPoint* where)
{
    // Converting first lets pictures of different formats, such as a palette picture and an RGB32
    // one, be compared channel by channel.
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    // 256 lies above any real channel difference (0 to 255), so a size mismatch always counts as
    // worse than any pixel change.
    if (x.size() != y.size())
        return 256;
    int worst = 0;
    for (int j = 0; j < x.height(); ++j)
        for (int i = 0; i < x.width(); ++i) {
            const QRgb p = x.pixel(i, j);
            const QRgb q = y.pixel(i, j);
            const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q))});
            // The strict comparison keeps the first pixel, in row order, that reaches the maximum;
            // where stays untouched when the pictures are equal.
            if (d > worst) {
                worst = d;
                if (where)
                    *where = {i, j};
            }
        }
    return worst;
}
