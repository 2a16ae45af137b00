#pragma once
// Writes JPEG 2000 pictures as JP2 files through OpenJPEG.

#include "EmbeddedMetadata.h"

#include <QImage>

class QIODevice;

// The compression ratio for a lossy picture of width x height with the given
// number of 8-bit components at a quality of 1 to 100:
// N / (N * 100 / (115 - quality)^2 + 550 + 142 * (components - 1)),
// N = width * height * components.
[[nodiscard]] double Jp2CompressionRatio(int width, int height, int components, int quality);

// Writes a lossy JP2 file at the ratio above: four 8-bit components for a
// 32-bit picture (the fourth marked as alpha), three for a 24-bit one, and a
// picture of any other depth converted to 24 bits first. Encodes on every
// core. The ICC profile goes into the header's colour box ("colr")
// (method 2; without one the header names sRGB); EXIF, IPTC and XMP follow
// the code stream in the UUID boxes that JP2 readers know. Throws
// EPictureError with "Failed to create JPEG 2000 image struct for saving" or
// "JPEG 2000 image encoding failed" (with OpenJPEG's message).
void WriteJp2(const QImage& image, int quality, const EmbeddedMetadata& metadata, QIODevice& out);
