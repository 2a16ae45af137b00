#pragma once
// Views of raw pixel rows for the raster routines: 3 bytes per pixel
// (blue, green, red) or 4 (blue, green, red, fourth byte).

#include <QImage>
#include <cstddef>
#include <cstdint>

struct ConstByteGrid {
    const std::uint8_t* bits = nullptr;
    std::ptrdiff_t stride = 0; // bytes from one row to the next
    int width = 0;
    int height = 0;
    int bytesPerPixel = 4;

    [[nodiscard]] const std::uint8_t* Row(int y) const { return bits + static_cast<std::ptrdiff_t>(y) * stride; }
};

struct ByteGrid {
    std::uint8_t* bits = nullptr;
    std::ptrdiff_t stride = 0;
    int width = 0;
    int height = 0;
    int bytesPerPixel = 4;

    [[nodiscard]] std::uint8_t* Row(int y) const { return bits + static_cast<std::ptrdiff_t>(y) * stride; }
    [[nodiscard]] operator ConstByteGrid() const { return {bits, stride, width, height, bytesPerPixel}; }
};

// 3 for Format_BGR888, 4 for the 32-bit formats with blue in the lowest byte,
// 0 for every other layout.
[[nodiscard]] int GridBytesPerPixel(QImage::Format format);
[[nodiscard]] ConstByteGrid GridOf(const QImage& image);
[[nodiscard]] ByteGrid GridOf(QImage& image);
// The image itself when its layout is one of the two, else a 32-bit copy.
[[nodiscard]] QImage InGridLayout(const QImage& image);
// A new image of the size and format, or an error that names the size.
[[nodiscard]] QImage AllocateImage(int width, int height, QImage::Format format);
