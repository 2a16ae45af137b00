#pragma once
// TJPEGImage: a JPEG picture, read through libjpeg-turbo. Every colour space
// (greyscale, YCbCr/RGB, CMYK and Adobe's inverted CMYK, YCCK) is decoded
// into 32-bit pixels (Format_RGB32).

#include "../Graphic.h"

#include <QByteArray>

class TJPEGImage : public TGraphic {
public:
    [[nodiscard]] int Width() const override { return image_.width(); }
    [[nodiscard]] int Height() const override { return image_.height(); }
    [[nodiscard]] QImage RasterImage() const override { return image_; }
    void Draw(QPainter& painter, const QRect& dest) const override;
    [[nodiscard]] std::unique_ptr<TGraphic> Clone() const override;
    void Assign(const TGraphic& source) override;
    void LoadFromStream(QIODevice& stream) override;
    [[nodiscard]] const char* ClassName() const override { return "TJPEGImage"; }

    [[nodiscard]] const QImage& Image() const { return image_; }
    void SetImage(QImage image);

private:
    QImage image_;
};

// Decodes a JPEG file into a Format_RGB32 image. Throws EInvalidGraphic
// "JPEG error #<code>: <libjpeg's text>" for damaged or truncated data.
[[nodiscard]] QImage ReadJpeg(const uchar* data, size_t size);
[[nodiscard]] inline QImage ReadJpeg(const QByteArray& data)
{
    return ReadJpeg(reinterpret_cast<const uchar*>(data.constData()), static_cast<size_t>(data.size()));
}
