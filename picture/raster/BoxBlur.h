#pragma once
// A soft blur for shadows: three box blurs in each direction, which come
// close to a Gaussian of the same spread, on premultiplied pixels so that
// colour does not bleed from transparent ones.

#include <QImage>

// The image (Format_ARGB32_Premultiplied) blurred in place with a spread of
// about radius pixels; the pixels beyond its edges count as transparent.
// Nothing happens for a radius below half a pixel.
void BoxBlurInPlace(QImage& image, double radius);
