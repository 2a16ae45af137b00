#pragma once
// Resizing by area averaging: each target pixel gets the mean of the source
// pixels it covers, each weighted by the part of it that the target pixel
// covers, rounded to the nearest value (halves up). The arithmetic is exact:
// weights are whole numbers and the mean is one integer division.

#include "PixelGrid.h"

#include <QImage>

// Fills target from the whole of source. Both are 3- or 4-byte grids; a
// 4-byte target of a 4-byte source averages all four bytes, a 4-byte target
// of a 3-byte source gets 255 as its fourth byte.
void AreaAverageInto(ConstByteGrid source, ByteGrid target);

// A new image of width x height in format (Format_BGR888 or a 32-bit format)
// from the whole of source (any format). Null when a side is not positive.
[[nodiscard]] QImage AreaAveraged(const QImage& source, int width, int height, QImage::Format format);
