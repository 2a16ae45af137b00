/*
 * Reads the coded data of a sequential, single-scan Huffman JPEG by itself, without libjpeg's
 * decoder, so that any MCU of it can be found and a box of it decoded. Read lays the scan out from
 * libjpeg's parsed header (Lay), keeps the table, frame, restart and scan segments
 * (TableSegments), and splits the data at restart markers into intervals (FindIntervals). It then
 * decodes each interval that touches the context box (ReadInterval), noting where each MCU begins
 * and the DC predictions there. ReadBlock decodes the context's blocks fully and steps over the
 * others. Changes and NextChange tell which MCUs lie in the changed box.
 */
#include "JpegScan.h"

#include <algorithm>
#include <cstring>
#include <tuple>

#include <jpeglib.h>

namespace {
// Where the coefficient read k-th in a block goes: the zigzag order, and past
// the end (a run that overshoots, which libjpeg lets land on the last
// coefficient) the last place.
constexpr std::array<std::uint8_t, 64 + 16> kNaturalOrder = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13,
    6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51, 58, 59, 52, 45, 38, 31,
    39, 46, 53, 60, 61, 54, 47, 55, 62, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63};

constexpr std::uint8_t kMarkerByte = 0xFF;
constexpr std::uint8_t kFirstRestart = 0xD0;
constexpr std::uint8_t kEndOfImage = 0xD9;
constexpr int kMaxBlocksInMcu = 10; // as libjpeg decodes them

// Callers keep at below the array's size.
[[nodiscard]] std::uint8_t ByteAt(const QByteArray& bytes, qsizetype at)
{
    return static_cast<std::uint8_t>(bytes[at]);
}

// The segments of the header that a copy keeps as they are, from the start
// of the file to the end of the scan header: the tables, the frame, the
// restart interval and the scan header. Empty when the header does not
// parse as segments.
[[nodiscard]] QByteArray TableSegments(const QByteArray& file, qsizetype dataBegin)
{
    QByteArray kept;
    // Each segment must begin with 0xFF here; one that does not fails the whole header.
    qsizetype at = 2; // after the start of image
    while (at < dataBegin) {
        if (ByteAt(file, at) != kMarkerByte)
            return {};
        while (at < dataBegin && ByteAt(file, at) == kMarkerByte)
            ++at; // fill bytes
        // The code and both length bytes must lie before the data; a segment that runs past the
        // data fails just below.
        if (at + 2 >= dataBegin + 1)
            return {};
        const std::uint8_t code = ByteAt(file, at);
        // The length counts its own two bytes but not the code: a segment coded at 100 with length
        // 67 ends at 168.
        const qsizetype length = (qsizetype{ByteAt(file, at + 1)} << 8) | ByteAt(file, at + 2);
        const qsizetype end = at + 1 + length;
        if (length < 2 || end > dataBegin)
            return {};
        // These are DQT, SOF0, SOF1, DHT, DRI and SOS; APPn, comments and every other segment are
        // dropped.
        if (code == 0xDB || code == 0xC0 || code == 0xC1 || code == 0xC4 || code == 0xDD || code == 0xDA) {
            // One 0xFF is written, so fill bytes before a marker are not kept.
            kept.append(static_cast<char>(kMarkerByte));
            kept.append(file.constData() + at, end - at);
        }
        at = end;
    }
    // The last segment must end exactly where the coded data begins.
    return at == dataBegin ? kept : QByteArray();
}

// The interval's bytes with the stuffed zero after each 0xFF taken out, and
// kBitReadSlack zero bytes after them.
[[nodiscard]] QByteArray Unstuffed(const QByteArray& file, qsizetype begin, qsizetype end)
{
    // Only the slack is zeroed: the data is written over anyway.
    QByteArray bytes(end - begin + kBitReadSlack, Qt::Uninitialized);
    char* out = bytes.data();
    const char* in = file.constData() + begin;
    const char* const last = file.constData() + end;
    while (in < last) {
        // Each 0xFF is copied and the byte after it skipped. FindIntervals ends each interval at
        // its first 0xFF that is not followed by a zero, so only stuffed pairs remain: FF 00 12
        // becomes FF 12.
        const auto* ff = static_cast<const char*>(std::memchr(in, kMarkerByte, static_cast<std::size_t>(last - in)));
        const char* upTo = ff ? ff + 1 : last;
        std::memcpy(out, in, static_cast<std::size_t>(upTo - in));
        out += upTo - in;
        in = ff ? ff + 2 : last; // past the stuffed zero
    }
    // Zeros after the data, so that bit reads up to kBitReadSlack bytes past its end stay within
    // the array.
    std::memset(out, 0, kBitReadSlack);
    // Trimmed to the unstuffed length, since the array was sized as if nothing were stuffed.
    bytes.resize(out - bytes.constData() + kBitReadSlack);
    return bytes;
}
} // namespace

