#pragma once
// JPEG files for the tests of copies made in a photo's own blocks: files as
// cameras write them (a photo-like picture in any sampling, quality,
// progression, restart interval and coding, with an orientation tag), taken
// apart block by block through libjpeg's coefficient API, and encoded again
// whole with another file's own tables and sampling.

#include "picture/model/Rect.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <array>
#include <cstdint>
#include <ostream>
#include <vector>

enum class TJpegSampling : std::uint8_t { S420, S422, S444, Grey };

struct TJpegMaking {
    QSize size{160, 120};
    TJpegSampling sampling = TJpegSampling::S420;
    int quality = 95;
    bool progressive = false;
    int restartInterval = 0; // MCUs between restart markers; 0: none
    bool optimise = false;   // Huffman tables made for the picture
    bool arithmetic = false;
    int orientation = 1; // the EXIF tag; 1 writes no EXIF
};

// The file, of PhotoLikeImage's picture of the size.
[[nodiscard]] QByteArray CameraLikeJpeg(const TJpegMaking& making);

struct TJpegComponentBlocks {
    int h = 1;
    int v = 1;
    int widthInBlocks = 0; // the blocks that hold the picture
    int heightInBlocks = 0;
    std::array<std::uint16_t, 64> quantisation{};
    std::vector<std::array<std::int16_t, 64>> blocks; // widthInBlocks per row

    [[nodiscard]] const std::array<std::int16_t, 64>& At(int x, int y) const
    {
        return blocks[static_cast<std::size_t>(y) * static_cast<std::size_t>(widthInBlocks) + static_cast<std::size_t>(x)];
    }
};

// A file as libjpeg reads it block by block.
struct TJpegFileBlocks {
    bool read = false; // false when libjpeg failed; the test has failed then
    QSize size;
    int maxH = 1;
    int maxV = 1;
    bool progressive = false;
    bool arithmetic = false;
    unsigned restartInterval = 0;
    int scans = 0;
    std::vector<TJpegComponentBlocks> components;

    [[nodiscard]] int McuWidth() const { return 8 * maxH; }
    [[nodiscard]] int McuHeight() const { return 8 * maxV; }
};
[[nodiscard]] TJpegFileBlocks ReadJpegBlocks(const QByteArray& file);

// The picture (Format_RGB32) encoded whole with the quantisation tables,
// sampling and colour space of another file, as a full decode and encode of
// that file's picture would keep them.
[[nodiscard]] QByteArray EncodedLike(const QImage& picture, const QByteArray& file);

// The pixels of the whole MCUs that cover the rectangle's part on the picture.
[[nodiscard]] TRect McuPixelsCovering(const TJpegFileBlocks& file, const TRect& pixels);

// How two files of one sampling differ block by block, outside and inside
// a rectangle of whole MCUs (pixels).
struct TBlockChanges {
    std::int64_t outside = 0; // blocks outside it whose coefficients differ
    std::int64_t inside = 0;  // blocks inside it whose coefficients differ
    std::int64_t blocksInside = 0;
    std::int64_t blocks = 0;
};
[[nodiscard]] TBlockChanges BlockChanges(const TJpegFileBlocks& original, const TJpegFileBlocks& copy,
                                         const TRect& mcuPixels);

// The largest difference of any colour channel of two pictures within the rectangle.
[[nodiscard]] int LargestDifference(const QImage& a, const QImage& b, const TRect& within);

void PrintTo(const TJpegMaking& making, std::ostream* out);
