#pragma once
// Logos as marks come in: drawn with antialiased edges, with their true
// alpha, or flattened onto a ground as a JPEG file keeps them.

#include <QColor>
#include <QImage>

// An antialiased logo (orange, white and grey shapes, thin strokes among
// them) on a transparent ground: Format_ARGB32, its alpha the truth.
[[nodiscard]] QImage TrueAlphaLogo(int width, int height);

// The logo composed over a ground colour: Format_RGB32.
[[nodiscard]] QImage OnGround(const QImage& logo, QColor ground);

// The picture after a round trip through the program's JPEG writer and
// reader at the given quality.
[[nodiscard]] QImage ThroughJpeg(const QImage& picture, int quality);
