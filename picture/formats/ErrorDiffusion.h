#pragma once
// Maps a true-colour picture onto a fixed palette with Floyd-Steinberg error
// diffusion.

#include <QImage>
#include <QList>
#include <QRgb>

// An 8-bit palette image with the given palette (1 to 256 colours). Colours
// that the palette holds exactly are kept exactly.
[[nodiscard]] QImage DitherToPalette(const QImage& image, const QList<QRgb>& palette);
