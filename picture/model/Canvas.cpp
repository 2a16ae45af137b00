/*
 * Draws onto a TBitmap's image. Each drawing call holds a BitmapPainter for its duration, whose
 * destructor ends painting, maps palette images back and calls Modified, so each call fires one
 * change. Calls on an empty bitmap, with an empty rectangle, or with a clear brush where the brush
 * is used return before any painter opens. Pixel and SetPixel read and write the image directly.
 */
#include "Canvas.h"

#include "Bitmap.h"

#include <QPainter>

namespace {
// Paints on a bitmap's pixels and notifies once the painter is done. QPainter
// cannot paint on palette images, so those are painted in 32 bits and mapped
// back onto their own palette.
class BitmapPainter {
public:
    explicit BitmapPainter(TBitmap& bitmap) : bitmap_(bitmap), indexed_(IsIndexed(bitmap.Image()))
    {
        if (indexed_)
            work_ = bitmap.Image().convertToFormat(QImage::Format_RGB32);
        // Palette images are painted in the 32-bit copy work_; other layouts are painted in place.
        painter_.begin(indexed_ ? &work_ : &bitmap.MutableImage());
    }
    ~BitmapPainter()
    {
        // Ended before work_ is read back, so that all painting is in it.
        painter_.end();
        if (indexed_) {
            const QImage& old = bitmap_.Image();
            // Converting with the old table maps each painted colour onto an entry of the bitmap's
            // own palette.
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

} // namespace

void TCanvas::FillRect(const TRect& r)
{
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
    // Four one-pixel strips (top, bottom, left, right); QRect's bottom and right are the last row
    // and column inside, so the frame covers the rectangle's outermost pixels.
    painter->fillRect(QRect(q.left(), q.top(), q.width(), 1), c);
    painter->fillRect(QRect(q.left(), q.bottom(), q.width(), 1), c);
    painter->fillRect(QRect(q.left(), q.top(), 1, q.height()), c);
    painter->fillRect(QRect(q.right(), q.top(), 1, q.height()), c);
}

void TCanvas::Draw(int x, int y, const TGraphic& graphic)
{
    // StretchDraw at the graphic's own size, so nothing is scaled.
    StretchDraw({x, y, x + graphic.Width(), y + graphic.Height()}, graphic);
}

void TCanvas::StretchDraw(const TRect& dest, const TGraphic& graphic)
{
    if (owner_.Empty() || graphic.Empty() || dest.IsEmpty())
        return;
    BitmapPainter painter(owner_);
    graphic.Draw(*painter, dest.ToQRect());
}

void TCanvas::CopyRect(const TRect& dest, const TBitmap& source, const TRect& sourceRect)
{
    if (owner_.Empty() || source.Empty() || dest.IsEmpty() || sourceRect.IsEmpty())
        return;
    BitmapPainter painter(owner_);
    // Source mode puts the copied pixels, alpha included, in place of the destination's instead of
    // blending them.
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->drawImage(dest.ToQRect(), source.Image(), sourceRect.ToQRect());
}

void TCanvas::DrawPixels(int x, int y, const QImage& pixels, TPixelDrawing drawing)
{
    if (owner_.Empty() || pixels.isNull())
        return;
    BitmapPainter painter(owner_);
    if (drawing == TPixelDrawing::Replace)
        painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->drawImage(QPoint(x, y), pixels);
}

TColor TCanvas::Pixel(int x, int y) const
{
    const QImage& image = owner_.Image();
    // valid is false outside the image and on a null one: reading then gives clNone, and writing
    // does nothing.
    if (!image.valid(x, y))
        return clNone;
    return ColorFromRgb(image.pixel(x, y));
}

void TCanvas::SetPixel(int x, int y, TColor color)
{
    QImage& image = owner_.MutableImage();
    if (!image.valid(x, y))
        return;
    image.setPixelColor(x, y, ToQColor(color));
    // No BitmapPainter is involved here, so the change is announced directly.
    owner_.Modified();
}

TRect TCanvas::ClipRect() const { return {0, 0, owner_.Width(), owner_.Height()}; }
