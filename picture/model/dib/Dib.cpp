/*
 * Decodes device-independent bitmaps into QImages and writes the info header for encoders.
 * ParseHeader reads a 12-byte, short or long info header, checks bit count, compression and masks,
 * and gathers the colour table into a DibHeader. DecodePixels then chooses run-length, indexed or
 * direct decoding, and each reads rows through a ByteReader over the pixel bytes, so every offset
 * is bounds-checked. Icons go through DecodeDib, which halves the height, decodes the colour image
 * and lets ApplyIconMask turn the 1-bit mask under it into transparency. The packed-DIB functions
 * split one block where ParseHeader stopped reading.
 */
#include "Dib.h"

#include "ByteReader.h"
#include "LittleEndianOut.h"
#include "picture/model/FormatBounds.h"
#include "picture/model/PixelMemory.h"
#include "picture/model/SizeLimits.h"

#include <QList>
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

namespace {
// Set into every error message through FailFormat.
constexpr const char* kFormat = "bitmap";

// Values of the header's compression field; ParseHeader gives 3 and 4 other meanings for headers
// whose size is not in IsWindowsHeaderSize.
enum Compression : std::uint32_t {
    kRgb = 0,
    kRle8 = 1,
    kRle4 = 2,
    kBitFields = 3,
    kJpeg = 4,
    kPng = 5,
    kAlphaBitFields = 6,
};

// Filled by ParseHeader; DecodeDib and DecodeDirect change only their own copies of it.
struct DibHeader {
    std::uint32_t headerSize = 0;
    // Signed 64-bit so that 32-bit header values, including the negation of the most negative
    // height, are held without overflow.
    std::int64_t width = 0;
    std::int64_t height = 0; // rows of the picture (icons: the colour image only)
    bool topDown = false;
    int bitCount = 0;
    std::uint32_t compression = kRgb;
    // Zero when the header gives no size; DecodePixels checks it only when it is non-zero.
    std::uint32_t sizeImage = 0;
    // Zero means the full table for the bit count.
    std::uint32_t colorsUsed = 0;
    bool core = false;       // 12-byte header with 3-byte colour entries
    std::array<std::uint32_t, 4> masks{}; // red, green, blue, alpha
    bool hasMasks = false;
    QList<QRgb> palette;
    std::uint32_t paletteEntries = 0; // entries stored in the file
};

[[noreturn]] void Fail(const QString& reason) { FailFormat(kFormat, reason); }

// Header sizes outside this set that ParseHeader still accepts reach the branch where compression
// 3 and 4 are refused as other schemes.
bool IsWindowsHeaderSize(std::uint32_t size)
{
    return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

void CheckPixelAspect(std::int32_t xPerMetre, std::int32_t yPerMetre)
{
    // Densities are not used, but a pixel a million times wider than high is
    // no picture anyone made: such a header is damaged.
    if (xPerMetre <= 0 || yPerMetre <= 0)
        return;
    // Widened to 64 bits so small * 1000 cannot overflow. Example: 3780 by 3780 passes; 1 by 1001
    // fails, since 1001 > 1 * 1000.
    const std::int64_t big = std::max(xPerMetre, yPerMetre);
    const std::int64_t small = std::min(xPerMetre, yPerMetre);
    if (big > small * 1000)
        Fail(QStringLiteral("implausible resolution %1 x %2 pixels per metre").arg(xPerMetre).arg(yPerMetre));
}

// Fills red, green, blue and then alpha; with count 3 the alpha mask stays zero.
void ReadMasks(ByteReader& r, DibHeader& h, int count)
{
    for (int i = 0; i < count; ++i)
        h.masks[static_cast<std::size_t>(i)] = r.U32LE();
    h.hasMasks = true;
}

// Leaves r just past the colour table; PackedDibInfoSize and DecodePackedDib take that position as
// the start of the pixel data.
DibHeader ParseHeader(ByteReader& r, DibKind kind)
{
    DibHeader h;
    h.headerSize = r.U32LE();
    std::int64_t rawHeight = 0;
    if (h.headerSize == 12) {
        h.core = true;
        h.width = r.U16LE();
        rawHeight = r.I16LE();
        const int planes = r.U16LE();
        h.bitCount = r.U16LE();
        if (planes != 1)
            Fail(QStringLiteral("%1 colour planes (only 1 is valid)").arg(planes));
    } else if ((h.headerSize >= 16 && h.headerSize <= 64) || h.headerSize == 108 || h.headerSize == 124) {
        // OS/2 2.x headers may stop after any field: missing fields are zero.
        std::array<std::uint8_t, 124> raw{};
        // Take checks that the whole declared header is present. Copying it into a zeroed 124-byte
        // buffer lets fields past a short header read as zero, so f itself never runs out.
        std::memcpy(raw.data(), r.Take(h.headerSize - 4), h.headerSize - 4);
        ByteReader f(QByteArrayView(reinterpret_cast<const char*>(raw.data()), static_cast<qsizetype>(raw.size())),
                     kFormat);
        h.width = f.I32LE();
        rawHeight = f.I32LE();
        const int planes = f.U16LE();
        h.bitCount = f.U16LE();
        h.compression = f.U32LE();
        h.sizeImage = f.U32LE();
        const std::int32_t xPerMetre = f.I32LE();
        const std::int32_t yPerMetre = f.I32LE();
        h.colorsUsed = f.U32LE();
        (void)f.U32LE(); // colours important
        if (planes != 1)
            Fail(QStringLiteral("%1 colour planes (only 1 is valid)").arg(planes));
        CheckPixelAspect(xPerMetre, yPerMetre);
        const bool windows = IsWindowsHeaderSize(h.headerSize);
        if (!windows && h.compression == 3)
            Fail(QStringLiteral("Huffman-compressed bitmaps are not supported"));
        if (!windows && h.compression == 4)
            Fail(QStringLiteral("24-bit run-length-encoded bitmaps are not supported"));
        if (windows && h.compression == kJpeg)
            Fail(QStringLiteral("bitmaps holding JPEG data are not supported"));
        if (windows && h.compression == kPng)
            Fail(QStringLiteral("bitmaps holding PNG data are not supported"));
        const bool fields = h.compression == kBitFields || h.compression == kAlphaBitFields;
        if (windows && fields) {
            if (h.headerSize >= 52) {
                // From 52 bytes on, the masks lie inside the header at byte 40, which is 36 into
                // raw because raw starts after the size field; 56 bytes and more include the alpha
                // mask.
                ByteReader m(QByteArrayView(reinterpret_cast<const char*>(raw.data()) + 36, 16), kFormat);
                ReadMasks(m, h, h.headerSize >= 56 ? 4 : 3);
            } else {
                // Only a 40-byte header reaches here, and its masks follow it in the file, so they
                // are read from r and count toward the info size.
                ReadMasks(r, h, h.compression == kAlphaBitFields ? 4 : 3);
            }
        }
    } else {
        Fail(QStringLiteral("unknown header size %1").arg(h.headerSize));
    }

    // An icon's stored height covers both the colour image and the mask beneath it.
    if (kind == DibKind::Icon)
        rawHeight /= 2;
    h.topDown = rawHeight < 0;
    // Example: a stored height of -100 gives topDown true and height 100.
    h.height = rawHeight < 0 ? -rawHeight : rawHeight;
    CheckPictureSize(h.width, h.height);

    switch (h.bitCount) {
    case 1: case 2: case 4: case 8: case 16: case 24: case 32: break;
    default: Fail(QStringLiteral("unsupported bit count %1").arg(h.bitCount));
    }
    switch (h.compression) {
    case kRgb: break;
    case kRle8:
        if (h.bitCount != 8)
            Fail(QStringLiteral("RLE8 compression needs 8 bits per pixel, not %1").arg(h.bitCount));
        break;
    case kRle4:
        if (h.bitCount != 4)
            Fail(QStringLiteral("RLE4 compression needs 4 bits per pixel, not %1").arg(h.bitCount));
        break;
    case kBitFields:
    case kAlphaBitFields:
        if (h.bitCount != 16 && h.bitCount != 32)
            Fail(QStringLiteral("bit fields need 16 or 32 bits per pixel, not %1").arg(h.bitCount));
        break;
    default: Fail(QStringLiteral("unknown compression %1").arg(h.compression));
    }
    if (h.topDown && (h.compression == kRle8 || h.compression == kRle4))
        Fail(QStringLiteral("run-length-encoded bitmaps cannot be stored top-down"));

    // The colour table.
    const std::uint64_t entrySize = h.core ? 3 : 4;
    // Example: at 4 bits with colorsUsed 0, 16 entries are read; with colorsUsed 20, 20 entries
    // are read but only the first 16 are kept, since a 4-bit index cannot exceed 15.
    if (h.bitCount <= 8) {
        const std::uint32_t full = 1u << h.bitCount;
        h.paletteEntries = h.colorsUsed != 0 ? h.colorsUsed : full;
        // The whole table is checked in 64 bits before the loop, so a huge colorsUsed fails at
        // once instead of after many reads.
        if (std::uint64_t(h.paletteEntries) * entrySize > r.Remaining())
            Fail(QStringLiteral("colour table of %1 entries does not fit in the file").arg(h.paletteEntries));
        const std::uint32_t used = std::min(h.paletteEntries, full);
        for (std::uint32_t i = 0; i < h.paletteEntries; ++i) {
            const std::uint8_t* p = r.Take(entrySize);
            if (i < used)
                h.palette.push_back(qRgb(p[2], p[1], p[0]));
        }
    } else if (h.colorsUsed != 0 && std::uint64_t(h.colorsUsed) * entrySize <= r.Remaining()) {
        r.Skip(std::uint64_t(h.colorsUsed) * entrySize); // a colour table for palette devices; not needed
    }
    return h;
}

// One channel of a bit-field pixel: mask selects its bits, shift moves them down to bit 0, and max
// is the largest value they can hold.
struct Field {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t max = 0;
    [[nodiscard]] int Value(std::uint32_t pixel) const
    {
        // After CheckMasks only the alpha mask can be empty, and an empty channel reads as full.
        if (max == 0)
            return 255;
        // Scales to 0..255 with rounding. Example: a 5-bit field (max 31) holding 16 gives (16 *
        // 255 + 15) / 31 = 132.
        return static_cast<int>((std::uint64_t((pixel & mask) >> shift) * 255 + max / 2) / max);
    }
};

Field MakeField(std::uint32_t mask)
{
    Field f;
    f.mask = mask;
    if (mask != 0) {
        f.shift = std::countr_zero(mask);
        f.max = mask >> f.shift;
    }
    return f;
}

// Red, green and blue must be non-empty; every non-zero mask must fit the pixel width, be a single
// run of bits and share no bit with another. The alpha mask may be zero.
void CheckMasks(const DibHeader& h)
{
    const std::uint64_t limit = h.bitCount == 32 ? 0xFFFFFFFFull : 0xFFFFull;
    std::uint32_t seen = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const std::uint32_t m = h.masks[i];
        if (m == 0) {
            if (i < 3)
                Fail(QStringLiteral("a colour bit field is empty"));
            continue;
        }
        if (m > limit)
            Fail(QStringLiteral("a bit field lies outside the %1-bit pixel").arg(h.bitCount));
        const std::uint32_t shifted = m >> std::countr_zero(m);
        // Example: 0x03E0 shifts to 0x1F, and 0x1F & 0x20 is 0, so it passes; 0x0500 shifts to
        // 0x5, and 5 & 6 is 4, so it is refused.
        if ((shifted & (shifted + 1)) != 0)
            Fail(QStringLiteral("a bit field is not contiguous"));
        if ((seen & m) != 0)
            Fail(QStringLiteral("bit fields overlap"));
        seen |= m;
    }
}

// Row y of the picture (0 = top) is stored at this index of the file's rows.
int StoredRow(const DibHeader& h, int y) { return h.topDown ? y : static_cast<int>(h.height) - 1 - y; }

// The table can be shorter than the bit count allows when colorsUsed is small, and a pixel naming
// a missing entry is refused.
void CheckIndex(int index, const DibHeader& h)
{
    if (index >= h.palette.size())
        Fail(QStringLiteral("a pixel uses colour %1 of a %2-entry colour table").arg(index).arg(h.palette.size()));
}

// Pads with black up to size; a longer table is kept as it is.
QList<QRgb> PaddedPalette(const DibHeader& h, int size)
{
    QList<QRgb> table = h.palette;
    while (table.size() < size)
        table.push_back(qRgb(0, 0, 0));
    return table;
}

// A null image from NewPixelImage is reported as lack of memory.
QImage NewImage(const DibHeader& h, QImage::Format format)
{
    QImage image = NewPixelImage(static_cast<int>(h.width), static_cast<int>(h.height), format);
    if (image.isNull())
        throw EInvalidGraphic(QStringLiteral("Out of memory for a bitmap of %1x%2").arg(h.width).arg(h.height));
    return image;
}

// Each row is found by its stored index times stride. That skips the padding at the end of every
// row and yields rows top first, whichever order they are stored in.
QImage DecodeIndexed(const DibHeader& h, ByteReader& bits, std::uint64_t stride)
{
    const int w = static_cast<int>(h.width);
    if (h.bitCount == 1) {
        QImage image = NewImage(h, QImage::Format_Mono);
        image.setColorTable(PaddedPalette(h, 2));
        // Format_Mono keeps the most significant bit first, as the file does, so rows are copied
        // whole.
        const std::size_t rowBytes = static_cast<std::size_t>((w + 7) / 8);
        for (int y = 0; y < image.height(); ++y) {
            bits.Seek(std::uint64_t(StoredRow(h, y)) * stride);
            const std::uint8_t* src = bits.Take(rowBytes);
            // A table with two or more entries covers both 1-bit values, so per-pixel checks are
            // needed only for a shorter one.
            if (h.palette.size() < 2)
                for (int x = 0; x < w; ++x)
                    CheckIndex((src[x / 8] >> (7 - x % 8)) & 1, h);
            std::memcpy(image.scanLine(y), src, rowBytes);
        }
        return image;
    }
    QImage image = NewImage(h, QImage::Format_Indexed8);
    // Indexed8 images from 8-bit data get a 256-entry table; CheckIndex still refuses any index
    // beyond the file's own table.
    image.setColorTable(PaddedPalette(h, h.bitCount == 8 ? 256 : static_cast<int>(h.palette.size())));
    const int perByte = 8 / h.bitCount;
    const int valueMask = (1 << h.bitCount) - 1;
    const std::size_t rowBytes = static_cast<std::size_t>((w + perByte - 1) / perByte);
    for (int y = 0; y < image.height(); ++y) {
        bits.Seek(std::uint64_t(StoredRow(h, y)) * stride);
        const std::uint8_t* src = bits.Take(rowBytes);
        uchar* dst = image.scanLine(y);
        for (int x = 0; x < w; ++x) {
            // Example: at 4 bits, x = 3 gives shift 8 - 4 * 2 = 0, the low nibble of byte 1; at 2
            // bits, x = 0 gives shift 6, the top two bits of byte 0.
            const int shift = 8 - h.bitCount * (x % perByte + 1);
            const int index = (src[x / perByte] >> shift) & valueMask;
            CheckIndex(index, h);
            dst[x] = static_cast<uchar>(index);
        }
    }
    return image;
}

// Reads count/value pairs until the data ends; pixels that no run reaches keep index 0 from the
// fill.
QImage DecodeRle(const DibHeader& h, ByteReader& bits)
{
    const bool four = h.compression == kRle4;
    const int w = static_cast<int>(h.width);
    const int rows = static_cast<int>(h.height);
    QImage image = NewImage(h, QImage::Format_Indexed8);
    image.setColorTable(PaddedPalette(h, four ? static_cast<int>(h.palette.size()) : 256));
    image.fill(0u);
    int x = 0;
    int line = 0; // counted from the bottom
    // Pixels past a row's right edge are dropped: ImageMagick pads every row
    // to a multiple of 4 pixels inside the run-length data. Pixels past the
    // last row are an error.
    const auto put = [&](int index) {
        if (line >= rows)
            Fail(QStringLiteral("run-length data runs past the last row of the picture"));
        // x still advances past the edge, so the rest of a run, and later runs on the same row,
        // also fall outside.
        if (x >= w) {
            ++x;
            return;
        }
        CheckIndex(index, h);
        image.scanLine(rows - 1 - line)[x++] = static_cast<uchar>(index);
    };
    // Data that ends without an end-of-picture code is accepted, but a pair cut in half throws
    // from U8.
    while (!bits.AtEnd()) {
        const int count = bits.U8();
        const int value = bits.U8();
        if (count > 0) {
            for (int i = 0; i < count; ++i)
                put(four ? (i % 2 == 0 ? value >> 4 : value & 0x0F) : value);
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            ++line;
        } else if (value == 1) { // end of picture
            break;
        } else if (value == 2) { // move
            const int dx = bits.U8();
            const int dy = bits.U8();
            x += dx;
            line += dy;
            // A move may end exactly at the right edge, or at the start of the row just past the
            // last, but no further.
            if (x > w || line > rows || (line == rows && x > 0))
                Fail(QStringLiteral("run-length data moves past the edge of the picture"));
        } else { // a literal run of `value` pixels, padded to a 16-bit boundary
            const int bytes = four ? (value + 1) / 2 : value;
            // Example: an RLE4 literal of 5 pixels holds 3 bytes, and 4 are taken to include the
            // padding byte.
            const std::uint8_t* src = bits.Take(static_cast<std::uint64_t>(bytes + (bytes & 1)));
            for (int i = 0; i < value; ++i)
                put(four ? (i % 2 == 0 ? src[i / 2] >> 4 : src[i / 2] & 0x0F) : src[i]);
        }
    }
    return image;
}

// Reads every pixel as a 32-bit QRgb; here it is called only on ARGB32 images.
bool HasAnyAlpha(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(row[x]) != 0)
                return true;
    }
    return false;
}