std::unique_ptr<TJpegScan> TJpegScan::Read(const QByteArray& file, const jpeg_decompress_struct& header,
                                           const TJpegGrid& grid, const TMcuBox& box, const TMcuBox& context)
{
    std::unique_ptr<TJpegScan> scan(new TJpegScan());
    // The intervals index into this copy of the file.
    scan->file_ = file;
    if (!header.src || !scan->Lay(header, grid, box))
        return nullptr;
    // After jpeg_read_header with a memory source, next_input_byte stands just after the scan
    // header, so this is the offset of the coded data. That holds only while header's source reads
    // this same file.
    const qsizetype dataBegin =
        reinterpret_cast<const char*>(header.src->next_input_byte) - file.constData();
    // The start of image at least must come before the data.
    if (dataBegin <= 2 || dataBegin > file.size())
        return nullptr;
    TJpegHeaderSegments& segments = scan->header_;
    segments.tables = TableSegments(file, dataBegin);
    if (segments.tables.isEmpty() || !scan->FindIntervals(dataBegin, header.restart_interval))
        return nullptr;
    // The colour space and JFIF fields, whose APP0 segment TableSegments drops, are kept beside
    // the tables.
    segments.colourSpace = header.jpeg_color_space;
    segments.sawJfif = header.saw_JFIF_marker != 0;
    segments.jfifMajor = header.JFIF_major_version;
    segments.jfifMinor = header.JFIF_minor_version;
    segments.densityUnit = header.density_unit;
    segments.xDensity = header.X_density;
    segments.yDensity = header.Y_density;

    scan->context_ = ZeroRegion(grid, context);
    const TJpegComponentGrid& only = grid.components.front();
    // Without interleaving, each MCU of the scan is one block of the only component, so the box in
    // MCUs becomes a box in blocks. With h = 2, MCU columns 3 up to 5 become block columns 6 up to
    // 10, clipped to the component's width.
    scan->around_ = scan->interleaved_
                        ? context
                        : TMcuBox{context.left * only.h, context.top * only.v,
                                  std::min(context.right * only.h, only.widthInBlocks),
                                  std::min(context.bottom * only.v, only.heightInBlocks)};
    // Every interval that holds an MCU of the context box is read.
    for (Interval& interval : scan->intervals_) {
        // MCU rows that the interval spans: 8 MCUs from MCU 14, with 10 across, span rows 1 to 2.
        const std::int64_t firstRow = interval.firstMcu / scan->mcusAcross_;
        const std::int64_t lastRow = (interval.firstMcu + interval.mcuCount - 1) / scan->mcusAcross_;
        // The test is by rows only, so an interval in the right rows is read even where its
        // columns miss the box.
        if (lastRow >= scan->around_.top && firstRow < scan->around_.bottom && !scan->ReadInterval(interval))
            return nullptr;
    }
    return scan;
}

