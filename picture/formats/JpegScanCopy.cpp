/*
 * Writes a new file from a read TJpegScan with the box's blocks replaced: the start and end
 * markers, a fresh JFIF or Adobe segment, the caller's marker segments, the file's own tables,
 * then the scan interval by interval. Intervals with no changed MCU are copied as their stored
 * bytes. The others go through TIntervalWriting, which re-codes changed MCUs with PutBlock and
 * splices in the untouched MCUs' bits at the bit positions the scan recorded. What ties these
 * together is the DC prediction each slot carries through an interval: it starts at zero in each
 * interval and must match, at every copied MCU, what its bits were coded against.
 */
#include "JpegScanCopy.h"

#include "JpegScan.h"

#include <jpeglib.h>

namespace {
// The header that libjpeg writes before the metadata for the colour space:
// JFIF for YCbCr and grey (the file's version and density where it had
// JFIF), Adobe's for the others, which says how the colours are coded.
[[nodiscard]] QByteArray ColourSpaceSegment(const TJpegHeaderSegments& header)
{
    const auto two = [](QByteArray& bytes, int value) {
        bytes.append(static_cast<char>((value >> 8) & 0xFF));
        bytes.append(static_cast<char>(value & 0xFF));
    };
    QByteArray segment;
    if (header.colourSpace == JCS_YCbCr || header.colourSpace == JCS_GRAYSCALE) {
        // A JFIF version is kept only when its major number is 1; any other, or no JFIF in the
        // file, is written as 1.1. Without JFIF the density falls back to unit 0 and 1 by 1.
        const bool version = header.sawJfif && header.jfifMajor == 1;
        segment = QByteArray("\xFF\xE0\x00\x10JFIF\0", 9);
        segment.append(static_cast<char>(version ? header.jfifMajor : 1));
        segment.append(static_cast<char>(version ? header.jfifMinor : 1));
        segment.append(static_cast<char>(header.sawJfif ? header.densityUnit : 0));
        two(segment, header.sawJfif ? header.xDensity : 1);
        two(segment, header.sawJfif ? header.yDensity : 1);
        segment.append(QByteArray(2, '\0')); // no thumbnail
        return segment;
    }
    // Every other colour space gets the Adobe segment, whose last byte singles out YCCK.
    segment = QByteArray("\xFF\xEE\x00\x0E" "Adobe", 9);
    two(segment, 100);
    two(segment, 0);
    two(segment, 0);
    segment.append(static_cast<char>(header.colourSpace == JCS_YCCK ? 2 : 0));
    return segment;
}

// Writes a code of the table, or says it has none.
[[nodiscard]] bool PutCode(TBitWriter& writer, const THuffmanTable& table, int symbol)
{
    // A length of 0 means the table has no code for the symbol; this is how a change that needs a
    // missing code makes the whole copy fail.
    const int length = table.CodeLength(symbol);
    if (length == 0)
        return false;
    writer.Put(table.Code(symbol), length);
    return true;
}

[[nodiscard]] bool PutDcDifference(TBitWriter& writer, const THuffmanTable& table, int difference)
{
    // The difference goes out as the Huffman code of its bit count followed by that many magnitude
    // bits. A count above 15 fits no symbol, so it fails like a missing code.
    const int bits = MagnitudeBits(difference);
    if (bits > 15 || !PutCode(writer, table, bits))
        return false;
    writer.Put(MagnitudeCode(difference, bits), bits);
    return true;
}

// A block coded whole, its DC as the difference from the prediction.
[[nodiscard]] bool PutBlock(TBitWriter& writer, const THuffmanTable& dc, const THuffmanTable& ac,
                            const TCoefficientBlock& block, int& prediction)
{
    // Indexed by the position k in coded order, it gives the coefficient's place in block, so k
    // walks the block in the order the AC codes take.
    static constexpr std::array<std::uint8_t, 64> kZigzag = {
        0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
        41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
        30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
    if (!PutDcDifference(writer, dc, block[0] - prediction))
        return false;
    // The prediction now holds this block's DC, so the next block of the same slot is coded
    // against it.
    prediction = block[0];
    int run = 0;
    for (int k = 1; k < 64; ++k) {
        const int value = block[kZigzag[static_cast<std::size_t>(k)]];
        if (value == 0) {
            ++run;
            continue;
        }
        // Zeros before a nonzero value go out sixteen at a time as symbol 0xF0 until fewer than
        // sixteen remain. A run of 20 writes one 0xF0 and leaves 4 for the value's own symbol, 4
        // << 4 | bits.
        for (; run > 15; run -= 16)
            if (!PutCode(writer, ac, 0xF0))
                return false;
        const int bits = MagnitudeBits(value);
        if (bits > 15 || !PutCode(writer, ac, run << 4 | bits))
            return false;
        writer.Put(MagnitudeCode(value, bits), bits);
        run = 0;
    }
    // Trailing zeros end the block with symbol 0x00; a block whose last coefficient is nonzero
    // needs none.
    return run == 0 || PutCode(writer, ac, 0x00);
}

// Writes one interval that holds changed MCUs: those coded from the changed
// blocks, the others' bits copied, the first block of each component after
// a changed MCU with its DC difference coded anew.
class TIntervalWriting {
public:
    // Holds references only, so scan, interval, changed and writer must outlive it. A new object
    // per interval starts every prediction at zero, as an interval's coding does after a restart.
    TIntervalWriting(const TJpegScan& scan, const TJpegScan::Interval& interval, const TBlockRegion& changed,
                     TBitWriter& writer)
        : scan_(scan), interval_(interval), changed_(changed), writer_(writer)
    {
    }

    [[nodiscard]] bool Write()
    {
        const std::int64_t end = interval_.firstMcu + interval_.mcuCount;
        // Each pass handles one changed MCU, or an unchanged run up to the next change, so mcu
        // only moves forward until it reaches end.
        for (std::int64_t mcu = interval_.firstMcu; mcu < end;) {
            if (scan_.Changes(mcu)) {
                if (!PutChanged(mcu))
                    return false;
                ++mcu;
                continue;
            }
            // The first unchanged MCU after a changed one cannot be copied as it stands, because
            // its first blocks' DC differences were coded against the old blocks. The interval's
            // first MCU has no earlier MCU within the interval.
            if (mcu > interval_.firstMcu && scan_.Changes(mcu - 1)) {
                if (!PutAfterChange(mcu))
                    return false;
                ++mcu;
            }
            const std::int64_t next = std::min(scan_.NextChange(mcu), end);
            // When next equals mcu (a change right after a re-coded MCU) or mcu is already end,
            // this copies nothing.
            writer_.Copy(interval_.bits, BitOf(mcu), BitOf(next));
            if (next < end)
                dc_ = Start(next).dc;
            mcu = next;
        }
        writer_.PadToByte();
        return true;
    }

private:
    [[nodiscard]] const TJpegScan::McuStart& Start(std::int64_t mcu) const
    {
        return interval_.starts[static_cast<std::size_t>(mcu - interval_.firstMcu)];
    }
    [[nodiscard]] std::uint64_t BitOf(std::int64_t mcu) const
    {
        // The position of end is the interval's endBit, where its last MCU's bits stop.
        return mcu < interval_.firstMcu + interval_.mcuCount ? Start(mcu).bit : interval_.endBit;
    }

    [[nodiscard]] bool PutChanged(std::int64_t mcu)
    {
        for (const TJpegScan::McuBlock& block : scan_.McuBlocks()) {
            const auto [x, y] = scan_.BlockOf(mcu, block);
            // The changed region is indexed by frame component, while tables and predictions go by
            // scan slot.
            const TCoefficientBlock& values = changed_.components[static_cast<std::size_t>(block.component)].At(x, y);
            if (!PutBlock(writer_, scan_.DcTable(block.slot), scan_.AcTable(block.slot), values,
                          dc_[static_cast<std::size_t>(block.slot)]))
                return false;
        }
        return true;
    }

    // The MCU after a changed one: its blocks' bits as they are, but the
    // first block of each component predicts its DC from a changed block.
    [[nodiscard]] bool PutAfterChange(std::int64_t mcu)
    {
        // Starting from the file's predictions before this MCU and adding each block's coded
        // difference gives each block's true DC. For example, a prediction of 40 with a difference
        // of -3 gives 37.
        TJpegScan::Predictions original = Start(mcu).dc;
        std::uint64_t position = Start(mcu).bit;
        TJpegScan::BlockBits bits;
        for (const TJpegScan::McuBlock& block : scan_.McuBlocks()) {
            if (!scan_.ReadBlock(interval_.bits, position, block.slot, bits))
                return false;
            int& was = original[static_cast<std::size_t>(block.slot)];
            was += bits.dcDifference;
            // Only a component's first block in the MCU predicts from the changed MCU. Its DC is
            // rewritten against the copy's prediction (a true 37 against a new 30 writes 7), and
            // then its AC bits are copied from dcEnd. Later blocks predict from blocks of this
            // same, unchanged MCU, so their bits copy whole.
            if (block.firstOfComponent) {
                int& now = dc_[static_cast<std::size_t>(block.slot)];
                if (!PutDcDifference(writer_, scan_.DcTable(block.slot), was - now))
                    return false;
                now = was;
                writer_.Copy(interval_.bits, bits.dcEnd, bits.end);
            } else {
                writer_.Copy(interval_.bits, position, bits.end);
            }
            position = bits.end;
        }
        return true;
    }

    const TJpegScan& scan_;
    const TJpegScan::Interval& interval_;
    const TBlockRegion& changed_;
    TBitWriter& writer_;
    TJpegScan::Predictions dc_{}; // of each slot, as the copy has them
};
} // namespace

TJpegScanCopy::TJpegScanCopy(std::unique_ptr<TJpegScan> scan) : scan_(std::move(scan)) {}

TJpegScanCopy::~TJpegScanCopy() = default;

std::unique_ptr<TJpegScanCopy> TJpegScanCopy::Read(const QByteArray& file, const jpeg_decompress_struct& header,
                                                   const TJpegGrid& grid, const TMcuBox& box, const TMcuBox& context)
{
    std::unique_ptr<TJpegScan> scan = TJpegScan::Read(file, header, grid, box, context);
    if (!scan)
        return nullptr;
    return std::unique_ptr<TJpegScanCopy>(new TJpegScanCopy(std::move(scan)));
}

const TBlockRegion& TJpegScanCopy::Context() const { return scan_->Context(); }

std::optional<QByteArray> TJpegScanCopy::Written(const TBlockRegion& changed,
                                                 const std::vector<JpegMarker>& markers) const
{
    const TJpegScan& scan = *scan_;
    QByteArray out;
    // Capacity for the file plus an eighth; out still grows past that if needed.
    out.reserve(scan.File().size() + scan.File().size() / 8);
    out.append("\xFF\xD8", 2);
    out.append(ColourSpaceSegment(scan.Header()));
    for (const JpegMarker& marker : markers)
        out.append(MarkerSegment(marker));
    out.append(scan.Header().tables);
    {
        TBitWriter writer(out);
        const std::vector<TJpegScan::Interval>& intervals = scan.Intervals();
        for (std::size_t i = 0; i < intervals.size(); ++i) {
            const TJpegScan::Interval& interval = intervals[i];
            // An interval with no change from its first MCU to its last is copied as its stuffed
            // bytes, unread.
            const std::int64_t change = scan.NextChange(interval.firstMcu);
            if (change >= interval.firstMcu + interval.mcuCount) {
                writer.PutBytes(scan.File().constData() + interval.begin, interval.end - interval.begin);
            } else if (!interval.read || !TIntervalWriting(scan, interval, changed, writer).Write()) {
                return std::nullopt;
            }
            // Restart markers go only between intervals and count 0 to 7 in turn; after interval 9
            // comes 0xD0 + 1.
            if (i + 1 < intervals.size())
                writer.PutMarker(static_cast<std::uint8_t>(0xD0 + (i & 7)));
        }
    }
    out.append("\xFF\xD9", 2);
    return out;
}
