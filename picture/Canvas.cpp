/*
 * Draws onto a TBitmap's pixels through QPainter: filling and framing rectangles, drawing and
 * stretching graphics, copying rectangles, and reading or writing single pixels. Each painting
 * call holds a BitmapPainter for its duration. For palette images it paints through a 32-bit copy,
 * and when it is destroyed it writes the result back and calls Modified on the bitmap. When
 * StretchMode is smHalftone and the size changes, StretchDraw and CopyRect first scale by area
 * averaging and then paint the result unscaled; otherwise QPainter does the scaling.
 */
#include "Canvas.h"

#include "AreaAverage.h"
#include "Bitmap.h"

#include <QPainter>

namespace {
// Paints on a bitmap's pixels and notifies once the painter is done. QPainter
// cannot paint on palette images, so those are painted in 32 bits and mapped
// back onto their own palette.
class BitmapPainter {
public:
    // The painter begins on the bitmap itself or on the 32-bit work copy; the destructor must end
    // it before the work copy is mapped back.
    explicit BitmapPainter(TBitmap& bitmap) : bitmap_(bitmap), indexed_(IsIndexed(bitmap.Image()))
    {
        if (indexed_)
            work_ = bitmap.Image().convertToFormat(QImage::Format_RGB32);
        painter_.begin(indexed_ ? &work_ : &bitmap.MutableImage());
    }
    ~BitmapPainter()
    {
        painter_.end();
        if (indexed_) {
            const QImage& old = bitmap_.Image();
            // Converting to the old format and colour table maps each painted colour onto the
            // bitmap's own palette.
            bitmap_.MutableImage() = work_.convertToFormat(old.format(), old.colorTable());
        }
        bitmap_.Modified();
    }
    BitmapPainter(const BitmapPainter&) = delete;
    BitmapPainter& operator=(const BitmapPainter&) = delete;
    QPainter& operator*() { return painter_; }
    QPainter* operator->() { return &painter_; }

private:
    static bool IsIndexed(const QImage& image)
    {
        return image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Mono;
    }
    TBitmap& bitmap_;
    bool indexed_;
    QImage work_;
    QPainter painter_;
};

// The graphic as it draws itself at its own size: an opaque 24- or 32-bit
// raster as it is, anything else rendered onto transparency (premultiplied,
// so that averaging its four bytes gives the right colour and coverage).
QImage OwnSizePixels(const TGraphic& graphic)
{
    const QImage raster = graphic.RasterImage();
    // Only unpadded opaque formats are passed through as they are; transparent or other graphics
    // are rendered so their coverage reaches the averaging.
    const bool opaque = raster.format() == QImage::Format_RGB32 || raster.format() == QImage::Format_BGR888;
    if (!raster.isNull() && opaque && !graphic.Transparent())
        return raster;
    QImage rendered(graphic.Width(), graphic.Height(), QImage::Format_ARGB32_Premultiplied);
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

void TCanvas::FillRect(const TRect& r)
{
    // A clear brush, an empty bitmap or an empty rectangle paints nothing and leaves Modified
    // uncalled.
    if (Brush.Style == bsClear || owner_.Empty() || r.IsEmpty())
        return;
    BitmapPainter painter(owner_);
    painter->fillRect(r.ToQRect(), ToQColor(Brush.Color));
}

void TCanvas::FrameRect(const TRect& r)
{
    if (Brush.Style == bsClear || owner_.Empty() || r.IsEmpty())
        return;
    BitmapPainter painter(owner_);
    const QColor c = ToQColor(Brush.Color);
    const QRect q = r.ToQRect();
    // Four one-pixel strips. QRect's bottom and right are the last pixels inside, so the frame
    // lies within the rectangle.
    painter->fillRect(QRect(q.left(), q.top(), q.width(), 1), c);
    painter->fillRect(QRect(q.left(), q.bottom(), q.width(), 1), c);
    painter->fillRect(QRect(q.left(), q.top(), 1, q.height()), c);
    painter->fillRect(QRect(q.right(), q.top(), 1, q.height()), c);
}

void TCanvas::Draw(int x, int y, const TGraphic& graphic)
{
    // The destination has the graphic's own size, so StretchDraw never takes the halftone path
    // from here.
    StretchDraw({x, y, x + graphic.Width(), y + graphic.Height()}, graphic);
}

void TCanvas::StretchDraw(const TRect& dest, const TGraphic& graphic)
{
    if (owner_.Empty() || graphic.Empty() || dest.IsEmpty())
        return;
    // Halftone scaling applies only when the size actually changes; same-size draws go straight to
    // the graphic's own Draw.
    if (StretchMode == smHalftone && (dest.Width() != graphic.Width() || dest.Height() != graphic.Height())) {
        const QImage scaled = HalftoneScaled(OwnSizePixels(graphic), dest);
        BitmapPainter painter(owner_);
        painter->drawImage(QPoint(dest.Left, dest.Top), scaled);
        return;
    }
    BitmapPainter painter(owner_);
    graphic.Draw(*painter, dest.ToQRect());
}

void TCanvas::CopyRect(const TRect& dest, const TBitmap& source, const TRect& sourceRect)
{
    if (owner_.Empty() || source.Empty() || dest.IsEmpty() || sourceRect.IsEmpty())
        return;
    if (StretchMode == smHalftone &&
        (dest.Width() != sourceRect.Width() || dest.Height() != sourceRect.Height())) {
        const QImage scaled = HalftoneScaled(source.Image().copy(sourceRect.ToQRect()), dest);
        BitmapPainter painter(owner_);
        // Source composition replaces the destination pixels, alpha included, instead of blending
        // onto them as StretchDraw does.
        painter->setCompositionMode(QPainter::CompositionMode_Source);
        painter->drawImage(QPoint(dest.Left, dest.Top), scaled);
        return;
    }
    BitmapPainter painter(owner_);
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->drawImage(dest.ToQRect(), source.Image(), sourceRect.ToQRect());
}

TColor TCanvas::Pixel(int x, int y) const
{
    const QImage& image = owner_.Image();
    // Outside the bitmap the result is clNone rather than a colour.
    if (!image.valid(x, y))
        return clNone;
    return ColorFromRgb(image.pixel(x, y));
}

void TCanvas::SetPixel(int x, int y, TColor color)
{
    QImage& image = owner_.MutableImage();
    // Coordinates outside the bitmap are ignored and do not call Modified.
    if (!image.valid(x, y))
        return;
    image.setPixelColor(x, y, ToQColor(color));
    owner_.Modified();
}

// Always the whole bitmap.
TRect TCanvas::ClipRect() const { return {0, 0, owner_.Width(), owner_.Height()}; }
