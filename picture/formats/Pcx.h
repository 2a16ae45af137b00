#pragma once
// ZSoft Paintbrush (PCX) pictures: 1, 2, 4 and 8 bits in one plane, 1-bit
// EGA planes (2 to 4), 24-bit RGB and 32-bit RGBA planes, run-length encoded
// or plain. Word screen captures (.scr) are the same format.

#include "picture/model/Bitmap.h"

#include <QByteArray>
#include <QImage>

// Decodes a PCX file into an image in the layout of its pixel format:
// Format_Mono (1 bit), Format_Indexed8 with the file's palette (2 to 8 bits),
// Format_BGR888 (24 bits) or Format_ARGB32 (32 bits). Throws EInvalidGraphic
// for damaged or unsupported data.
[[nodiscard]] QImage ReadPcx(const QByteArray& data);

class TPCXGraphic : public TBitmap {
public:
    [[nodiscard]] std::unique_ptr<TGraphic> Clone() const override;
    void LoadFromStream(QIODevice& stream) override;
    [[nodiscard]] const char* ClassName() const override { return "TPCXGraphic"; }
};