// Takes h by value so the default masks can be filled in without touching the caller's header.
QImage DecodeDirect(DibHeader h, ByteReader& bits, std::uint64_t stride)
{
    const int w = static_cast<int>(h.width);
    const std::size_t rowBytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h.bitCount / 8);
    // With no masks, 16 bits means 5-5-5 and 32 bits means 8-8-8 without alpha.
    if (!h.hasMasks) {
        if (h.bitCount == 16)
            h.masks = {0x7C00, 0x03E0, 0x001F, 0};
        else if (h.bitCount == 32)
            h.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
    }
    // Mask layouts that match a QImage format are copied row by row; any other layout goes through
    // the per-pixel Field path below.
    QImage::Format direct = QImage::Format_Invalid;
    if (h.bitCount == 24)
        direct = QImage::Format_BGR888;
    else if (h.bitCount == 16 && h.masks == std::array<std::uint32_t, 4>{0x7C00, 0x03E0, 0x001F, 0})
        direct = QImage::Format_RGB555;
    else if (h.bitCount == 16 && h.masks == std::array<std::uint32_t, 4>{0xF800, 0x07E0, 0x001F, 0})
        direct = QImage::Format_RGB16;
    else if (h.bitCount == 32 && h.masks[0] == 0x00FF0000 && h.masks[1] == 0x0000FF00 && h.masks[2] == 0xFF &&
             (h.masks[3] == 0 || h.masks[3] == 0xFF000000u))
        direct = h.masks[3] ? QImage::Format_ARGB32 : QImage::Format_RGB32;

    if (direct != QImage::Format_Invalid) {
        QImage image = NewImage(h, direct);
        for (int y = 0; y < image.height(); ++y) {
            bits.Seek(std::uint64_t(StoredRow(h, y)) * stride);
            std::memcpy(image.scanLine(y), bits.Take(rowBytes), rowBytes);
            // No mask covers the fourth byte in this layout, so it is forced to 0xFF and the pixel
            // reads as opaque.
            if (direct == QImage::Format_RGB32) {
                auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < w; ++x)
                    row[x] |= 0xFF000000u;
            }
        }
        // An alpha channel that is zero everywhere was never meant: opaque.
        if (direct == QImage::Format_ARGB32 && !HasAnyAlpha(image))
            image.reinterpretAsFormat(QImage::Format_RGB32);
        return image;
    }

    // Only layouts outside the copied formats are checked, and those formats match fixed masks
    // exactly.
    CheckMasks(h);
    const Field red = MakeField(h.masks[0]);
    const Field green = MakeField(h.masks[1]);
    const Field blue = MakeField(h.masks[2]);
    const Field alpha = MakeField(h.masks[3]);
    QImage image = NewImage(h, h.masks[3] ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        bits.Seek(std::uint64_t(StoredRow(h, y)) * stride);
        const std::uint8_t* src = bits.Take(rowBytes);
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            std::uint32_t p = 0;
            if (h.bitCount == 16) {
                // Pixels are assembled little-endian, the byte order in which the masks are given.
                p = src[2 * x] | (std::uint32_t(src[2 * x + 1]) << 8);
            } else {
                const std::uint8_t* q = src + 4 * x;
                p = q[0] | (std::uint32_t(q[1]) << 8) | (std::uint32_t(q[2]) << 16) | (std::uint32_t(q[3]) << 24);
            }
            dst[x] = qRgba(red.Value(p), green.Value(p), blue.Value(p), alpha.Value(p));
        }
    }
    // Alpha is set to 0xFF before the format changes, so the RGB32 pixels are opaque.
    if (h.masks[3] && !HasAnyAlpha(image)) {
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                row[x] |= 0xFF000000u;
        }
        image.reinterpretAsFormat(QImage::Format_RGB32);
    }
    return image;
}

