#pragma once
// Window shapes: the region of an image's pixels that an exact colour key
// keeps, or that are opaque enough to show.

#include <QImage>
#include <QRegion>

// Pixels whose red, green and blue equal the key's are outside; all others,
// whatever their alpha, are inside. Coordinates are the image's.
[[nodiscard]] QRegion KeyedRegion(const QImage& image, QRgb key);

// Pixels whose alpha is at least threshold (1 to 255) are inside; the image
// is a premultiplied one, as KeyedMark gives it.
[[nodiscard]] QRegion AlphaRegion(const QImage& premultiplied, int threshold);
