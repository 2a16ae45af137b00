#pragma once
// Photoshop documents (.psd, .pdd): the merged picture that follows the
// layers, raw or PackBits-compressed; bitmap, grey, duotone, indexed, RGB and
// CMYK modes at 8 bits, and 16 bits reduced to 8. Layers themselves and
// extra channels are not read, except the merged picture's transparency
// when a caller asks for it.

#include "picture/model/Bitmap.h"

#include <QByteArray>
#include <QImage>

// Decodes the merged picture of a Photoshop file: Format_Mono (bitmap mode),
// Format_Indexed8 (grey, duotone and indexed), Format_BGR888 (RGB and CMYK).
// Throws EInvalidGraphic for damaged or unsupported data.
[[nodiscard]] QImage ReadPsd(const QByteArray& data);
// The same, except that a grey or RGB document whose merged picture has a
// transparency channel (a negative layer count says so) gives Format_ARGB32
// with that channel as alpha.
[[nodiscard]] QImage ReadPsdWithAlpha(const QByteArray& data);

class TPSDGraphic : public TBitmap {
public:
    [[nodiscard]] std::unique_ptr<TGraphic> Clone() const override;
    void LoadFromStream(QIODevice& stream) override;
    [[nodiscard]] const char* ClassName() const override { return "TPSDGraphic"; }
};