// fileBytes serves only the message of the run-length size refusal.
QImage DecodePixels(const DibHeader& h, QByteArrayView bitsData, std::uint64_t fileBytes)
{
    ByteReader bits(bitsData, kFormat);
    // sizeImage is only checked; the stride computed below decides how much is read.
    if (h.sizeImage != 0 && h.sizeImage > bits.Size())
        Fail(QStringLiteral("the header declares %1 bytes of pixel data, the file holds %2")
                 .arg(h.sizeImage)
                 .arg(bits.Size()));
    if (h.compression == kRle8 || h.compression == kRle4) {
        // "End of line" and "end of bitmap" can leave a picture of any size
        // blank for a few bytes; a picture beyond what real encoders' runs
        // give for these bytes is refused before its index picture exists.
        if (std::uint64_t(h.width) * std::uint64_t(h.height) > format_bounds::kBmpRunLength.PixelsFor(bits.Size()))
            throw EInvalidGraphic(DeclaredPictureMessage(h.width, h.height, std::max<std::uint64_t>(fileBytes, bits.Size())));
        return DecodeRle(h, bits);
    }
    // Rows are padded to 4 bytes. Example: width 10 at 24 bits gives (240 + 31) / 32 * 4 = 32
    // bytes.
    const std::uint64_t stride = (std::uint64_t(h.width) * std::uint64_t(h.bitCount) + 31) / 32 * 4;
    // Checked once for all rows, so a short file is reported with both byte counts rather than as
    // truncated.
    if (stride * std::uint64_t(h.height) > bits.Size())
        Fail(QStringLiteral("the pixel data needs %1 bytes, the file holds %2")
                 .arg(stride * std::uint64_t(h.height))
                 .arg(bits.Size()));
    if (h.bitCount <= 8)
        return DecodeIndexed(h, bits, stride);
    return DecodeDirect(h, bits, stride);
}

