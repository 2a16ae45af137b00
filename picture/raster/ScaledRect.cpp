// The rectangle of a bitmap scaled to a given side or percentage.
#include "raster.h"

#include "picture/model/MulDiv.h"

namespace {
// The other side scales in proportion: 400x300 with height 150 gives width MulDiv(400, 150, 300) =
// 200.
[[nodiscard]] TRect HeightSet(int w, int h, int value) { return {0, 0, MulDiv(w, value, h), value}; }
[[nodiscard]] TRect WidthSet(int w, int h, int value) { return {0, 0, value, MulDiv(h, value, w)}; }
} // namespace

TRect FitToLongerSide(int width, int height, int longer)
{
    // Ties go to width: 100x100 with longer 50 gives 50x50.
    return width >= height ? WidthSet(width, height, longer) : HeightSet(width, height, longer);
}

void ScaledBitmapRect(const TBitmap& bitmap, TScaleMode mode, int value, TRect& rect)
{
    TRect bounds;
    BitmapBounds(&bitmap, bounds);
    const int w = bounds.Width();
    const int h = bounds.Height();
    switch (mode) {
    case TScaleMode::Height: rect = HeightSet(w, h, value); break;
    case TScaleMode::Width: rect = WidthSet(w, h, value); break;
    case TScaleMode::LongerSide: rect = FitToLongerSide(w, h, value); break;
    // Both sides scale by the same percentage: 200 percent of 30x20 gives 60x40.
    case TScaleMode::Percent: rect = {0, 0, MulDiv(w, value, 100), MulDiv(h, value, 100)}; break;
    default: break;
    }
}