bool TJpegScan::Lay(const jpeg_decompress_struct& header, const TJpegGrid& grid, const TMcuBox& box)
{
    // Only one scan in sequential Huffman coding is read: 8-bit samples, every component in that
    // scan, the full spectrum and no successive approximation.
    if (header.progressive_mode || header.arith_code || header.data_precision != 8 ||
        header.comps_in_scan != header.num_components || header.num_components > kMaxComponents || header.Ss != 0 ||
        header.Se != 63 || header.Ah != 0 || header.Al != 0)
        return false;
    // With one component the scan is not interleaved, and its MCU is a single block whatever the
    // sampling.
    interleaved_ = header.comps_in_scan > 1;
    for (int slot = 0; slot < header.comps_in_scan; ++slot) {
        const jpeg_component_info* component = header.cur_comp_info[slot];
        // The scan header's table numbers are as the file has them: libjpeg
        // checks them only when it decodes.
        const auto known = [](int table) { return table >= 0 && table < NUM_HUFF_TBLS; };
        if (!component || !known(component->dc_tbl_no) || !known(component->ac_tbl_no))
            return false;
        const JHUFF_TBL* dc = header.dc_huff_tbl_ptrs[component->dc_tbl_no];
        const JHUFF_TBL* ac = header.ac_huff_tbl_ptrs[component->ac_tbl_no];
        if (!dc || !ac)
            return false;
        // Each slot gets its own built DC and AC table, even when components share a table number;
        // tables_ owns them, and dc_ and ac_ point at them by slot.
        for (const auto& [table, isDc, use] : {std::tuple{dc, true, &dc_}, std::tuple{ac, false, &ac_}}) {
            auto built = std::make_unique<THuffmanTable>();
            if (!built->Build(table->bits, table->huffval, isDc))
                return false;
            (*use)[static_cast<std::size_t>(slot)] = built.get();
            tables_.push_back(std::move(built));
        }
        // An interleaved MCU holds h by v blocks of each component, row by row; the last field
        // marks a component's first block.
        const int across = interleaved_ ? component->h_samp_factor : 1;
        const int down = interleaved_ ? component->v_samp_factor : 1;
        for (int dy = 0; dy < down; ++dy)
            for (int dx = 0; dx < across; ++dx)
                mcuBlocks_.push_back({slot, component->component_index, dx, dy, across, down, dx == 0 && dy == 0});
    }
    // 4:2:0 with three components gives 4 + 1 + 1 = 6 entries, and more than 10 are refused.
    if (mcuBlocks_.size() > static_cast<std::size_t>(kMaxBlocksInMcu))
        return false;
    if (interleaved_) {
        mcusAcross_ = grid.McusAcross();
        mcusDown_ = grid.McusDown();
        changed_ = box;
    } else {
        const TJpegComponentGrid& only = grid.components.front();
        mcusAcross_ = only.widthInBlocks;
        mcusDown_ = only.heightInBlocks;
        // The changed box is converted to blocks as the context box is in Read.
        changed_ = {box.left * only.h, box.top * only.v, std::min(box.right * only.h, only.widthInBlocks),
                    std::min(box.bottom * only.v, only.heightInBlocks)};
    }
    // This also keeps the divisions by mcusAcross_ away from zero.
    return mcusAcross_ > 0 && mcusDown_ > 0;
}

bool TJpegScan::FindIntervals(qsizetype dataBegin, unsigned restartInterval)
{
    // Without restart markers the whole scan is one interval of every MCU.
    const std::int64_t perInterval = restartInterval > 0 ? restartInterval : McuCount();
    // Rounded up: 100 MCUs at 16 per interval make 7 intervals, the last of 4 MCUs.
    const std::int64_t expected = (McuCount() + perInterval - 1) / perInterval;
    qsizetype begin = dataBegin;
    qsizetype at = dataBegin;
    const qsizetype size = file_.size();
    while (true) {
        const auto* ff = static_cast<const char*>(
            std::memchr(file_.constData() + at, kMarkerByte, static_cast<std::size_t>(size - at)));
        if (!ff)
            return false; // no end of image
        const qsizetype marker = ff - file_.constData();
        qsizetype code = marker + 1;
        while (code < size && ByteAt(file_, code) == kMarkerByte)
            ++code;
        if (code >= size)
            return false;
        const std::uint8_t byte = ByteAt(file_, code);
        // Only FF 00 counts as stuffing. After fill bytes a zero is taken as a marker's code,
        // which fails below as one the scan cannot have.
        if (byte == 0 && code == marker + 1) {
            at = code + 1; // a stuffed 0xFF of the data
            continue;
        }
        const auto index = static_cast<std::int64_t>(intervals_.size());
        // More markers than intervals can hold the MCUs.
        if (index >= expected)
            return false;
        const std::int64_t first = index * perInterval;
        Interval interval;
        interval.begin = begin;
        interval.end = marker;
        interval.firstMcu = first;
        // The last interval takes whatever MCUs remain.
        interval.mcuCount = std::min(perInterval, McuCount() - first);
        intervals_.push_back(std::move(interval));
        // The end of image must come after exactly the expected number of intervals.
        if (byte == kEndOfImage)
            return static_cast<std::int64_t>(intervals_.size()) == expected;
        // Restart markers cycle from D0 to D7: interval 9 must end with D0 + 9 % 8, that is D1.
        // Any other marker, such as one that starts a second scan, fails.
        if (restartInterval == 0 || byte != kFirstRestart + (index & 7))
            return false; // a marker the single scan cannot have here
        // The next interval begins after the restart's code byte.
        begin = at = code + 1;
    }
}

