#pragma once
// TJPEGImage: a JPEG picture, read through libjpeg-turbo. Every colour space
// (greyscale, YCbCr/RGB, CMYK and Adobe's inverted CMYK, YCCK) is decoded
// into 32-bit pixels (Format_RGB32).

#include "picture/model/RasterGraphic.h"

#include <QByteArray>

class TJPEGImage : public TRasterGraphic {
public:
    [[nodiscard]] std::unique_ptr<TGraphic> Clone() const override;
    void Assign(const TGraphic& source) override;
    void LoadFromStream(QIODevice& stream) override;
    [[nodiscard]] const char* ClassName() const override { return "TJPEGImage"; }

    void SetImage(QImage image);

private:
};

// Decodes a JPEG file into a Format_RGB32 image. Throws EInvalidGraphic
// "JPEG error #<code>: <libjpeg's text>" for damaged or truncated data.
[[nodiscard]] QImage ReadJpeg(const uchar* data, size_t size);
[[nodiscard]] inline QImage ReadJpeg(const QByteArray& data)
{
    return ReadJpeg(reinterpret_cast<const uchar*>(data.constData()), static_cast<size_t>(data.size()));
}
