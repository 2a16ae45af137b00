#pragma once
// Quarter turns of raw 32-bit pixel arrays. The target is height pixels wide
// and width pixels high; strides are in pixels. Source and target must not
// overlap.

#include <cstddef>
#include <cstdint>

struct PixelGrid32 {
    std::uint32_t* pixels = nullptr;
    std::ptrdiff_t stride = 0; // pixels from one row to the next
    int width = 0;
    int height = 0;
};

struct ConstPixelGrid32 {
    const std::uint32_t* pixels = nullptr;
    std::ptrdiff_t stride = 0;
    int width = 0;
    int height = 0;
};

// Anticlockwise: the pixel at (x, y) lands at (y, width - 1 - x).
void RotatePixelsLeft(ConstPixelGrid32 source, PixelGrid32 target);
// Clockwise: the pixel at (x, y) lands at (height - 1 - y, x).
void RotatePixelsRight(ConstPixelGrid32 source, PixelGrid32 target);
