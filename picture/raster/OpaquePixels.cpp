#include "OpaquePixels.h"

QImage OpaqueOwnPixels(const TGraphic& graphic)
{
    if (graphic.Transparent() || IsIconGraphic(graphic) || IsMetafileGraphic(graphic))
        return {};
    QImage pixels = graphic.RasterImage();
    if (pixels.format() != QImage::Format_RGB32 || pixels.width() != graphic.Width() ||
        pixels.height() != graphic.Height())
        return {};
    return pixels;
}
