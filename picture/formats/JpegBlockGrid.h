#pragma once
// Where the 8x8 blocks of a JPEG picture lie: its components with their
// sampling, the MCUs (the smallest squares of the picture that hold whole
// blocks of every component) and rectangles of them, and the coefficients of
// the blocks of such a rectangle.

#include "picture/model/Rect.h"

#include <QSize>

#include <array>
#include <cstdint>
#include <vector>

struct jpeg_decompress_struct;

using TCoefficientBlock = std::array<std::int16_t, 64>; // natural (row by row) order, as libjpeg keeps them

struct TJpegComponentGrid {
    int h = 1; // sampling factors
    int v = 1;
    int widthInBlocks = 0; // the blocks that hold the picture; an MCU row may pad them
    int heightInBlocks = 0;
};

struct TJpegGrid {
    QSize size; // the picture as stored
    int maxH = 1;
    int maxV = 1;
    std::vector<TJpegComponentGrid> components;

    [[nodiscard]] int McuWidth() const { return 8 * maxH; }
    [[nodiscard]] int McuHeight() const { return 8 * maxV; }
    [[nodiscard]] int McusAcross() const { return (size.width() + McuWidth() - 1) / McuWidth(); }
    [[nodiscard]] int McusDown() const { return (size.height() + McuHeight() - 1) / McuHeight(); }
    // The blocks that hold the picture, of every component.
    [[nodiscard]] std::int64_t BlockCount() const;
};

// The grid of a file whose header has been read.
[[nodiscard]] TJpegGrid GridOf(const jpeg_decompress_struct& cinfo);

// A rectangle of MCUs; right and bottom exclusive.
struct TMcuBox {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    [[nodiscard]] int Width() const { return right - left; }
    [[nodiscard]] int Height() const { return bottom - top; }
    [[nodiscard]] bool IsEmpty() const { return right <= left || bottom <= top; }
    friend bool operator==(const TMcuBox&, const TMcuBox&) = default;
};

// The MCUs that cover the part of the pixels on the picture; empty when
// none lies on it.
[[nodiscard]] TMcuBox McuBoxCovering(const TJpegGrid& grid, const TRect& pixels);
// The box grown by `by` MCUs on every side, within the picture.
[[nodiscard]] TMcuBox Widened(const TJpegGrid& grid, const TMcuBox& box, int by);
// The picture's pixels in the box.
[[nodiscard]] TRect PixelsOf(const TJpegGrid& grid, const TMcuBox& box);
// The blocks in the box that hold the picture, of every component.
[[nodiscard]] std::int64_t BlocksIn(const TJpegGrid& grid, const TMcuBox& box);

// The blocks of one component in a box of MCUs, those that pad the last
// MCUs of a row or a column included.
struct TComponentBlocks {
    int left = 0; // in the component's blocks
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<TCoefficientBlock> blocks; // row by row

    [[nodiscard]] TCoefficientBlock& At(int x, int y)
    {
        return blocks[static_cast<std::size_t>(y - top) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x - left)];
    }
    [[nodiscard]] const TCoefficientBlock& At(int x, int y) const
    {
        return blocks[static_cast<std::size_t>(y - top) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x - left)];
    }
};

// The coefficients of every block of a box of MCUs, component by component.
struct TBlockRegion {
    TMcuBox box;
    std::vector<TComponentBlocks> components;
};

// A region of the box with every coefficient zero.
[[nodiscard]] TBlockRegion ZeroRegion(const TJpegGrid& grid, const TMcuBox& box);