bool TJpegScan::ReadInterval(Interval& interval)
{
    // Kept in the interval, since bits reads these bytes.
    interval.bytes = Unstuffed(file_, interval.begin, interval.end);
    interval.bits = TBitData(reinterpret_cast<const std::uint8_t*>(interval.bytes.constData()),
                             std::uint64_t(interval.bytes.size() - kBitReadSlack) * 8);
    interval.starts.resize(static_cast<std::size_t>(interval.mcuCount));
    // The DC predictions start from zero in each interval, as they do after each restart.
    Predictions dc{};
    std::uint64_t position = 0;
    BlockBits block;
    for (std::int64_t i = 0; i < interval.mcuCount; ++i) {
        const std::int64_t mcu = interval.firstMcu + i;
        // Each MCU's start holds the bit position and predictions before it, so decoding can
        // resume at any MCU.
        interval.starts[static_cast<std::size_t>(i)] = {position, dc};
        const int x = static_cast<int>(mcu % mcusAcross_);
        const int y = static_cast<int>(mcu / mcusAcross_);
        const bool around = x >= around_.left && x < around_.right && y >= around_.top && y < around_.bottom;
        for (const McuBlock& b : mcuBlocks_) {
            TCoefficientBlock* values = nullptr;
            if (around) {
                const auto [bx, by] = BlockOf(mcu, b);
                values = &context_.components[static_cast<std::size_t>(b.component)].At(bx, by);
            }
            // A block may run past the data into the zero slack; that is caught once per MCU,
            // after its blocks.
            if (!ReadBlock(interval.bits, position, b.slot, block, values))
                return false;
            // The DC value is the running sum of differences per slot: differences 5, -2 and 3
            // give 5, 3 and 6.
            dc[static_cast<std::size_t>(b.slot)] += block.dcDifference;
            if (values)
                (*values)[0] = static_cast<std::int16_t>(dc[static_cast<std::size_t>(b.slot)]);
            position = block.end;
        }
        if (position > interval.bits.Size())
            return false; // the data ended early
    }
    // The bits between the last MCU and the marker are not checked.
    interval.endBit = position;
    interval.read = true;
    return true;
}

std::pair<int, int> TJpegScan::BlockOf(std::int64_t mcu, const McuBlock& block) const
{
    const auto x = static_cast<int>(mcu % mcusAcross_);
    const auto y = static_cast<int>(mcu / mcusAcross_);
    // With 2 by 2 luma blocks and 10 MCUs across, block dx 1, dy 0 of MCU 13 lies at (7, 2).
    return {x * block.across + block.dx, y * block.down + block.dy};
}

bool TJpegScan::Changes(std::int64_t mcu) const
{
    const auto x = static_cast<int>(mcu % mcusAcross_);
    const auto y = static_cast<int>(mcu / mcusAcross_);
    return x >= changed_.left && x < changed_.right && y >= changed_.top && y < changed_.bottom;
}

