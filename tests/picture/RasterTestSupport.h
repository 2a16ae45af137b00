#pragma once
// Small helpers for the raster tests: bitmaps from pixel lists and back.

#include "picture/model/Bitmap.h"

#include <QImage>
#include <cstdint>
#include <memory>
#include <vector>

// A pf32bit bitmap of width x height whose pixels are given row by row.
[[nodiscard]] inline std::unique_ptr<TBitmap> Bitmap32(int width, int height, const std::vector<QRgb>& pixels)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, pixels[static_cast<size_t>(y * width + x)]);
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetImage(image);
    return bitmap;
}

// A grey pixel: the same value in red, green and blue.
[[nodiscard]] inline QRgb Grey(int v) { return qRgb(v, v, v); }

// A bitmap one pixel high whose greys are given from left to right.
[[nodiscard]] inline std::unique_ptr<TBitmap> GreyRow(const std::vector<int>& values)
{
    std::vector<QRgb> pixels;
    for (int v : values)
        pixels.push_back(Grey(v));
    return Bitmap32(static_cast<int>(values.size()), 1, pixels);
}

// The blue values of row y (any pixel format).
[[nodiscard]] inline std::vector<int> BlueRow(const QImage& image, int y = 0)
{
    std::vector<int> values;
    for (int x = 0; x < image.width(); ++x)
        values.push_back(qBlue(image.pixel(x, y)));
    return values;
}

// A distinct colour for every position, so that any misplaced pixel shows.
[[nodiscard]] inline QImage NumberedImage(int width, int height, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, 0xFF000000u | static_cast<QRgb>((y * 4099 + x) * 2654435761u >> 8));
    return image.convertToFormat(format);
}
