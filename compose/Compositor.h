#pragma once
// The compositor: a mark laid onto a picture's pixels by calculation. The
// mark is resampled from its source to the size it takes on the picture,
// keyed (MarkKey.h), multiplied by its own alpha and the opacity, and laid
// over the picture; the picture keeps its size, and the parts of the mark
// beyond it are clipped. Pure functions on pixels: no widget, no window, safe
// on any thread.

#include "MarkKey.h"
#include "TextMark.h"
#include "Tiling.h"
#include "picture/model/Rect.h"
#include "picture/raster/PixelGrid.h"

#include <QImage>
#include <QSize>

// Everything about a mark that decides how it looks on a picture.
struct TMarkSettings {
    QImage source;     // the mark at its own resolution; straight alpha where it has any
    TMarkKey key;      // which of its pixels are keyed out
    int opacity = 255; // 0 (invisible) to 255 (as opaque as the mark itself)
    // A text mark when its text is not empty: drawn as outlines at the size
    // it is laid at, never resampled; source then holds it drawn at a size
    // of its own, for its proportions and for the windows (TextMarkSource.h).
    TTextMark text{};
    double degrees = 0; // turned clockwise about its centre, -180 to 180
    TTiling tiling{};   // repeated across the whole picture when shown
};

// Whether the mark is a text drawn as outlines rather than a picture.
[[nodiscard]] inline bool IsTextMark(const TMarkSettings& mark) { return !mark.text.text.isEmpty(); }

// The mark as it is laid down at width x height: keyed, resampled from the
// source with the Mitchell kernel (not at all at the source's own size), or
// a text drawn at that size; turned by its angle, in the same one
// resampling, into the box around it (TurnedBounds), with the mark's
// centre at the box's; multiplied by the opacity;
// Format_ARGB32_Premultiplied. Null when a side is not positive.
[[nodiscard]] QImage MarkLayer(const TMarkSettings& mark, int width, int height);

// Where the drawing of a mark placed at target lies: target itself, or
// for a turned mark the box around it, about the same centre.
[[nodiscard]] TRect DrawnRect(const TMarkSettings& mark, const TRect& target);

// Lays a layer (as MarkLayer gives it, of target's size) over the picture's
// pixels where target overlaps them, in place. The picture is a 3- or 4-byte
// grid; a fourth byte is left as it is.
void LayMark(ByteGrid picture, const QImage& layer, const TRect& target);

// The part of a mark laid in target (picture pixels; it may reach beyond
// the picture) that lies within clip and on a picture of the given size: the
// layer, as MarkLayer gives it cut to that part, and where it lies. An empty
// rectangle and no layer when no part of the mark is laid. A tiled mark is
// laid over the whole picture within clip, its copies on the grid through
// target (TiledMark.h).
struct TLaidLayer {
    QImage layer;
    TRect laid;
};
[[nodiscard]] TLaidLayer LaidLayer(const TMarkSettings& mark, const TRect& target, const TRect& clip, QSize picture);

// A new picture: the picture's pixels with the mark laid in target (picture
// pixels; it may reach beyond the picture). The given picture's pixels are
// not touched, so a copy that shares them (an undo entry) stays as it was.
// Pictures in other layouts than 24 or 32 bits come back in 32 bits.
[[nodiscard]] QImage ComposedPicture(const QImage& picture, const TMarkSettings& mark, const TRect& target);
// The same with only the part of the mark that lies within clip laid on: the
// mark keeps its size and place, and what lies outside clip is left out.
[[nodiscard]] QImage ComposedPicture(const QImage& picture, const TMarkSettings& mark, const TRect& target,
                                     const TRect& clip);
// The same laid on the picture handed over rather than on a copy, for a
// caller with no more use for the pixels without the mark: no second
// picture of the full size is made (pixels that another image still
// shares are copied first, as ever).
[[nodiscard]] QImage ComposedPicture(QImage&& picture, const TMarkSettings& mark, const TRect& target);
