/*
 * Maps a libjpeg header onto 8x8 blocks and MCUs. GridOf rounds each component's samples up to
 * whole blocks as libjpeg does. The other functions turn pixel rectangles into MCU boxes and back,
 * widen boxes, count the picture's blocks inside them and allocate zeroed coefficients for a box.
 * Boxes are exclusive on the right and bottom, in MCUs of 8*maxH by 8*maxV pixels.
 */
#include "JpegBlockGrid.h"

#include <algorithm>

#include <jpeglib.h>

std::int64_t TJpegGrid::BlockCount() const
{
    std::int64_t blocks = 0;
    for (const TJpegComponentGrid& c : components)
        blocks += std::int64_t{c.widthInBlocks} * c.heightInBlocks;
    return blocks;
}

TJpegGrid GridOf(const jpeg_decompress_struct& cinfo)
{
    TJpegGrid grid;
    grid.size = QSize(static_cast<int>(cinfo.image_width), static_cast<int>(cinfo.image_height));
    for (int i = 0; i < cinfo.num_components; ++i) {
        grid.maxH = std::max(grid.maxH, cinfo.comp_info[i].h_samp_factor);
        grid.maxV = std::max(grid.maxV, cinfo.comp_info[i].v_samp_factor);
    }
    // Both maxima must be known before this loop, as each component's count divides by them.
    // Example: 100 pixels wide with maxH 2 gives (100+15)/16 = 7 blocks across for h 1, and
    // (200+15)/16 = 13 for h 2.
    for (int i = 0; i < cinfo.num_components; ++i) {
        const jpeg_component_info& c = cinfo.comp_info[i];
        // As libjpeg has them: the component's samples, rounded up to blocks.
        const auto across = (std::int64_t{grid.size.width()} * c.h_samp_factor + 8 * grid.maxH - 1) / (8 * grid.maxH);
        const auto down = (std::int64_t{grid.size.height()} * c.v_samp_factor + 8 * grid.maxV - 1) / (8 * grid.maxV);
        grid.components.push_back({c.h_samp_factor, c.v_samp_factor, static_cast<int>(across), static_cast<int>(down)});
    }
    return grid;
}

TMcuBox McuBoxCovering(const TJpegGrid& grid, const TRect& pixels)
{
    const TRect on = IntersectRect(pixels, {0, 0, grid.size.width(), grid.size.height()});
    if (on.IsEmpty())
        return {};
    // Left and top round down and right and bottom round up, so partly covered MCUs are included:
    // with 16-pixel MCUs, pixels 10 to 33 give MCUs 0 to 3.
    return {on.Left / grid.McuWidth(), on.Top / grid.McuHeight(), (on.Right + grid.McuWidth() - 1) / grid.McuWidth(),
            (on.Bottom + grid.McuHeight() - 1) / grid.McuHeight()};
}

TMcuBox Widened(const TJpegGrid& grid, const TMcuBox& box, int by)
{
    return {std::max(0, box.left - by), std::max(0, box.top - by), std::min(grid.McusAcross(), box.right + by),
            std::min(grid.McusDown(), box.bottom + by)};
}

TRect PixelsOf(const TJpegGrid& grid, const TMcuBox& box)
{
    return IntersectRect({box.left * grid.McuWidth(), box.top * grid.McuHeight(), box.right * grid.McuWidth(),
                          box.bottom * grid.McuHeight()},
                         {0, 0, grid.size.width(), grid.size.height()});
}

std::int64_t BlocksIn(const TJpegGrid& grid, const TMcuBox& box)
{
    std::int64_t blocks = 0;
    for (const TJpegComponentGrid& c : grid.components) {
        // The min drops the blocks that only pad the last MCU, so these counts add up to
        // BlockCount for a box of the whole picture.
        const int across = std::min(box.right * c.h, c.widthInBlocks) - box.left * c.h;
        const int down = std::min(box.bottom * c.v, c.heightInBlocks) - box.top * c.v;
        if (across > 0 && down > 0)
            blocks += std::int64_t{across} * down;
    }
    return blocks;
}

TBlockRegion ZeroRegion(const TJpegGrid& grid, const TMcuBox& box)
{
    TBlockRegion region{box, {}};
    for (const TJpegComponentGrid& c : grid.components) {
        // Unlike BlocksIn, this sizes each component by the whole box, padding blocks included.
        TComponentBlocks blocks{box.left * c.h, box.top * c.v, box.Width() * c.h, box.Height() * c.v, {}};
        blocks.blocks.assign(static_cast<std::size_t>(blocks.width) * static_cast<std::size_t>(blocks.height),
                             TCoefficientBlock{});
        region.components.push_back(std::move(blocks));
    }
    return region;
}
