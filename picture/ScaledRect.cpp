// The rectangle of a bitmap scaled to a given side or percentage.
#include "raster.h"

#include "MulDiv.h"

// Mode 0 fixes the height, mode 1 the width, mode 2 the longer side, and mode 3 scales both by
// value percent. Any other mode leaves rect as it was. Example: 400x300 with mode 0 and value 150
// gives a width of 400 * 150 / 300 = 200.
void ScaledBitmapRect(const TBitmap& bitmap, std::uint8_t mode, int value, TRect& rect)
{
    TRect bounds;
    BitmapBounds(&bitmap, bounds);
    const int w = bounds.Width();
    const int h = bounds.Height();
    const auto heightSet = [&] { rect = {0, 0, MulDiv(w, value, h), value}; };
    const auto widthSet = [&] { rect = {0, 0, value, MulDiv(h, value, w)}; };
    switch (mode) {
    case 0: heightSet(); break;
    case 1: widthSet(); break;
    case 2:
        if (w >= h)
            widthSet();
        else
            heightSet();
        break;
    case 3: rect = {0, 0, MulDiv(w, value, 100), MulDiv(h, value, 100)}; break;
    default: break;
    }
}
