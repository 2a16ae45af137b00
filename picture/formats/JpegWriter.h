#pragma once
// Writes JPEG files through libjpeg-turbo.

#include "EmbeddedMetadata.h"

#include <QImage>

#include <cstdint>

class QIODevice;

// Compresses the image as a baseline colour JPEG of the given quality (the
// IJG scale, 1 to 100). 32-bit and 24-bit rows go to the encoder as they are;
// other layouts are first converted to 32 bits. The metadata goes into its
// marker segments after the JFIF header: EXIF and XMP in APP1, the ICC
// profile in APP2, IPTC in APP13; a block too large for one segment (the
// profile excepted, which spans several) is left out. Throws EPictureError
// with libjpeg's message when encoding or writing fails.
void WriteJpeg(const QImage& image, int quality, const EmbeddedMetadata& metadata, QIODevice& out);

// How the colour of a JPEG is sampled against its brightness.
enum class TChromaSubsampling : std::uint8_t {
    Half, // 4:2:0, one colour sample to every 2x2 pixels (the encoder's default)
    Full, // 4:4:4, a colour sample to every pixel: sharper colour edges, larger files
};

// The same with the colour sampled as asked.
void WriteJpeg(const QImage& image, int quality, TChromaSubsampling subsampling, const EmbeddedMetadata& metadata,
               QIODevice& out);
