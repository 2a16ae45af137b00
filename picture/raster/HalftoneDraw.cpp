#include "HalftoneDraw.h"

#include "AreaAverage.h"
#include "picture/model/PixelMemory.h"

#include <QPainter>

namespace {
// The graphic as it draws itself at its own size: an opaque 24- or 32-bit
// raster as it is, anything else rendered onto transparency (premultiplied,
// so that averaging its four bytes gives the right colour and coverage).
QImage OwnSizePixels(const TGraphic& graphic)
{
    const QImage raster = graphic.RasterImage();
    const bool opaque = raster.format() == QImage::Format_RGB32 || raster.format() == QImage::Format_BGR888;
    if (!raster.isNull() && opaque && !graphic.Transparent())
        return raster;
    QImage rendered = NewPixelImage(graphic.Width(), graphic.Height(), QImage::Format_ARGB32_Premultiplied);
    rendered.fill(Qt::transparent);
    QPainter painter(&rendered);
    graphic.Draw(painter, rendered.rect());
    return rendered;
}

// The pixels scaled to the size of dest by area averaging, in a layout that
// keeps their transparency.
QImage HalftoneScaled(const QImage& pixels, const TRect& dest)
{
    const QImage::Format format =
        pixels.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    return AreaAveraged(pixels, dest.Width(), dest.Height(), format);
}
} // namespace

void HalftoneStretchDraw(TBitmap& target, const TRect& dest, const TGraphic& graphic)
{
    if (target.Empty() || graphic.Empty() || dest.IsEmpty())
        return;
    if (dest.Width() == graphic.Width() && dest.Height() == graphic.Height()) {
        target.Canvas().StretchDraw(dest, graphic);
        return;
    }
    target.Canvas().DrawPixels(dest.Left, dest.Top, HalftoneScaled(OwnSizePixels(graphic), dest),
                               TPixelDrawing::Blend);
}

void HalftoneCopyRect(TBitmap& target, const TRect& dest, const TBitmap& source, const TRect& sourceRect)
{
    if (target.Empty() || source.Empty() || dest.IsEmpty() || sourceRect.IsEmpty())
        return;
    if (dest.Width() == sourceRect.Width() && dest.Height() == sourceRect.Height()) {
        target.Canvas().CopyRect(dest, source, sourceRect);
        return;
    }
    target.Canvas().DrawPixels(dest.Left, dest.Top,
                               HalftoneScaled(source.Image().copy(sourceRect.ToQRect()), dest),
                               TPixelDrawing::Replace);
}

void HalftoneCopy(const TBitmap& source, TBitmap& dest)
{
    if (!source.Transparent() && !source.Empty() && !dest.Empty() &&
        GridBytesPerPixel(dest.Image().format()) != 0) {
        // Opaque pixels straight into the destination's own rows.
        const QImage pixels = InGridLayout(source.Image());
        AreaAverageInto(GridOf(pixels), GridOf(dest.MutableImage()));
        dest.Modified();
        return;
    }
    HalftoneStretchDraw(dest, {0, 0, dest.Width(), dest.Height()}, source);
}

void ResizeBitmapHalftone(TBitmap* bitmap, const TRect& r)
{
    if (!bitmap)
        return;
    TBitmap work;
    work.SetSize(r.Right, r.Bottom);
    HalftoneCopy(*bitmap, work);
    bitmap->Assign(work);
}
