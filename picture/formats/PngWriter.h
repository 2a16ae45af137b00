#pragma once
// Writes PNG files through libpng.

#include "EmbeddedMetadata.h"

#include <QImage>
#include <QRgb>
#include <optional>

class QIODevice;

struct PngWriteOptions {
    int compressionLevel = 8; // zlib level, 0 to 9
    // When set, this colour is stored as the single transparent colour.
    std::optional<QRgb> transparentColor;
    // Written before the pixels: the profile in iCCP, EXIF in eXIf, XMP in an
    // iTXt "XML:com.adobe.xmp", IPTC in a zTXt "Raw profile type iptc". A
    // profile that libpng finds unfit for the picture is left out.
    EmbeddedMetadata metadata;
};

// Writes the image as a PNG file. Palette images (1 bit, and 8 bits with at
// most 16 or at most 256 colours) are written with their palette at 1, 4 or
// 8 bits per pixel; 32-bit pictures with alpha whose pixels are not all
// opaque as 8-bit RGBA; everything else as 8-bit RGB. Throws EPictureError with
// libpng's message when encoding or writing fails.
void WritePng(const QImage& image, const PngWriteOptions& options, QIODevice& out);
