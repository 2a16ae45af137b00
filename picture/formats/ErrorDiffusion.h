#pragma once
// Maps a true-colour picture onto a fixed palette with Floyd-Steinberg error
// diffusion.

#include <QImage>
#include <QList>
#include <QRgb>

#include <functional>

// An 8-bit palette image with the given palette (1 to 256 colours). Colours
// that the palette holds exactly are kept exactly.
[[nodiscard]] QImage DitherToPalette(const QImage& image, const QList<QRgb>& palette);

// Takes one dithered row: its number and its palette indices, which stay
// good only during the call.
using DitheredRowSink = std::function<void(int y, const uchar* indices)>;

// The same dither, handing each row to take as soon as it is done, in order
// from the top, one call at a time (on whichever thread dithered the row),
// so that no index image of the whole picture is kept. An exception from
// take stops the dither and reaches the caller.
void DitherRowsToPalette(const QImage& image, const QList<QRgb>& palette, const DitheredRowSink& take);
