#pragma once
// Pictures that carry their own alpha (straight, not premultiplied, in
// Format_ARGB32): telling them apart, resizing them without the colour of
// invisible pixels bleeding into visible ones, and reducing their colours.

#include <QImage>

// True when the image has an alpha channel and some pixel is not fully opaque.
[[nodiscard]] bool HasTranslucentPixels(const QImage& image);

// The image as Format_ARGB32 at width x height, resized by area averaging of
// the premultiplied pixels, so that a pixel's colour weighs by its alpha.
// Null when a side is not positive.
[[nodiscard]] QImage HalftoneKeepingAlpha(const QImage& image, int width, int height);

// The image's colours reduced as an 8-bit bitmap reduces them, each pixel
// keeping its own alpha; Format_ARGB32.
[[nodiscard]] QImage ReducedColoursKeepingAlpha(const QImage& image);
