#pragma once
// Halftone drawing onto a bitmap: a picture scaled by area averaging into a
// rectangle of the bitmap, as the platform's halftone stretch mode draws it.
// A picture drawn at its own size is drawn as it is.

#include "picture/model/Bitmap.h"
#include "picture/model/Rect.h"

// Draws the whole graphic into dest, keeping its transparency over what is there.
void HalftoneStretchDraw(TBitmap& target, const TRect& dest, const TGraphic& graphic);
// Copies sourceRect of source into dest, replacing what is there.
void HalftoneCopyRect(TBitmap& target, const TRect& dest, const TBitmap& source, const TRect& sourceRect);
// Stretches the whole of source onto the whole of dest by area averaging.
void HalftoneCopy(const TBitmap& source, TBitmap& dest);
// Resizes the bitmap to r.Right x r.Bottom by area averaging.
void ResizeBitmapHalftone(TBitmap* bitmap, const TRect& r);
