#pragma once
// TBitmap: the raster graphic. Pixels live in a QImage whose format has the
// byte layout of the pixel format; a copy shares storage until either side
// changes (QImage implicit sharing), so it behaves as a copy.

#include "Canvas.h"
#include "Color.h"
#include "Graphic.h"
#include "PixelFormat.h"

#include <memory>

class TBitmap : public TGraphic {
public:
    TBitmap();
    ~TBitmap() override;

    // A bitmap may be sized in one direction only (3 x 0); it then has no pixels.
    [[nodiscard]] int Width() const override { return image_.isNull() ? width_ : image_.width(); }
    [[nodiscard]] int Height() const override { return image_.isNull() ? height_ : image_.height(); }
    void SetWidth(int w) { SetSize(w, Height()); }
    void SetHeight(int h) { SetSize(Width(), h); }
    // Keeps the pixels that still fit; the added area takes the canvas brush colour.
    void SetSize(int w, int h);

    [[nodiscard]] TPixelFormat PixelFormat() const { return pixelFormat_; }
    void SetPixelFormat(TPixelFormat pf);

    [[nodiscard]] TColor TransparentColor() const;
    // Setting a colour fixes the transparent mode.
    void SetTransparentColor(TColor c);
    [[nodiscard]] TTransparentMode TransparentMode() const { return transparentMode_; }
    void SetTransparentMode(TTransparentMode mode);

    [[nodiscard]] QList<QRgb> Palette() const override { return image_.colorTable(); }
    void SetPalette(const QList<QRgb>& palette);

    [[nodiscard]] TCanvas& Canvas() { return *canvas_; }

    // Row access. Writing through ScanLine does not notify; call Modified().
    [[nodiscard]] uchar* ScanLine(int y);
    [[nodiscard]] const uchar* ScanLine(int y) const;
    void Modified() { Changed(); }

    [[nodiscard]] const QImage& Image() const { return image_; }
    [[nodiscard]] QImage& MutableImage() { return image_; }
    // Takes an image as the pixels; the pixel format follows its layout
    // (images in other layouts are converted to 32 bits).
    void SetImage(QImage image);
    // Takes an image as the pixels keeping its alpha: an image with an alpha
    // channel is held as Format_ARGB32 (straight alpha) in pf32bit; one
    // without is taken as SetImage takes it. Only marks keep alpha; the
    // pictures the main window shows never do.
    void SetImageKeepingAlpha(QImage image);
    // True while the pixels carry an alpha channel (SetImageKeepingAlpha).
    [[nodiscard]] bool HasAlphaChannel() const { return image_.format() == QImage::Format_ARGB32; }

    [[nodiscard]] QImage RasterImage() const override { return image_; }
    void Draw(QPainter& painter, const QRect& dest) const override;
    [[nodiscard]] std::unique_ptr<TGraphic> Clone() const override;
    void Assign(const TGraphic& source) override;
    void LoadFromStream(QIODevice& stream) override;
    void SaveToStream(QIODevice& stream) const override;
    [[nodiscard]] const char* ClassName() const override { return "TBitmap"; }

    // Copies everything a bitmap has: pixels, size, format, palette, transparency.
    void AssignBitmap(const TBitmap& source);

    // The image with the transparent colour made fully transparent.
    [[nodiscard]] QImage MaskedImage() const;

private:
    QImage image_;
    int width_ = 0;
    int height_ = 0;
    TPixelFormat pixelFormat_ = pfDevice;
    TColor transparentColor_ = clNone;
    TTransparentMode transparentMode_ = tmAuto;
    std::unique_ptr<TCanvas> canvas_;
};
