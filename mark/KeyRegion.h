#pragma once
// The colour key as a window shape: the region of an image's pixels that do
// not have the key colour.

#include <QImage>
#include <QRegion>

// Pixels whose red, green and blue equal the key's are outside; all others,
// whatever their alpha, are inside. Coordinates are the image's.
[[nodiscard]] QRegion KeyedRegion(const QImage& image, QRgb key);
