#pragma once
// The coded data of a sequential Huffman-coded JPEG with one scan, copied
// around a box of changed MCUs: the restart intervals that hold none of
// them as they stand, and in the others the bits of every MCU that stays,
// with only the DC difference of the first block of each component after a
// changed MCU coded anew (its neighbour before it changed). The changed
// MCUs are coded with the file's own Huffman tables; where a table lacks a
// code they need, the copy cannot be made this way.

#include "JpegBlockGrid.h"
#include "JpegMarkers.h"

#include <QByteArray>

#include <memory>
#include <optional>
#include <vector>

struct jpeg_decompress_struct;
class TJpegScan;

class TJpegScanCopy {
public:
    // Reads the scan of the file far enough to copy it around box, and the
    // blocks of context (the box and its surroundings). header is the file's
    // decompressor with its header read. Nothing for a file that is not
    // sequential, Huffman-coded and of one scan, or whose coded data does not
    // parse cleanly where it is read.
    [[nodiscard]] static std::unique_ptr<TJpegScanCopy> Read(const QByteArray& file, const jpeg_decompress_struct& header,
                                                             const TJpegGrid& grid, const TMcuBox& box,
                                                             const TMcuBox& context);
    ~TJpegScanCopy();
    TJpegScanCopy(const TJpegScanCopy&) = delete;
    TJpegScanCopy& operator=(const TJpegScanCopy&) = delete;

    // The blocks of the context box, as the file holds them.
    [[nodiscard]] const TBlockRegion& Context() const;

    // The file with the blocks of the box replaced by changed ones, and the
    // marker segments after its JFIF or Adobe header in place of the file's
    // own; nothing when the file's Huffman tables cannot code them.
    [[nodiscard]] std::optional<QByteArray> Written(const TBlockRegion& changed,
                                                    const std::vector<JpegMarker>& markers) const;

private:
    explicit TJpegScanCopy(std::unique_ptr<TJpegScan> scan);
    std::unique_ptr<TJpegScan> scan_;
};
