// Resizing any picture in place: halftone stretching or a resampling kernel.
#include "raster.h"

#include "Resample.h"
#include "picture/model/Error.h"
#include "picture/model/SizeLimits.h"

namespace {
// A bitmap whose pixels are those the picture draws over white. An opaque
// 24- or 32-bit bitmap draws exactly its own pixels, so it is shared instead
// of drawn.
[[nodiscard]] std::unique_ptr<TBitmap> DrawnCopy(const TGraphic& graphic)
{
    const auto* bitmap = dynamic_cast<const TBitmap*>(&graphic);
    if (bitmap && !bitmap->Transparent() &&
        (bitmap->Image().format() == QImage::Format_RGB32 || bitmap->Image().format() == QImage::Format_BGR888)) {
        auto copy = std::make_unique<TBitmap>();
        copy->SetImage(bitmap->Image());
        return copy;
    }
    return GraphicToBitmap(&graphic, true);
}

[[nodiscard]] QImage KernelSource(const TGraphic& graphic)
{
    if (const auto* bitmap = dynamic_cast<const TBitmap*>(&graphic)) {
        const int bits = BitsPerPixel(bitmap->PixelFormat());
        const QImage::Format format = bitmap->Image().format();
        if ((bits != 24 && bits != 32) || GridBytesPerPixel(format) == 0)
            throw EPictureError(QStringLiteral("Bitmap must have 24 or 32 bpp!"));
        return bitmap->Image();
    }
    // Another kind of picture is resampled from its drawing.
    return GraphicToBitmap(&graphic, true)->Image();
}

void KernelStretch(TGraphic& graphic, int width, int height, TResampleFilter filter)
{
    const QImage source = KernelSource(graphic);
    TBitmap result;
    result.SetTransparent(graphic.Transparent());
    result.SetTransparentMode(tmAuto);
    if (source.isNull() || width <= 0 || height <= 0) {
        // Nothing to resample: the picture's own pixels at the new size.
        auto copy = DrawnCopy(graphic);
        copy->SetSize(width, height);
        result.SetImage(copy->Image());
    } else {
        result.SetImage(KernelResampled(source, width, height, filter));
    }
    if (const auto* bitmap = dynamic_cast<const TBitmap*>(&graphic))
        result.SetPixelFormat(bitmap->PixelFormat());
    graphic.Assign(result);
}
} // namespace

void StretchGraphic(TGraphic* graphic, int width, int height, TResampleFilter filter)
{
    if (!graphic)
        return;
    if (filter > TResampleFilter::Halftone)
        throw EPictureError(QStringLiteral("Unknown resampling filter %1").arg(static_cast<int>(filter)));
    if (width > 0 && height > 0)
        CheckPictureSize(width, height);
    if (filter == TResampleFilter::Halftone) {
        auto copy = DrawnCopy(*graphic);
        HalftoneStretch(width, height, copy.get());
        graphic->Assign(*copy);
        return;
    }
    KernelStretch(*graphic, width, height, filter);
}

void ResizeGraphicToRect(TGraphic& graphic, const TRect& rect, TResampleFilter filter)
{
    if (!graphic.Empty())
        StretchGraphic(&graphic, rect.Width(), rect.Height(), filter);
}
