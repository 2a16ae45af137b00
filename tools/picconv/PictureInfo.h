#pragma once
// The one-line description that `picconv --info` prints.

#include "picture/model/Bitmap.h"

#include <QString>

// "WIDTHxHEIGHT pfBITS transparent=0|1 mode=auto|fixed color=RRGGBB"; the
// colour is the one the bitmap reports as transparent, as red, green, blue.
[[nodiscard]] QString DescribeBitmap(const TBitmap& bitmap);

// The pixel format's own name: "pf32bit", "pfDevice", ...
[[nodiscard]] QString PixelFormatName(TPixelFormat pf);
