#pragma once
// TCanvas: the drawing surface of a bitmap. Each drawing call paints into the
// bitmap's pixels and then fires the bitmap's change notification.

#include "Color.h"
#include "Rect.h"

class QImage;

class TBitmap;
class TGraphic;

enum TBrushStyle { bsSolid, bsClear };
enum TPenStyle { psSolid, psDash, psClear };
// How DrawPixels puts pixels down: over what is there (their alpha blended),
// or in place of it.
enum class TPixelDrawing { Blend, Replace };

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
};

struct TPen {
    TColor Color = clBlack;
    TPenStyle Style = psSolid;
};

class TCanvas {
public:
    explicit TCanvas(TBitmap& owner) : owner_(owner) {}
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TBrush Brush;
    TPen Pen;

    void FillRect(const TRect& r);
    void FrameRect(const TRect& r);
    void Draw(int x, int y, const TGraphic& graphic);
    void StretchDraw(const TRect& dest, const TGraphic& graphic);
    // Copies a rectangle of another bitmap's pixels into dest (scaled when sizes differ).
    void CopyRect(const TRect& dest, const TBitmap& source, const TRect& sourceRect);
    // Puts an image's pixels down with their top-left corner at (x, y).
    void DrawPixels(int x, int y, const QImage& pixels, TPixelDrawing drawing);
    [[nodiscard]] TColor Pixel(int x, int y) const;
    void SetPixel(int x, int y, TColor color);
    [[nodiscard]] TRect ClipRect() const;

private:
    TBitmap& owner_;
};
