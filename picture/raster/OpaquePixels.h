#pragma once
// Pictures that are plain opaque 32-bit rasters. Drawing one at its own size
// onto a 32-bit bitmap puts exactly its own pixels there, whatever was under
// them, so the conversions share its pixels instead of painting a copy.
// QImage copies the pixels on the first write to either side.

#include "picture/model/Graphic.h"

#include <QImage>

// The picture's own pixels when it draws as an opaque 32-bit raster (a
// picture that is not transparent, holding Format_RGB32 pixels of its own
// size); null for every other picture.
[[nodiscard]] QImage OpaqueOwnPixels(const TGraphic& graphic);
