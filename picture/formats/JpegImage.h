#pragma once
// TJPEGImage: a JPEG picture, read through libjpeg-turbo. Every colour space
// (greyscale, YCbCr/RGB, CMYK and Adobe's inverted CMYK, YCCK) is decoded
// into 32-bit pixels (Format_RGB32).

#include "JpegDecode.h"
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
