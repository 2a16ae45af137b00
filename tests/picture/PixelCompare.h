#pragma once
// Pixel comparisons for the reader tests.

#include "common/TestSupport.h"

#include <QImage>
#include <QString>

class TGraphic;

// The graphic drawn onto a white 32-bit picture of its own size.
[[nodiscard]] QImage RenderOnWhite(const TGraphic& graphic);
// The image laid onto white (alpha blended), in 32 bits.
[[nodiscard]] QImage FlattenOnWhite(const QImage& image);
// The largest difference of one colour channel between two pictures, or -1
// when their sizes differ.
[[nodiscard]] int MaxChannelDifference(const QImage& a, const QImage& b);
