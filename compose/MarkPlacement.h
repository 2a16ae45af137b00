#pragma once
// Where a mark seen over a view lies on the picture the view shows. The view
// draws the whole picture stretched into its ViewRect, whatever the zoom, the
// offsets or the fitting, so ViewRect alone says which picture pixel lies
// under which view pixel.

#include "picture/model/Rect.h"

#include <QSize>
#include <QString>

#include <optional>

// The picture pixels under a rectangle of the view's coordinates, for a
// picture of pictureWidth x pictureHeight drawn into viewRect. Each edge is
// mapped on its own and rounded to the nearest pixel (halves away from zero),
// so a corner lands within half a picture pixel of where it was seen. The
// result may reach beyond the picture; empty when viewRect or the picture is.
[[nodiscard]] TRect ViewRectToPicture(const TRect& inView, const TRect& viewRect, int pictureWidth,
                                      int pictureHeight);

// The part of target that lies on a picture of width x height; empty when
// they do not meet.
[[nodiscard]] TRect PartOnPicture(const TRect& target, int width, int height);

// How many times a mark's source of the given size is enlarged to fill
// target: the larger of the two factors across and down; 0 for an empty one.
[[nodiscard]] double MarkEnlargement(QSize source, const TRect& target);

// What the user is told after a full-size apply: that it happened, and when
// the mark's source was enlarged more than 1.5 times, that a larger mark
// would be sharper.
[[nodiscard]] QString FullSizeApplyReport(double enlargement);

// A mark over a view, in the picture's pixels: the whole mark, and the part
// of it that the view showed over the picture.
struct TMarkSeen {
    TRect mark; // may reach beyond the picture
    TRect seen; // within the picture and the view's area
    friend bool operator==(const TMarkSeen&, const TMarkSeen&) = default;
};

// Where a mark at markInView (view coordinates) lies on a picture drawn into
// viewRect, as far as the view's area shows it: only the part of the mark
// over the picture where the view shows it counts, so a mark beside the
// window, or over a part of the picture scrolled out of view, is not seen.
// Nothing when no part of it is.
[[nodiscard]] std::optional<TMarkSeen> MarkSeenOnPicture(const TRect& markInView, const TRect& viewArea,
                                                         const TRect& viewRect, int pictureWidth,
                                                         int pictureHeight);
