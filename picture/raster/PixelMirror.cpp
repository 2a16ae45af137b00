#include "PixelMirror.h"

#include "ParallelBands.h"

#include <algorithm>
#include <utility>

namespace {
[[nodiscard]] std::uint32_t* RowOf(const PixelGrid32& grid, int y)
{
    return grid.pixels + static_cast<std::ptrdiff_t>(y) * grid.stride;
}

// Rows y and height - 1 - y trade places, each read backwards when the
// mirror also swaps left and right.
void SwapRowPair(const PixelGrid32& grid, int y, bool reverse)
{
    std::uint32_t* top = RowOf(grid, y);
    std::uint32_t* bottom = RowOf(grid, grid.height - 1 - y);
    if (!reverse) {
        std::swap_ranges(top, top + grid.width, bottom);
        return;
    }
    for (int x = 0; x < grid.width; ++x)
        std::swap(top[x], bottom[grid.width - 1 - x]);
}
} // namespace

void MirrorPixels(PixelGrid32 grid, TMirror mirror)
{
    if (grid.width <= 0 || grid.height <= 0)
        return;
    const long long rowCost = grid.width;
    if (mirror == TMirror::Horizontal) {
        RunInBands(grid.height, rowCost, [&grid](int begin, int end) {
            for (int y = begin; y < end; ++y)
                std::reverse(RowOf(grid, y), RowOf(grid, y) + grid.width);
        });
        return;
    }
    const bool reverse = mirror == TMirror::Both;
    RunInBands(grid.height / 2, 2 * rowCost, [&grid, reverse](int begin, int end) {
        for (int y = begin; y < end; ++y)
            SwapRowPair(grid, y, reverse);
    });
    // The middle row of an odd height stays in place; the half turn still
    // reads it backwards.
    if (reverse && grid.height % 2 == 1) {
        std::uint32_t* middle = RowOf(grid, grid.height / 2);
        std::reverse(middle, middle + grid.width);
    }
}
