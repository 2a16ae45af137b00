#include "TurnResample.h"

#include "ParallelBands.h"
#include "PixelGrid.h"
#include "ResampleKernels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

QSize TurnedBounds(QSize size, double degrees)
{
    const double radians = degrees * std::numbers::pi / 180;
    const double c = std::abs(std::cos(radians));
    const double s = std::abs(std::sin(radians));
    // A hair's tolerance keeps a quarter turn of 40x20 at 20x40, not 21x41.
    const auto side = [](double extent) { return std::max(1, static_cast<int>(std::ceil(extent - 1e-6))); };
    return {side(size.width() * c + size.height() * s), side(size.width() * s + size.height() * c)};
}

namespace {
// The sums of the source's alpha over every rectangle from its top-left
// corner: whether any pixel in a rectangle shows at all is then four
// look-ups. A mark is mostly transparent around its ink, and the turned
// box around it adds transparent corners; result pixels whose kernel
// reaches only transparent pixels are left transparent without weighing
// each of them.
class TAlphaSums {
public:
    explicit TAlphaSums(const QImage& premultiplied)
        : width_(premultiplied.width() + 1),
          sums_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(premultiplied.height() + 1), 0)
    {
        for (int y = 0; y < premultiplied.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(premultiplied.constScanLine(y));
            std::uint64_t row = 0;
            for (int x = 0; x < premultiplied.width(); ++x) {
                row += static_cast<std::uint64_t>(qAlpha(line[x]));
                At(x + 1, y + 1) = At(x + 1, y) + row;
            }
        }
    }
    // Whether a pixel of the inclusive rectangle has any alpha.
    [[nodiscard]] bool AnyIn(int x0, int y0, int x1, int y1) const
    {
        return At(x1 + 1, y1 + 1) - At(x0, y1 + 1) - At(x1 + 1, y0) + At(x0, y0) != 0;
    }

private:
    [[nodiscard]] std::uint64_t& At(int x, int y)
    {
        return sums_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
    }
    [[nodiscard]] std::uint64_t At(int x, int y) const
    {
        return sums_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
    }
    int width_;
    std::vector<std::uint64_t> sums_;
};
} // namespace

QImage TurnedResampled(const QImage& source, QSize size, double degrees)
{
    if (source.isNull() || size.isEmpty())
        return {};
    const QImage from = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const TAlphaSums alpha(from);
    const QSize bounds = TurnedBounds(size, degrees);
    QImage turned = AllocateImage(bounds.width(), bounds.height(), QImage::Format_ARGB32_Premultiplied);
    const double radians = degrees * std::numbers::pi / 180;
    const double cosA = std::cos(radians);
    const double sinA = std::sin(radians);
    // Source pixels per result pixel along each axis of the mark.
    const double perX = static_cast<double>(from.width()) / size.width();
    const double perY = static_cast<double>(from.height()) / size.height();
    // The kernel covers radius result pixels, widened where the source shrinks.
    const double radius = KernelRadius(TResampleFilter::Mitchell);
    const double widthX = std::max(1.0, perX);
    const double widthY = std::max(1.0, perY);
    const double reachX = radius * widthX;
    const double reachY = radius * widthY;
    const double centreX = bounds.width() / 2.0;
    const double centreY = bounds.height() / 2.0;

    RunInBands(bounds.height(), static_cast<long long>(bounds.width()) * static_cast<long long>(4 * reachX * reachY + 1),
               [&](int begin, int end) {
        std::vector<double> weightsX;
        std::vector<double> weightsY;
        for (int y = begin; y < end; ++y) {
            auto* row = reinterpret_cast<QRgb*>(turned.scanLine(y));
            for (int x = 0; x < bounds.width(); ++x) {
                // The result pixel's centre, turned back into the mark's own
                // frame at its final size, and on into the source.
                const double dx = x + 0.5 - centreX;
                const double dy = y + 0.5 - centreY;
                const double markX = dx * cosA + dy * sinA + size.width() / 2.0;
                const double markY = -dx * sinA + dy * cosA + size.height() / 2.0;
                const double sx = markX * perX - 0.5;
                const double sy = markY * perY - 0.5;
                if (sx < -reachX || sy < -reachY || sx > from.width() - 1 + reachX || sy > from.height() - 1 + reachY) {
                    row[x] = 0;
                    continue;
                }
                const int x0 = static_cast<int>(std::ceil(sx - reachX));
                const int x1 = static_cast<int>(std::floor(sx + reachX));
                const int y0 = static_cast<int>(std::ceil(sy - reachY));
                const int y1 = static_cast<int>(std::floor(sy + reachY));
                const int left = std::max(0, x0);
                const int right = std::min(from.width() - 1, x1);
                const int top = std::max(0, y0);
                const int bottom = std::min(from.height() - 1, y1);
                if (left > right || top > bottom || !alpha.AnyIn(left, top, right, bottom)) {
                    row[x] = 0;
                    continue;
                }
                weightsX.assign(static_cast<std::size_t>(x1 - x0 + 1), 0);
                weightsY.assign(static_cast<std::size_t>(y1 - y0 + 1), 0);
                double totalX = 0;
                double totalY = 0;
                for (int i = x0; i <= x1; ++i)
                    totalX += weightsX[static_cast<std::size_t>(i - x0)] =
                        KernelValue(TResampleFilter::Mitchell, (i - sx) / widthX);
                for (int j = y0; j <= y1; ++j)
                    totalY += weightsY[static_cast<std::size_t>(j - y0)] =
                        KernelValue(TResampleFilter::Mitchell, (j - sy) / widthY);
                // Pixels beyond the source's edges are transparent: the
                // weights are not spread over them, so the edge fades.
                double sum[4] = {0, 0, 0, 0};
                for (int j = top; j <= bottom; ++j) {
                    const double wy = weightsY[static_cast<std::size_t>(j - y0)];
                    if (wy == 0)
                        continue;
                    const auto* line = reinterpret_cast<const QRgb*>(from.constScanLine(j));
                    for (int i = left; i <= right; ++i) {
                        const double w = wy * weightsX[static_cast<std::size_t>(i - x0)];
                        const QRgb p = line[i];
                        sum[0] += w * qAlpha(p);
                        sum[1] += w * qRed(p);
                        sum[2] += w * qGreen(p);
                        sum[3] += w * qBlue(p);
                    }
                }
                const double norm = totalX * totalY;
                const auto channel = [&](double v, int most) {
                    return std::clamp(static_cast<int>(std::lround(v / norm)), 0, most);
                };
                const int a = norm > 0 ? channel(sum[0], 255) : 0;
                row[x] = norm > 0 ? qRgba(channel(sum[1], a), channel(sum[2], a), channel(sum[3], a), a) : 0;
            }
        }
    });
    return turned;
}
