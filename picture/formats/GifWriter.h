#pragma once
// Writes GIF files through giflib, reducing true-colour pictures to a
// 256-colour palette that keeps the 20 static Windows colours.

#include <QImage>
#include <QList>
#include <QRgb>

class QIODevice;

// The 20 static colours of the Windows default palette: the first ten and
// the last ten entries of a 256-entry system palette.
[[nodiscard]] const QList<QRgb>& WindowsStaticColors();

// The picture as an 8-bit palette image for a GIF file. A picture of at
// most 8 bits per pixel keeps its own palette; any other gets 256 entries:
// the first ten static colours, 236 colours that an octree quantiser finds
// for it, the last ten static colours; its pixels are mapped with
// Floyd-Steinberg error diffusion.
[[nodiscard]] QImage ToGifPalette(const QImage& image);

// Writes a palette image (Format_Indexed8, 1 to 256 colours) as a GIF file.
// Throws EPictureError with giflib's message when encoding or writing fails.
void WriteGif(const QImage& indexed, QIODevice& out);

// Writes any picture as a GIF file: the file of ToGifPalette(picture), but
// each row is written as soon as it is dithered, while later rows are
// still being dithered, and no index image of the whole picture is kept.
void WriteGifPicture(const QImage& picture, QIODevice& out);
