// Quarter turns and mirrors of a bitmap in place.
#include "raster.h"

#include "PixelMirror.h"
#include "PixelRotation.h"
#include "picture/model/Error.h"
#include "picture/model/PixelMemory.h"

namespace {
enum class TurnDirection { Left, Right };

// The turned pixels reach the caller's bitmap only through the final AssignBitmap, built in a
// fresh 32-bit bitmap that carries over its transparent colour; a null image gives a null result
// image.
void TurnBitmap(TBitmap& bitmap, TurnDirection direction)
{
    auto turned = NewBitmap32(kNoFill);
    turned->SetTransparentColor(bitmap.TransparentColor()); // the colour in effect before the turn
    if (bitmap.PixelFormat() != pf32bit)
        bitmap.SetPixelFormat(pf32bit);
    const QImage& source = bitmap.Image();
    QImage target;
    if (!source.isNull()) {
        const QImage* pixels = &source;
        QImage converted;
        // The grids read each pixel as one 32-bit word, so any other layout is converted to RGB32
        // first, while ARGB32 keeps its alpha.
        if (source.format() != QImage::Format_RGB32 && source.format() != QImage::Format_ARGB32) {
            converted = source.convertToFormat(QImage::Format_RGB32);
            pixels = &converted;
        }
        // Width and height swap: a 40x20 source gives a 20x40 target.
        target = NewPixelImage(pixels->height(), pixels->width(), pixels->format());
        if (target.isNull())
            throw EPictureError(QStringLiteral("Out of memory for a bitmap of %1x%2")
                                    .arg(pixels->height())
                                    .arg(pixels->width()));
        // bytesPerLine / 4 is each row's stride counted in 32-bit pixels.
        const ConstPixelGrid32 from{reinterpret_cast<const std::uint32_t*>(pixels->constBits()),
                                    pixels->bytesPerLine() / 4, pixels->width(), pixels->height()};
        const PixelGrid32 to{reinterpret_cast<std::uint32_t*>(target.bits()), target.bytesPerLine() / 4,
                             target.width(), target.height()};
        if (direction == TurnDirection::Left)
            RotatePixelsLeft(from, to);
        else
            RotatePixelsRight(from, to);
    }
    turned->SetImage(std::move(target));
    turned->SetPixelFormat(pf32bit);
    bitmap.AssignBitmap(*turned);
}
} // namespace

void RotateBitmapLeft(TBitmap& bitmap)
{
    TurnBitmap(bitmap, TurnDirection::Left);
}

void RotateBitmapRight(TBitmap& bitmap)
{
    TurnBitmap(bitmap, TurnDirection::Right);
}

// Works on the bitmap's own image rather than a copy, then calls Modified after the pixels change.
void MirrorBitmap(TBitmap& bitmap, TMirror mirror)
{
    if (bitmap.PixelFormat() != pf32bit)
        bitmap.SetPixelFormat(pf32bit);
    QImage& image = bitmap.MutableImage();
    // A null image has nothing to mirror, and Modified is not called.
    if (image.isNull())
        return;
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
    // bits() gives the bitmap pixels of its own, should they still be shared.
    const PixelGrid32 grid{reinterpret_cast<std::uint32_t*>(image.bits()), image.bytesPerLine() / 4, image.width(),
                           image.height()};
    MirrorPixels(grid, mirror);
    bitmap.Modified();
}
