#pragma once
// The one scan of a sequential Huffman-coded JPEG, read as far as a copy
// around a box of changed MCUs needs it: where its restart intervals lie in
// the file, and in each interval that holds an MCU near the box, where every
// MCU begins in the interval's bits and the DC predictions there, with the
// coefficients of the blocks around the box. Intervals far from the box are
// not read at all. Whatever does not parse cleanly (a code no table has,
// data that ends early, restart markers out of order) makes no scan.

#include "JpegBits.h"
#include "JpegBlockGrid.h"
#include "JpegHuffman.h"

#include <QByteArray>

#include <array>
#include <utility>
#include <cstdint>
#include <memory>
#include <vector>

struct jpeg_decompress_struct;

// What of the file's header a copy writes as the file has it.
struct TJpegHeaderSegments {
    QByteArray tables; // the quantisation and Huffman tables, the frame, the restart interval and the scan header
    int colourSpace = 0; // libjpeg's J_COLOR_SPACE of the coded data
    bool sawJfif = false;
    int jfifMajor = 1;
    int jfifMinor = 1;
    int densityUnit = 0;
    int xDensity = 1;
    int yDensity = 1;
};

class TJpegScan {
public:
    // One block of an MCU, in the scan's order.
    struct McuBlock {
        int slot = 0;      // the component's place in the scan
        int component = 0; // its index in the frame
        int dx = 0;        // the block's place in the MCU, in the component's blocks
        int dy = 0;
        int across = 1;    // the component's blocks in an MCU, across and down
        int down = 1;
        bool firstOfComponent = false;
    };
    static constexpr int kMaxComponents = 3;
    using Predictions = std::array<int, kMaxComponents>;
    struct McuStart {
        std::uint64_t bit = 0;
        Predictions dc{}; // of each slot, before the MCU
    };
    struct Interval {
        qsizetype begin = 0; // its stuffed bytes in the file
        qsizetype end = 0;
        std::int64_t firstMcu = 0;
        std::int64_t mcuCount = 0;
        bool read = false; // the rest only when read
        QByteArray bytes;  // unstuffed, followed by kBitReadSlack zero bytes
        TBitData bits;
        std::vector<McuStart> starts;
        std::uint64_t endBit = 0; // where its last MCU ends
    };

    [[nodiscard]] static std::unique_ptr<TJpegScan> Read(const QByteArray& file, const jpeg_decompress_struct& header,
                                                         const TJpegGrid& grid, const TMcuBox& box,
                                                         const TMcuBox& context);

    // The scan's MCUs: the frame's MCUs for a scan of several components,
    // the blocks of its one component otherwise.
    [[nodiscard]] int McusAcross() const { return mcusAcross_; }
    [[nodiscard]] std::int64_t McuCount() const { return std::int64_t{mcusAcross_} * mcusDown_; }
    // The scan's MCUs that change: the box, in the scan's MCUs.
    [[nodiscard]] bool Changes(std::int64_t mcu) const;
    // The first MCU from mcu on that changes, or McuCount().
    [[nodiscard]] std::int64_t NextChange(std::int64_t mcu) const;
    [[nodiscard]] bool Interleaved() const { return interleaved_; }

    [[nodiscard]] const std::vector<McuBlock>& McuBlocks() const { return mcuBlocks_; }
    [[nodiscard]] const THuffmanTable& DcTable(int slot) const { return *dc_[static_cast<std::size_t>(slot)]; }
    [[nodiscard]] const THuffmanTable& AcTable(int slot) const { return *ac_[static_cast<std::size_t>(slot)]; }
    [[nodiscard]] const std::vector<Interval>& Intervals() const { return intervals_; }
    [[nodiscard]] const TJpegHeaderSegments& Header() const { return header_; }
    [[nodiscard]] const QByteArray& File() const { return file_; }
    [[nodiscard]] const TBlockRegion& Context() const { return context_; }

    // Where the block of an MCU lies in its component's blocks.
    [[nodiscard]] std::pair<int, int> BlockOf(std::int64_t mcu, const McuBlock& block) const;

    // One block read from position: where its DC difference's bits end, its
    // DC difference, and where the block ends. False for bits that begin no
    // code.
    struct BlockBits {
        std::uint64_t dcEnd = 0;
        int dcDifference = 0;
        std::uint64_t end = 0;
    };
    [[nodiscard]] bool ReadBlock(const TBitData& bits, std::uint64_t position, int slot, BlockBits& read,
                                 TCoefficientBlock* values = nullptr) const;

private:
    TJpegScan() = default;
    [[nodiscard]] bool Lay(const jpeg_decompress_struct& header, const TJpegGrid& grid, const TMcuBox& box);
    [[nodiscard]] bool FindIntervals(qsizetype dataBegin, unsigned restartInterval);
    [[nodiscard]] bool ReadInterval(Interval& interval);

    QByteArray file_;
    TJpegHeaderSegments header_;
    bool interleaved_ = true;
    int mcusAcross_ = 0;
    int mcusDown_ = 0;
    TMcuBox changed_; // in the scan's MCUs
    TMcuBox around_;  // the context box, in the scan's MCUs
    std::vector<McuBlock> mcuBlocks_;
    std::vector<std::unique_ptr<THuffmanTable>> tables_;
    std::array<const THuffmanTable*, kMaxComponents> dc_{};
    std::array<const THuffmanTable*, kMaxComponents> ac_{};
    std::vector<Interval> intervals_;
    TBlockRegion context_;
};
