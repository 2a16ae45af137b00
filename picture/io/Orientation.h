#pragma once
// Pictures stored on their side: the orientation tag of a photo (EXIF tag
// 274, as JPEG, TIFF and PNG files carry it) and the quarter turn and mirror
// that make the stored pixels upright.

#include "picture/model/Bitmap.h"
#include "picture/model/Rect.h"
#include "picture/raster/PixelMirror.h"

#include <QImage>
#include <QSize>

#include <cstdint>
#include <optional>

// Where the stored picture's first row and first column belong in the
// upright picture, by the tag's values 1 to 8.
enum class TOrientation : std::uint8_t {
    TopLeft = 1, // upright as stored
    TopRight,    // mirrored left to right
    BottomRight, // upside down
    BottomLeft,  // mirrored top to bottom
    LeftTop,     // mirrored about the diagonal through the top-left corner
    RightTop,    // lying on its left side: a quarter turn clockwise stands it up
    RightBottom, // mirrored about the other diagonal
    LeftBottom,  // lying on its right side: a quarter turn anticlockwise stands it up
};

// The tag's value as an orientation; values outside 1 to 8 mean upright.
[[nodiscard]] TOrientation OrientationFromTag(long value);

enum class TQuarterTurn : std::uint8_t { None, Left, Right };

// What stands a stored picture up: first the quarter turn, then the mirror.
struct TUprightSteps {
    TQuarterTurn turn = TQuarterTurn::None;
    std::optional<TMirror> mirror;

    friend bool operator==(const TUprightSteps&, const TUprightSteps&) = default;
};

[[nodiscard]] TUprightSteps UprightSteps(TOrientation orientation);

// Turns and mirrors the bitmap in place so that it stands upright, with the
// raster operations. Its transparency settings are kept as they were.
void TurnUpright(TBitmap& bitmap, TOrientation orientation);

// The other way round, for a change made to the stored pixels of a photo that
// stays on its side: what lies at a place of the upright picture, and where
// it lies in the picture as stored.

// The size of the picture upright, for a picture stored at that size.
[[nodiscard]] QSize UprightSize(QSize stored, TOrientation orientation);

// The part of the stored picture (stored x its size) that shows in the
// upright picture at upright. Pixels map one to one, so the rectangle keeps
// its area; a rectangle reaching beyond the picture maps as its pixels would.
[[nodiscard]] TRect StoredRect(const TRect& upright, TOrientation orientation, QSize stored);

// A 32-bit picture (its alpha kept) as the upright picture shows it, turned
// back to how the stored picture holds it: TurnUpright of the result gives
// the picture again.
[[nodiscard]] QImage TurnedAsStored(const QImage& upright, TOrientation orientation);
