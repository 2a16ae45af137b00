#include "TiledMark.h"

#include "MarkPlacement.h"
#include "picture/raster/PixelGrid.h"

#include <QPainter>

#include <cmath>

TLaidLayer TiledLayer(const TMarkSettings& mark, const TRect& target, const TRect& clip, QSize picture)
{
    const TRect laid = PartOnPicture(clip, picture.width(), picture.height());
    if (laid.IsEmpty() || target.IsEmpty())
        return {};
    const QImage tile = MarkLayer(mark, target.Width(), target.Height());
    if (tile.isNull())
        return {};
    const QPointF origin((target.Left + target.Right) / 2.0, (target.Top + target.Bottom) / 2.0);
    const double reach = std::hypot(tile.width(), tile.height()) / 2;
    const std::vector<QPointF> centres =
        TileCentres(mark.tiling, QSizeF(target.Width(), target.Height()), origin, picture, reach);
    QImage layer = AllocateImage(laid.Width(), laid.Height(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    QPainter painter(&layer);
    // Whole pixels: each copy is the same pixels as the one tile, never
    // resampled again.
    for (const QPointF& centre : centres) {
        const int left = static_cast<int>(std::lround(centre.x() - tile.width() / 2.0)) - laid.Left;
        const int top = static_cast<int>(std::lround(centre.y() - tile.height() / 2.0)) - laid.Top;
        painter.drawImage(left, top, tile);
    }
    painter.end();
    return {std::move(layer), laid};
}
