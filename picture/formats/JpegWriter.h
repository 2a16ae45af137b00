#pragma once
// Writes JPEG files through libjpeg-turbo.

#include <QImage>

class QIODevice;

// Compresses the image as a baseline colour JPEG of the given quality (the
// IJG scale, 1 to 100). 32-bit and 24-bit rows go to the encoder as they are;
// other layouts are first converted to 32 bits. Throws EPictureError with
// libjpeg's message when encoding or writing fails.
void WriteJpeg(const QImage& image, int quality, QIODevice& out);
