#pragma once
// Mirrors of raw 32-bit pixel arrays, in place: the pixel operations beside
// the quarter turns. A mirror about both axes is the half turn.

#include "PixelRotation.h"

#include <cstdint>

enum class TMirror : std::uint8_t {
    Horizontal, // left and right swap: (x, y) goes to (width - 1 - x, y)
    Vertical,   // top and bottom swap: (x, y) goes to (x, height - 1 - y)
    Both,       // the half turn: (x, y) goes to (width - 1 - x, height - 1 - y)
};

void MirrorPixels(PixelGrid32 grid, TMirror mirror);
