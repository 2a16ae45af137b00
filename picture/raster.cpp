/*
 * Gives every routine declared in raster.h a body that only throws EPictureError, naming the
 * routine as not yet available, so callers get an exception and no result. None of them reads its
 * arguments.
 */
#include "raster.h"

#include "Error.h"

namespace {
// Being [[noreturn]], it lets the functions below that return pointers end with this call alone.
[[noreturn]] void NotYet(const char* what)
{
    throw EPictureError(QStringLiteral("%1 is not available yet").arg(QString::fromLatin1(what)));
}
} // namespace

std::unique_ptr<TBitmap> NewBitmap32(TColor) { NotYet("NewBitmap32"); }
std::unique_ptr<TBitmap> NewBitmapOfSize(int, int, TColor) { NotYet("NewBitmapOfSize"); }
std::unique_ptr<TBitmap> NewBitmapForRect(const TRect&, TColor) { NotYet("NewBitmapForRect"); }
void FillBitmap(TBitmap*, TColor) { NotYet("FillBitmap"); }
void BitmapBounds(const TBitmap*, TRect&) { NotYet("BitmapBounds"); }
std::unique_ptr<TBitmap> IconToBitmap(const TGraphic&, int) { NotYet("IconToBitmap"); }
std::unique_ptr<TBitmap> GraphicToBitmap(const TGraphic*, bool) { NotYet("GraphicToBitmap"); }
void RotateBitmapLeft(TBitmap&) { NotYet("RotateBitmapLeft"); }
void RotateBitmapRight(TBitmap&) { NotYet("RotateBitmapRight"); }
void ScaledBitmapRect(const TBitmap&, std::uint8_t, int, TRect&) { NotYet("ScaledBitmapRect"); }
void HalftoneStretch(int, int, TBitmap*) { NotYet("HalftoneStretch"); }
void StretchGraphic(TGraphic*, int, int, std::uint8_t) { NotYet("StretchGraphic"); }
void ResizeGraphicToRect(TGraphic&, const TRect&, std::uint8_t) { NotYet("ResizeGraphicToRect"); }
