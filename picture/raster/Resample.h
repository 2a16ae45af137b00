#pragma once
// Resizing with a resampling kernel (the filters up to Mitchell), in two passes: along
// the rows into an intermediate of the new width and the old height, then
// along the columns. Weights are in units of 1/256; each pass rounds and
// clamps to bytes.

#include "PixelGrid.h"
#include "ResampleFilter.h"

#include <QImage>
#include <cstdint>

// Fills target from the whole of source; both have the same bytes per pixel
// (3 or 4) and every byte of a pixel is resampled. intermediate holds the
// first pass; it is reused between calls of the same sizes and made anew
// otherwise (its pixels need no clearing).
void KernelResampleInto(ConstByteGrid source, ByteGrid target, TResampleFilter filter, QImage& intermediate);

// A new image of width x height in the format of source (Format_BGR888 or a
// 32-bit format).
[[nodiscard]] QImage KernelResampled(const QImage& source, int width, int height, TResampleFilter filter);
