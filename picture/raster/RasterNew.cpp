// New bitmaps, filling, bounds, and conversion of any picture to a bitmap.
#include "raster.h"

#include "OpaquePixels.h"
#include "picture/model/SizeLimits.h"

#include <QPainter>

std::unique_ptr<TBitmap> NewBitmap32(TColor fillColor)
{
    // The 32-bit format is set before any sizing or filling, so later sizes keep it.
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(pf32bit);
    if (fillColor != kNoFill)
        FillBitmap(bitmap.get(), fillColor); // still 0 x 0: sets the colour later sizing fills with
    return bitmap;
}

std::unique_ptr<TBitmap> NewBitmapOfSize(int width, int height, TColor fillColor)
{
    auto bitmap = NewBitmap32(kNoFill);
    // The size limit is checked only for a positive size; an empty size skips it and goes straight
    // to SetSize.
    if (width > 0 && height > 0)
        CheckPictureSize(width, height);
    bitmap->SetSize(width, height); // white
    // The fill comes after sizing so it covers the new area; kNoFill leaves the white from
    // SetSize.
    if (fillColor != kNoFill)
        FillBitmap(bitmap.get(), fillColor);
    return bitmap;
}

std::unique_ptr<TBitmap> NewBitmapForRect(const TRect& rect, TColor fillColor)
{
    return NewBitmapOfSize(rect.Width(), rect.Height(), fillColor);
}

void FillBitmap(TBitmap* bitmap, TColor color)
{
    if (!bitmap)
        return;
    TBrush& brush = bitmap->Canvas().Brush;
    brush.Color = color;
    brush.Style = bsSolid; // a colour given to a clear brush makes it solid again
    TRect bounds;
    // bitmap is not null here, so BitmapBounds always sets bounds to the whole bitmap.
    BitmapBounds(bitmap, bounds);
    bitmap->Canvas().FillRect(bounds);
}

void BitmapBounds(const TBitmap* bitmap, TRect& rect)
{
    // A null bitmap leaves rect as the caller passed it.
    if (bitmap)
        rect = {0, 0, bitmap->Width(), bitmap->Height()};
}

std::unique_ptr<TBitmap> IconToBitmap(const TGraphic& icon, int size)
{
    auto bitmap = NewBitmap32(clWhite);
    // The icon is stretched into a size x size square over white, and white is then treated as
    // transparent.
    if (size > 0)
        CheckPictureSize(size, size);
    bitmap->SetSize(size, size);
    bitmap->SetTransparentColor(clWhite);
    bitmap->SetTransparent(true);
    bitmap->Canvas().StretchDraw({0, 0, size, size}, icon);
    return bitmap;
}

std::unique_ptr<TBitmap> GraphicToBitmap(const TGraphic* graphic, bool draw)
{
    if (!graphic)
        return nullptr;
    // Icons always become 64 x 64, whatever draw says.
    if (IsIconGraphic(*graphic))
        return IconToBitmap(*graphic, 64);
    if (draw) {
        // An opaque raster drawn over white leaves just its own pixels.
        if (QImage pixels = OpaquePixelsIn32Bits(*graphic); !pixels.isNull()) {
            // The size is checked before the bitmap takes the pixels, so an oversized picture
            // throws first.
            CheckPictureSize(pixels.width(), pixels.height());
            auto bitmap = NewBitmap32(kNoFill);
            bitmap->SetImage(std::move(pixels));
            bitmap->SetTransparent(false);
            bitmap->SetTransparentMode(tmAuto);
            bitmap->Canvas().Brush.Style = bsClear;
            bitmap->Canvas().Pen.Style = psClear;
            return bitmap;
        }
    }
    // The fallback is a white bitmap of the graphic's size; without draw, nothing is painted on
    // it.
    auto bitmap = NewBitmapOfSize(graphic->Width(), graphic->Height());
    TCanvas& canvas = bitmap->Canvas();
    canvas.Brush.Style = bsClear;
    if (draw) {
        // The palette and transparency are copied before drawing, and the clear brush and pen keep
        // the canvas from adding anything of its own.
        bitmap->SetPalette(graphic->Palette());
        bitmap->SetTransparent(graphic->Transparent());
        bitmap->SetTransparentMode(tmAuto);
        canvas.Pen.Style = psClear;
        canvas.Draw(0, 0, *graphic);
    }
    return bitmap;
}
