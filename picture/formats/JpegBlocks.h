#pragma once
// A copy of a JPEG file in which only the blocks under a change are coded
// again. The change's rectangle is taken to the whole MCUs that cover it;
// those are decoded (with one MCU around them, which the upsampling of the
// colours reads), changed, and encoded with the file's own quantisation
// tables, sampling and colour space. Every other block keeps every one of
// its coefficients, so nothing outside the change loses a generation of
// JPEG loss, and the file keeps its size give or take the changed blocks.
//
// Where the file allows (a sequential Huffman-coded file with one scan, as
// cameras write them), the coded data of the blocks that stay is copied as
// it stands, bit for bit: whole restart intervals, and the bits between
// changed blocks, with only the next block's DC difference coded anew. Any
// other file (progressive, arithmetic-coded, several scans) has every block
// coded anew by libjpeg from its coefficients, in the file's own coding,
// sequence of scans and restart interval.

#include "EmbeddedMetadata.h"
#include "picture/model/Rect.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <cstdint>
#include <functional>
#include <optional>
#include <variant>

// What a JPEG file's header says of its picture.
struct TJpegFrame {
    QSize size;        // as stored, before any orientation tag turns it
    bool grey = false; // one component
};

// The frame of a JPEG file; nothing when its header does not read.
[[nodiscard]] std::optional<TJpegFrame> JpegFrameOf(const QByteArray& file);

// Why a file cannot be copied in its blocks; it is then decoded and encoded
// whole.
enum class TJpegBlocksRefusal : std::uint8_t {
    Unreadable,   // its data does not read cleanly, or it is no 8-bit JPEG of one or three components
    Cmyk,         // its colours are CMYK (or YCCK), which the program reads into RGB
    ColourOnGrey, // the change brings colour into a grey picture
    Unwritable,   // the library cannot write the file's coding
};

enum class TEntropyData : std::uint8_t {
    CopiedWherePossible, // the coded data of the blocks that stay copied where the file allows it
    CodedAnew,           // every block coded anew from its coefficients
};

// Paints the change on the pixels of area, a rectangle of the stored
// picture's pixels, which come decoded as Format_RGB32 of area's size.
using TBlockPainter = std::function<void(QImage& pixels, const TRect& area)>;

struct TJpegBlocksCopy {
    QByteArray file;
    TRect area;                     // the pixels of the blocks coded again
    std::int64_t blocksCoded = 0;   // blocks coded again, of every component
    std::int64_t blocksInPicture = 0;
    bool entropyDataCopied = false; // whether the untouched blocks' coded data was copied
};

// The copy of the file with the change painted on. metadata goes into the
// copy's marker segments in place of every one of the file's own.
[[nodiscard]] std::variant<TJpegBlocksCopy, TJpegBlocksRefusal>
CopyJpegChangingBlocks(const QByteArray& file, const TRect& change, const TBlockPainter& paint,
                       const EmbeddedMetadata& metadata, TEntropyData entropy = TEntropyData::CopiedWherePossible);
