#pragma once
// The rows of any picture as 32-bit pixels (0xAARRGGBB), one at a time: the
// picture's own rows when it is 32-bit already, else one row converted into
// a buffer of the caller's. No converted copy of the whole picture is made.

#include <QImage>
#include <QRgb>

#include <vector>

class Rgb32Rows {
public:
    explicit Rgb32Rows(const QImage& image)
        : image_(image),
          direct_(image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32)
    {
    }

    // Row y as 32-bit pixels. The pointer stays good until the next call
    // with the same buffer. Safe on several threads, each with its own buffer.
    [[nodiscard]] const QRgb* Row(int y, std::vector<QRgb>& buffer) const
    {
        if (direct_)
            return reinterpret_cast<const QRgb*>(image_.constScanLine(y));
        const QImage one(image_.constScanLine(y), image_.width(), 1, image_.bytesPerLine(), image_.format());
        if (image_.format() == QImage::Format_Indexed8 || image_.format() == QImage::Format_Mono ||
            image_.format() == QImage::Format_MonoLSB) {
            QImage withTable = one;
            withTable.setColorTable(image_.colorTable());
            Store(withTable.convertToFormat(QImage::Format_RGB32), buffer);
        } else {
            Store(one.convertToFormat(QImage::Format_RGB32), buffer);
        }
        return buffer.data();
    }

    [[nodiscard]] int Width() const { return image_.width(); }
    [[nodiscard]] int Height() const { return image_.height(); }

private:
    void Store(const QImage& row, std::vector<QRgb>& buffer) const
    {
        const auto* pixels = reinterpret_cast<const QRgb*>(row.constScanLine(0));
        buffer.assign(pixels, pixels + image_.width());
    }

    const QImage& image_;
    bool direct_;
};
