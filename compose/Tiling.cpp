#include "Tiling.h"

#include "picture/model/Error.h"

#include <algorithm>
#include <cmath>
#include <numbers>

QSizeF TilePeriod(const TTiling& tiling, QSizeF markSize)
{
    // A gap below -0.9 would stack copies nearly on one another by the thousand.
    return {markSize.width() * (1 + std::max(-0.9, tiling.across)),
            markSize.height() * (1 + std::max(-0.9, tiling.down))};
}

std::vector<QPointF> TileCentres(const TTiling& tiling, QSizeF markSize, QPointF origin, QSize picture, double reach)
{
    std::vector<QPointF> centres;
    const QSizeF period = TilePeriod(tiling, markSize);
    if (picture.isEmpty() || !(period.width() > 0) || !(period.height() > 0))
        return centres;
    const double radians = tiling.degrees * std::numbers::pi / 180;
    // The grid's axes in picture pixels: along a row, and from row to row.
    const QPointF along(std::cos(radians), std::sin(radians));
    const QPointF across(-std::sin(radians), std::cos(radians));
    // The picture's corners in the grid's frame give the rows and columns
    // that can reach it.
    double lowA = 1e300, highA = -1e300, lowB = 1e300, highB = -1e300;
    for (const QPointF corner : {QPointF(0, 0), QPointF(picture.width(), 0), QPointF(0, picture.height()),
                                 QPointF(picture.width(), picture.height())}) {
        const QPointF d = corner - origin;
        const double a = QPointF::dotProduct(d, along);
        const double b = QPointF::dotProduct(d, across);
        lowA = std::min(lowA, a);
        highA = std::max(highA, a);
        lowB = std::min(lowB, b);
        highB = std::max(highB, b);
    }
    // So many copies that each is a speck: refused rather than laid by the million.
    constexpr double kMostCopies = 200000;
    const double rows = (highB - lowB + 2 * reach) / period.height() + 2;
    const double columns = (highA - lowA + 2 * reach) / period.width() + 2;
    if (rows * columns > kMostCopies)
        throw EPictureError(QStringLiteral("The tiled mark is too small for this picture: it would take %1 copies.")
                                .arg(static_cast<long long>(rows * columns)));
    const double shift = tiling.rowShift * period.width();
    const auto firstRow = static_cast<long long>(std::floor((lowB - reach) / period.height()));
    const auto lastRow = static_cast<long long>(std::ceil((highB + reach) / period.height()));
    for (long long row = firstRow; row <= lastRow; ++row) {
        const double rowShift = (row % 2 != 0) ? shift : 0;
        const auto first = static_cast<long long>(std::floor((lowA - reach - rowShift) / period.width()));
        const auto last = static_cast<long long>(std::ceil((highA + reach - rowShift) / period.width()));
        for (long long column = first; column <= last; ++column) {
            const QPointF centre = origin + along * (static_cast<double>(column) * period.width() + rowShift) +
                                   across * (static_cast<double>(row) * period.height());
            if (centre.x() + reach > 0 && centre.x() - reach < picture.width() && centre.y() + reach > 0 &&
                centre.y() - reach < picture.height())
                centres.push_back(centre);
        }
    }
    return centres;
}
