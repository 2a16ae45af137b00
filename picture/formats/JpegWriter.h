#pragma once
// Writes JPEG files through libjpeg-turbo.

#include "EmbeddedMetadata.h"

#include <QImage>

class QIODevice;

// Compresses the image as a baseline colour JPEG of the given quality (the
// IJG scale, 1 to 100). 32-bit and 24-bit rows go to the encoder as they are;
// other layouts are first converted to 32 bits. The metadata goes into its
// marker segments after the JFIF header: EXIF and XMP in APP1, the ICC
// profile in APP2, IPTC in APP13; a block too large for one segment (the
// profile excepted, which spans several) is left out. Throws EPictureError
// with libjpeg's message when encoding or writing fails.
void WriteJpeg(const QImage& image, int quality, const EmbeddedMetadata& metadata, QIODevice& out);
