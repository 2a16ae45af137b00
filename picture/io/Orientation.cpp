/*
 * Maps the orientation tag's values to the quarter turn and mirror that stand a stored picture up,
 * applies them to a bitmap, and undoes them for rectangles and 32-bit images. UprightSteps is the
 * table the rest builds on: TurnUpright applies its turn and then its mirror, while StoredRect and
 * TurnedAsStored take the mirror off first and then the reversed turn.
 */
#include "Orientation.h"

#include "picture/raster/raster.h"

TOrientation OrientationFromTag(long value)
{
    // Values outside 1 to 8, zero included, give TopLeft; the rest cast straight across, as the
    // enumerators are numbered from 1.
    if (value < 1 || value > 8)
        return TOrientation::TopLeft;
    return static_cast<TOrientation>(value);
}

TUprightSteps UprightSteps(TOrientation orientation)
{
    switch (orientation) {
    case TOrientation::TopLeft: return {};
    case TOrientation::TopRight: return {TQuarterTurn::None, TMirror::Horizontal};
    case TOrientation::BottomRight: return {TQuarterTurn::None, TMirror::Both};
    case TOrientation::BottomLeft: return {TQuarterTurn::None, TMirror::Vertical};
    // LeftTop (5) is a transpose: a right quarter turn and then a left-right mirror send stored
    // pixel (x, y) to (y, x).
    case TOrientation::LeftTop: return {TQuarterTurn::Right, TMirror::Horizontal};
    case TOrientation::RightTop: return {TQuarterTurn::Right, std::nullopt};
    case TOrientation::RightBottom: return {TQuarterTurn::Right, TMirror::Vertical};
    case TOrientation::LeftBottom: return {TQuarterTurn::Left, std::nullopt};
    }
    return {};
}

void TurnUpright(TBitmap& bitmap, TOrientation orientation)
{
    const TUprightSteps steps = UprightSteps(orientation);
    // An upright orientation or an empty bitmap returns at once, leaving the transparency settings
    // untouched as well.
    if (steps == TUprightSteps{} || bitmap.Empty())
        return;
    // A quarter turn fixes the transparent colour and clears the flag, as the
    // rotate commands want; a picture stood up on loading keeps its own.
    const bool transparent = bitmap.Transparent();
    const TTransparentMode mode = bitmap.TransparentMode();
    const TColor fixedColor = mode == tmFixed ? bitmap.TransparentColor() : clNone;
    if (steps.turn == TQuarterTurn::Left)
        RotateBitmapLeft(bitmap);
    else if (steps.turn == TQuarterTurn::Right)
        RotateBitmapRight(bitmap);
    if (steps.mirror)
        MirrorBitmap(bitmap, *steps.mirror);
    if (mode == tmFixed)
        bitmap.SetTransparentColor(fixedColor);
    else
        bitmap.SetTransparentMode(tmAuto);
    bitmap.SetTransparent(transparent);
}

namespace {
// One step of standing a picture up, on a rectangle of a picture of the
// given size: the pixels of the rectangle go where the step takes them.
[[nodiscard]] TRect TurnedRect(const TRect& r, TQuarterTurn turn, QSize size)
{
    switch (turn) {
    // The size is the picture's before the step; with right and bottom edges exclusive, a left
    // turn sends column x to row width minus x, so in a picture 10 wide columns 2 to 5 become rows
    // 5 to 8.
    case TQuarterTurn::Left: return {r.Top, size.width() - r.Right, r.Bottom, size.width() - r.Left};
    case TQuarterTurn::Right: return {size.height() - r.Bottom, r.Left, size.height() - r.Top, r.Right};
    case TQuarterTurn::None: break;
    }
    return r;
}

[[nodiscard]] TRect MirroredRect(const TRect& r, TMirror mirror, QSize size)
{
    TRect m = r;
    // Horizontal mirrors only the columns, Vertical only the rows, and Both passes both tests.
    if (mirror != TMirror::Vertical) {
        m.Left = size.width() - r.Right;
        m.Right = size.width() - r.Left;
    }
    if (mirror != TMirror::Horizontal) {
        m.Top = size.height() - r.Bottom;
        m.Bottom = size.height() - r.Top;
    }
    return m;
}

[[nodiscard]] TQuarterTurn Reversed(TQuarterTurn turn)
{
    switch (turn) {
    case TQuarterTurn::Left: return TQuarterTurn::Right;
    case TQuarterTurn::Right: return TQuarterTurn::Left;
    case TQuarterTurn::None: break;
    }
    return TQuarterTurn::None;
}

[[nodiscard]] QSize TurnedSize(QSize size, TQuarterTurn turn)
{
    // Either turn swaps the sides: 4000x3000 stored as RightTop is 3000x4000 upright.
    return turn == TQuarterTurn::None ? size : size.transposed();
}

[[nodiscard]] PixelGrid32 GridOf32(QImage& image)
{
    // The stride is in pixels: bytesPerLine counts bytes, four to a 32-bit pixel, and may hold
    // more than the row's width.
    return {reinterpret_cast<std::uint32_t*>(image.bits()), image.bytesPerLine() / 4, image.width(), image.height()};
}
} // namespace

QSize UprightSize(QSize stored, TOrientation orientation)
{
    return TurnedSize(stored, UprightSteps(orientation).turn);
}

TRect StoredRect(const TRect& upright, TOrientation orientation, QSize stored)
{
    // Upright is the stored picture turned, then mirrored: undone, the
    // mirror comes off first (in the upright size), then the turn.
    const TUprightSteps steps = UprightSteps(orientation);
    // For RightTop stored 4000x3000 there is no mirror, and the upright rectangle is turned back
    // left within the 3000x4000 upright picture.
    const TRect unmirrored =
        steps.mirror ? MirroredRect(upright, *steps.mirror, UprightSize(stored, orientation)) : upright;
    return TurnedRect(unmirrored, Reversed(steps.turn), UprightSize(stored, orientation));
}

QImage TurnedAsStored(const QImage& upright, TOrientation orientation)
{
    const TUprightSteps steps = UprightSteps(orientation);
    QImage picture = upright;
    if (picture.isNull() || steps == TUprightSteps{})
        return picture;
    // Other depths are converted so the pixels can be worked on as 32-bit words.
    if (picture.depth() != 32)
        picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (steps.mirror)
        MirrorPixels(GridOf32(picture), *steps.mirror); // bits() detaches: the caller's picture stays
    const TQuarterTurn back = Reversed(steps.turn);
    if (back == TQuarterTurn::None)
        return picture;
    // The turn back swaps width and height; if the new image cannot be allocated, an empty image
    // is returned.
    QImage turned(picture.height(), picture.width(), picture.format());
    if (turned.isNull())
        return {};
    const ConstPixelGrid32 source{reinterpret_cast<const std::uint32_t*>(picture.constBits()),
                                  picture.bytesPerLine() / 4, picture.width(), picture.height()};
    if (back == TQuarterTurn::Left)
        RotatePixelsLeft(source, GridOf32(turned));
    else
        RotatePixelsRight(source, GridOf32(turned));
    return turned;
}
