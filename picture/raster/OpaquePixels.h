#pragma once
// Pictures that are plain opaque rasters. Drawing one at its own size onto a
// 32-bit bitmap puts exactly its own pixels there, in 32 bits, whatever was
// under them, so the conversions take those pixels instead of painting:
// 32-bit pixels are shared (QImage copies them on the first write to either
// side), 24-bit ones are widened straight into the new bitmap's memory.

#include "picture/model/Graphic.h"

#include <QImage>

// What drawing the picture at its own size onto a 32-bit bitmap gives, in
// Format_RGB32, for a picture that is not transparent (nor an icon or a
// metafile) holding pixels of its own size in Format_RGB32 (then shared),
// Format_BGR888 or Format_RGB888; null for every other picture. Throws
// EPictureError when the memory cannot be had.
[[nodiscard]] QImage OpaquePixelsIn32Bits(const TGraphic& graphic);
