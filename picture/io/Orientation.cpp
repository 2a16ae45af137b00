#include "Orientation.h"

#include "picture/raster/raster.h"

TOrientation OrientationFromTag(long value)
{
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
