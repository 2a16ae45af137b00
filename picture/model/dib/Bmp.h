#pragma once
#include <QByteArray>
#include <QImage>

class QIODevice;

// Decodes a Windows BMP file into an image in the layout of its pixel format.
// Throws EInvalidGraphic for damaged or unsupported data.
[[nodiscard]] QImage ReadBmp(const QByteArray& data);
// Writes the image as a BMP file in its own pixel format.
void WriteBmp(const QImage& image, QIODevice& out);
