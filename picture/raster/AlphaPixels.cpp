/*
 * Serves pictures with straight alpha. Translucency is found by scanning each pixel's alpha byte.
 * Resizing goes through premultiplied area averaging and back to straight alpha. Colours are
 * reduced by an 8-bit TBitmap that sees only the colour, and afterwards each pixel's original
 * alpha is put back.
 */
#include "AlphaPixels.h"

#include "AreaAverage.h"
#include "picture/model/Bitmap.h"

bool HasTranslucentPixels(const QImage& image)
{
    // Without an alpha channel every pixel counts as opaque, so nothing needs scanning.
    if (image.isNull() || !image.hasAlphaChannel())
        return false;
    // Both ARGB32 layouts keep alpha in the top byte of each QRgb, so they are read as they are;
    // any other format is converted so that qAlpha reads real alpha.
    const QImage pixels = image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_ARGB32_Premultiplied
                              ? image
                              : image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x)
            if (qAlpha(row[x]) != 255)
                return true;
    }
    return false;
}

QImage HalftoneKeepingAlpha(const QImage& image, int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
    const QImage premultiplied = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Averages of premultiplied pixels never hold more colour than alpha.
    return AreaAveraged(premultiplied, width, height, QImage::Format_ARGB32_Premultiplied)
        .convertToFormat(QImage::Format_ARGB32);
}

QImage ReducedColoursKeepingAlpha(const QImage& image)
{
    const QImage straight = image.convertToFormat(QImage::Format_ARGB32);
    TBitmap colours;
    // The reduction sees RGB32 only, so alpha cannot sway the chosen colours.
    colours.SetImage(straight.convertToFormat(QImage::Format_RGB32));
    colours.SetPixelFormat(pf8bit);
    QImage reduced = colours.Image().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < reduced.height(); ++y) {
        const auto* alpha = reinterpret_cast<const QRgb*>(straight.constScanLine(y));
        auto* row = reinterpret_cast<QRgb*>(reduced.scanLine(y));
        for (int x = 0; x < reduced.width(); ++x)
            row[x] = (row[x] & RGB_MASK) | (alpha[x] & 0xFF000000u);
    }
    return reduced;
}
