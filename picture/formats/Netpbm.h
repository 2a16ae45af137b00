#pragma once
// Netpbm pictures: portable bit maps, grey maps and pixel maps (P1 to P6),
// in text or binary form, with sample values up to 65535.

#include "picture/model/Bitmap.h"

#include <QByteArray>
#include <QImage>

// The layout of a pixel map's pixels once read.
enum class NetpbmColour { Bgr24, Rgb32 };

// Decodes the first picture of a Netpbm file: Format_Mono for bit maps,
// Format_Indexed8 with a grey ramp for grey maps, Format_BGR888 (or, on
// request, Format_RGB32) for pixel maps; samples are scaled to 8 bits.
// Throws EInvalidGraphic for damaged or unsupported data.
[[nodiscard]] QImage ReadNetpbm(const QByteArray& data, NetpbmColour colour = NetpbmColour::Bgr24);

class TPPMGraphic : public TBitmap {
public:
    [[nodiscard]] std::unique_ptr<TGraphic> Clone() const override;
    void LoadFromStream(QIODevice& stream) override;
    // Pixel maps read straight into 32-bit pixels.
    void LoadFromStreamFor32Bits(QIODevice& stream) override;
    [[nodiscard]] const char* ClassName() const override { return "TPPMGraphic"; }
};
