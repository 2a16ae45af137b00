#pragma once
// Truevision TGA pictures: colour-mapped, true-colour and grey, plain or
// run-length encoded, with either origin.

#include "picture/model/Bitmap.h"

#include <QByteArray>
#include <QImage>

class QIODevice;

// Decodes a TGA file into an image in the layout of its pixel format:
// Format_Indexed8 (colour-mapped and grey), Format_RGB555 (15 and 16 bits),
// Format_BGR888 (24), Format_RGB32 or Format_ARGB32 (32, with alpha).
// Throws EInvalidGraphic for damaged or unsupported data.
[[nodiscard]] QImage ReadTga(const QByteArray& data);

// Writes run-length-encoded TGA from the top row down: type 9 with a
// 256-entry 24-bit colour map for pictures of at most 8 bits, else type 10 at
// 16 (15- and 16-bit pictures), 24 or 32 bits.
void WriteTga(const QImage& image, QIODevice& out);

class TTargaGraphic : public TBitmap {
public:
    [[nodiscard]] std::unique_ptr<TGraphic> Clone() const override;
    void LoadFromStream(QIODevice& stream) override;
    void SaveToStream(QIODevice& stream) const override;
    [[nodiscard]] const char* ClassName() const override { return "TTargaGraphic"; }
};