// A set mask bit makes the pixel 0, fully transparent, and a clear bit keeps its colour. The mask
// has its own 1-bit stride and is read bottom-up, since DecodeDib clears topDown.
QImage ApplyIconMask(const DibHeader& h, QImage colour, QByteArrayView maskData)
{
    // A 32-bit icon whose fourth bytes are not all zero carries its own alpha.
    const bool ownAlpha = colour.format() == QImage::Format_ARGB32;
    // For a format without alpha the converted pixels come out opaque.
    QImage image = colour.convertToFormat(QImage::Format_ARGB32);
    if (ownAlpha)
        return image;
    const std::uint64_t stride = (std::uint64_t(h.width) + 31) / 32 * 4;
    if (stride * std::uint64_t(h.height) > std::uint64_t(maskData.size()))
        return image; // no mask stored: opaque
    ByteReader mask(maskData, kFormat);
    for (int y = 0; y < image.height(); ++y) {
        mask.Seek(std::uint64_t(StoredRow(h, y)) * stride);
        const std::uint8_t* src = mask.Take(stride);
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((src[x / 8] >> (7 - x % 8)) & 1)
                row[x] = 0;
    }
    return image;
}
} // namespace

QImage DecodeDib(QByteArrayView info, QByteArrayView bits, DibKind kind, std::uint64_t fileBytes)
{
    ByteReader r(info, kFormat);
    DibHeader h = ParseHeader(r, kind);
    if (kind == DibKind::Plain)
        return DecodePixels(h, bits, fileBytes);

    // Icons: the colour image, then the AND mask.
    h.sizeImage = 0;
    // Icon rows are read bottom-up whatever the sign of the stored height.
    h.topDown = false;
    if (h.compression == kRle8 || h.compression == kRle4)
        Fail(QStringLiteral("run-length-encoded icons are not supported"));
    const std::uint64_t stride = (std::uint64_t(h.width) * std::uint64_t(h.bitCount) + 31) / 32 * 4;
    const std::uint64_t colourBytes = stride * std::uint64_t(h.height);
    // Example: a 32 x 32 icon at 4 bits has a stride of 16 and 512 colour bytes; the mask starts
    // at byte 512.
    if (colourBytes > std::uint64_t(bits.size()))
        Fail(QStringLiteral("the icon image is truncated"));
    QImage colour = DecodePixels(h, bits.first(static_cast<qsizetype>(colourBytes)), 0);
    // With 32 bits and no compression the decode is repeated with an alpha mask, so the colour
    // image is ARGB32 only if some fourth byte is non-zero.
    if (h.bitCount == 32) {
        // The fourth byte of a 32-bit icon is its alpha channel.
        DibHeader withAlpha = h;
        withAlpha.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000u};
        withAlpha.hasMasks = true;
        if (h.compression == kRgb)
            colour = DecodePixels(withAlpha, bits.first(static_cast<qsizetype>(colourBytes)), 0);
    }
    return ApplyIconMask(h, std::move(colour), bits.sliced(static_cast<qsizetype>(colourBytes)));
}

