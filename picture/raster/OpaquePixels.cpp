/*
 * Gives the 32-bit pixels that a plain raster graphic shows at its own size without painting it.
 * RGB32 is returned as it is, and 24-bit rows are widened into a new image.
 */
#include "OpaquePixels.h"

#include "picture/model/Error.h"
#include "picture/model/PixelMemory.h"

namespace {
// Pixels of another size, or a transparent, icon or metafile graphic, would not draw as the pixels
// alone.
[[nodiscard]] bool DrawsAsItsPixels(const TGraphic& graphic, const QImage& pixels)
{
    return !graphic.Transparent() && !IsIconGraphic(graphic) && !IsMetafileGraphic(graphic) && !pixels.isNull() &&
           pixels.width() == graphic.Width() && pixels.height() == graphic.Height();
}
} // namespace

QImage OpaquePixelsIn32Bits(const TGraphic& graphic)
{
    const QImage pixels = graphic.RasterImage();
    if (!DrawsAsItsPixels(graphic, pixels))
        return {};
    if (pixels.format() == QImage::Format_RGB32)
        return pixels;
    const bool bgr = pixels.format() == QImage::Format_BGR888;
    if (!bgr && pixels.format() != QImage::Format_RGB888)
        return {};
    QImage wide = NewPixelImage(pixels.width(), pixels.height(), QImage::Format_RGB32);
    if (wide.isNull())
        throw EPictureError(
            QStringLiteral("Out of memory for a bitmap of %1x%2").arg(pixels.width()).arg(pixels.height()));
    // Each row starts from its own scan line, so row padding is skipped.
    for (int y = 0; y < pixels.height(); ++y) {
        const uchar* in = pixels.constScanLine(y);
        auto* out = reinterpret_cast<QRgb*>(wide.scanLine(y));
        for (int x = 0; x < pixels.width(); ++x, in += 3)
            out[x] = bgr ? qRgb(in[2], in[1], in[0]) : qRgb(in[0], in[1], in[2]);
    }
    return wide;
}
