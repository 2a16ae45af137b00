/*
 * Lays a tiled mark. TilesOf draws one copy with MarkLayer at the target's size, then asks
 * TileCentres for every centre whose copy can reach the picture and turns each into a whole-pixel
 * top-left corner. TiledLayer paints those copies onto a transparent layer that covers only the
 * clipped part of the picture. LayTiles instead hands each copy to LayMark on the picture's own
 * pixels, cutting it to the clip where it crosses it. Both find the same corners, so they lay the
 * same pixels.
 */
#include "TiledMark.h"

#include "MarkPlacement.h"
#include "picture/raster/PixelGrid.h"

#include <QPainter>

#include <cmath>

namespace {
// One copy of the mark drawn at its final size, and the places of its copies
// (their top-left corners, whole pixels: every copy is the same pixels,
// never resampled again).
struct TTiles {
    QImage tile;
    std::vector<QPoint> corners;
};

[[nodiscard]] TTiles TilesOf(const TMarkSettings& mark, const TRect& target, QSize picture)
{
    TTiles tiles;
    tiles.tile = MarkLayer(mark, target.Width(), target.Height());
    if (tiles.tile.isNull())
        return tiles;
    const QPointF origin((target.Left + target.Right) / 2.0, (target.Top + target.Bottom) / 2.0);
    // Half the tile's diagonal: the farthest any pixel of a copy can lie from its centre, at any
    // turn.
    const double reach = std::hypot(tiles.tile.width(), tiles.tile.height()) / 2;
    for (const QPointF& centre :
         TileCentres(mark.tiling, QSizeF(target.Width(), target.Height()), origin, picture, reach))
        tiles.corners.emplace_back(static_cast<int>(std::lround(centre.x() - tiles.tile.width() / 2.0)),
                                   static_cast<int>(std::lround(centre.y() - tiles.tile.height() / 2.0)));
    return tiles;
}
} // namespace

TLaidLayer TiledLayer(const TMarkSettings& mark, const TRect& target, const TRect& clip, QSize picture)
{
    // Only the part of the clip inside the picture is allocated. The layer's origin is laid's
    // top-left corner, so every corner is shifted by it.
    const TRect laid = PartOnPicture(clip, picture.width(), picture.height());
    if (laid.IsEmpty() || target.IsEmpty())
        return {};
    const TTiles tiles = TilesOf(mark, target, picture);
    if (tiles.tile.isNull())
        return {};
    QImage layer = AllocateImage(laid.Width(), laid.Height(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    QPainter painter(&layer);
    for (const QPoint& corner : tiles.corners)
        painter.drawImage(corner.x() - laid.Left, corner.y() - laid.Top, tiles.tile);
    painter.end();
    return {std::move(layer), laid};
}

void LayTiles(ByteGrid picture, const TMarkSettings& mark, const TRect& target, const TRect& clip)
{
    const TRect laid = PartOnPicture(clip, picture.width, picture.height);
    if (laid.IsEmpty() || target.IsEmpty())
        return;
    const TTiles tiles = TilesOf(mark, target, QSize(picture.width, picture.height));
    for (const QPoint& corner : tiles.corners) {
        const TRect at{corner.x(), corner.y(), corner.x() + tiles.tile.width(), corner.y() + tiles.tile.height()};
        const TRect part = IntersectRect(at, laid);
        if (part.IsEmpty())
            continue;
        // A copy wholly inside the clip is laid as it is; one that crosses the clip is cut to the
        // part inside, taken at the matching offset into the tile.
        if (part == at)
            LayMark(picture, tiles.tile, at);
        else
            LayMark(picture, tiles.tile.copy(part.Left - at.Left, part.Top - at.Top, part.Width(), part.Height()), part);
    }
}
