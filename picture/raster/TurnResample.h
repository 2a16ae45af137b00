#pragma once
// A picture turned by any angle and resized in one resampling: each pixel of
// the result is taken from the source through the Mitchell kernel, widened
// by the shrink factor where the picture shrinks, so a logo turned and laid
// at its final size is resampled once, never first resized and then turned.

#include <QImage>
#include <QSize>
#include <QSizeF>

// The size of the box around a width x height rectangle turned by degrees,
// rounded up to whole pixels.
[[nodiscard]] QSize TurnedBounds(QSize size, double degrees);

// The source (any format; taken as premultiplied ARGB) resized to size and
// turned by degrees (clockwise on the screen) about its centre, which lies
// at the centre of the result; the result is TurnedBounds(size, degrees)
// large, Format_ARGB32_Premultiplied, transparent outside the turned picture.
[[nodiscard]] QImage TurnedResampled(const QImage& source, QSize size, double degrees);