// Parses and checks the whole header only to learn its length, so a header that fails the checks
// throws here too.
std::size_t PackedDibInfoSize(QByteArrayView dib)
{
    ByteReader r(dib, kFormat);
    (void)ParseHeader(r, DibKind::Plain);
    return r.Position();
}

QImage DecodePackedDib(QByteArrayView dib, DibKind kind)
{
    ByteReader r(dib, kFormat);
    (void)ParseHeader(r, kind);
    const std::size_t infoSize = r.Position();
    return DecodeDib(dib.first(static_cast<qsizetype>(infoSize)), dib.sliced(static_cast<qsizetype>(infoSize)), kind);
}

// Reads only the size field and, for larger headers, the height; a height of 0 counts as not
// bottom-up.
bool DibIsBottomUp(QByteArrayView info)
{
    ByteReader r(info, kFormat);
    if (r.U32LE() == 12)
        return true;
    (void)r.I32LE();
    return r.I32LE() > 0;
}

// Writes the fields in the order ParseHeader reads them; colours becomes colorsUsed, and the
// important-colours count is written as 0.
void PutDibInfoHeader(LittleEndianOut& o, int width, int height, int bitCount, std::uint32_t compression,
                      std::uint32_t bitsSize, std::uint32_t colours)
{
    o.U32(kDibInfoHeaderSize);
    o.I32(width);
    o.I32(height); // positive: rows bottom-up
    o.U16(1);
    o.U16(static_cast<std::uint16_t>(bitCount));
    o.U32(compression);
    o.U32(bitsSize);
    // 96 / 0.0254 is about 3779.5 pixels per metre, rounded to 3780.
    o.U32(3780); // 96 dots per inch
    o.U32(3780);
    o.U32(colours);
    o.U32(0);
}
