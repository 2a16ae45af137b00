#include "SeenDrawing.h"

#include "MarkPlacement.h"

#include <algorithm>

TRect SeenDrawing(const TMarkSettings& mark, const TRect& target, const TRect& seen, const TRect& shown,
                  QSize picture)
{
    if (mark.tiling.shown)
        return {0, 0, picture.width(), picture.height()};
    if (mark.degrees == 0)
        return seen;
    // The corners of the turned box that the view shows, and what was seen
    // of the box itself (a text's box may have grown with its fields).
    const TRect drawn = PartOnPicture(IntersectRect(DrawnRect(mark, target), shown), picture.width(),
                                      picture.height());
    if (drawn.IsEmpty() || seen.IsEmpty())
        return drawn.IsEmpty() ? seen : drawn;
    return {std::min(drawn.Left, seen.Left), std::min(drawn.Top, seen.Top), std::max(drawn.Right, seen.Right),
            std::max(drawn.Bottom, seen.Bottom)};
}