// The first MCU at or after mcu in raster order that lies in changed_, or McuCount when there is
// none.
std::int64_t TJpegScan::NextChange(std::int64_t mcu) const
{
    if (changed_.IsEmpty())
        return McuCount();
    auto y = static_cast<int>(mcu / mcusAcross_);
    const auto x = static_cast<int>(mcu % mcusAcross_);
    if (y < changed_.top)
        return std::int64_t{changed_.top} * mcusAcross_ + changed_.left;
    if (x >= changed_.right)
        ++y;
    if (y >= changed_.bottom)
        return McuCount();
    // With changed_ over columns 2 up to 5 and rows 1 up to 3, and 10 across: MCU 3 gives 12, MCU
    // 14 gives 14, and MCU 17 gives 22.
    return std::int64_t{y} * mcusAcross_ + std::max(x >= changed_.right ? 0 : x, changed_.left);
}

bool TJpegScan::ReadBlock(const TBitData& bits, std::uint64_t position, int slot, BlockBits& read,
                          TCoefficientBlock* values) const
{
    // Lay set dc_ and ac_ for every slot.
    const THuffmanTable& dc = *dc_[static_cast<std::size_t>(slot)];
    const THuffmanTable& ac = *ac_[static_cast<std::size_t>(slot)];
    const THuffmanTable::Decoded category = dc.Decode(bits.At(position, 16));
    if (category.length == 0)
        return false;
    position += static_cast<std::uint64_t>(category.length);
    // The DC symbol is the difference's category, the count of magnitude bits after the code:
    // category 3 with bits 010 gives 2 - 8 + 1 = -5.
    read.dcDifference = category.symbol == 0 ? 0 : ExtendedValue(bits.At(position, category.symbol), category.symbol);
    position += static_cast<std::uint64_t>(category.symbol);
    read.dcEnd = position;
    if (values) {
        values->fill(0);
        for (int k = 1; k < 64; ++k) {
            const THuffmanTable::Decoded symbol = ac.Decode(bits.At(position, 16));
            if (symbol.length == 0)
                return false;
            position += static_cast<std::uint64_t>(symbol.length);
            const int run = symbol.symbol >> 4;
            const int size = symbol.symbol & 15;
            if (size == 0) {
                // Size 0 ends the block unless the run is 15, for sixteen zeros: the k += 15 and
                // the loop's ++k make 16.
                if (run != 15)
                    break;
                k += 15;
                continue;
            }
            // A run past 63 lands on the last place through kNaturalOrder's tail.
            k += run;
            (*values)[kNaturalOrder[static_cast<std::size_t>(k)]] =
                static_cast<std::int16_t>(ExtendedValue(bits.At(position, size), size));
            position += static_cast<std::uint64_t>(size);
        }
    } else {
        // A step takes at most 25 bits (a code of kLookupBits and 15 bits
        // of magnitude): one load of the data serves every step that begins
        // within its first 32 bits, so that the steps depend on one another
        // only through a shift.
        constexpr int kLastStepStart = TBitData::kBitsInWord - kLookupBits - 15;
        // Here k only counts the coefficients covered, and no values are kept.
        for (int k = 1; k < 64;) {
            // The next 64 bits from position, the first of them at the top, as the shifts below
            // take them.
            const std::uint64_t word = bits.Word(position);
            int used = 0;
            std::uint16_t step = 0;
            // A step that starts no later than kLastStepStart ends within this word, even at 25
            // bits.
            while (used <= kLastStepStart && k < 64) {
                step = ac.Step(static_cast<std::uint32_t>((word << used) >> (64 - kLookupBits)));
                // Zero means a code longer than kLookupBits, which Decode reads below.
                if (step == 0)
                    break;
                used += step & 63;
                const int covers = step >> 6;
                if (covers == THuffmanTable::kEndOfBlock) {
                    k = 64;
                    break;
                }
                k += covers;
            }
            position += static_cast<std::uint64_t>(used);
            // A finished block, or a word whose room ran out, goes round again; only a long code
            // falls through.
            if (k >= 64 || step != 0)
                continue;
            const THuffmanTable::Decoded symbol = ac.Decode(bits.At(position, 16));
            if (symbol.length == 0)
                return false;
            const int run = symbol.symbol >> 4;
            const int size = symbol.symbol & 15;
            // A long code and its magnitude bits are stepped over together.
            position += static_cast<std::uint64_t>(symbol.length + size);
            if (size != 0)
                k += run + 1;
            else if (run == 15)
                k += 16;
            else
                break;
        }
    }
    // The next block's DC code begins here.
    read.end = position;
    return true;
}
