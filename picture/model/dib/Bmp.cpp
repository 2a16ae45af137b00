/*
 * Reads and writes Windows BMP files. ReadBmp checks the 14-byte file header against the data and
 * passes the header and pixel bytes to DecodeDib. WriteBmp picks a layout from the image format,
 * then writes the headers, the optional masks and the palette in one block. It then packs and
 * writes rows bottom-up.
 */
#include "Bmp.h"

#include "ByteReader.h"
#include "Dib.h"
#include "LittleEndianOut.h"
#include "picture/model/Error.h"

#include <QIODevice>
#include <cstring>
#include <vector>

namespace {
constexpr std::uint32_t kFileHeaderSize = 14;

// What a picture is written as: bits per pixel, compression, masks, palette.
struct BmpLayout {
    int bitCount = 32;
    bool bitFields = false;
    QList<QRgb> palette;
};

bool IndicesBelow(const QImage& image, int limit)
{
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            if (row[x] >= limit)
                return false;
    }
    return true;
}

BmpLayout LayoutFor(const QImage& image)
{
    BmpLayout layout;
    switch (image.format()) {
    case QImage::Format_Mono:
        layout.bitCount = 1;
        layout.palette = image.colorTable();
        layout.palette.resize(2, qRgb(0, 0, 0));
        break;
    case QImage::Format_Indexed8:
        layout.palette = image.colorTable();
        // 4 bits are used only when the table has at most 16 entries and every index is below 16,
        // since PackRow ORs each index into a nibble.
        layout.bitCount = layout.palette.size() <= 16 && IndicesBelow(image, 16) ? 4 : 8;
        // A 4-bit palette keeps its own length (at least one entry); an 8-bit one is padded with
        // black to 256 entries.
        layout.palette.resize(layout.bitCount == 4 ? std::max<qsizetype>(layout.palette.size(), 1) : 256, qRgb(0, 0, 0));
        break;
    case QImage::Format_RGB555: layout.bitCount = 16; break;
    case QImage::Format_RGB16:
        layout.bitCount = 16;
        layout.bitFields = true;
        break;
    case QImage::Format_BGR888: layout.bitCount = 24; break;
    default: layout.bitCount = 32; break;
    }
    return layout;
}

void PackRow(const QImage& image, int y, int bitCount, std::uint8_t* dst)
{
    const uchar* src = image.constScanLine(y);
    const int w = image.width();
    switch (bitCount) {
    // Format_Mono and BMP both put the leftmost pixel in a byte's high bit, so rows copy as they
    // are.
    case 1: std::memcpy(dst, src, static_cast<std::size_t>((w + 7) / 8)); break;
    case 4:
        for (int x = 0; x < w; ++x)
            dst[x / 2] = static_cast<std::uint8_t>(dst[x / 2] | (x % 2 == 0 ? src[x] << 4 : src[x]));
        break;
    case 8: std::memcpy(dst, src, static_cast<std::size_t>(w)); break;
    case 16: std::memcpy(dst, src, static_cast<std::size_t>(w) * 2); break;
    case 24: std::memcpy(dst, src, static_cast<std::size_t>(w) * 3); break;
    default: std::memcpy(dst, src, static_cast<std::size_t>(w) * 4); break;
    }
}
} // namespace

QImage ReadBmp(const QByteArray& data)
{
    ByteReader r(data, "bitmap");
    if (data.size() < 2 || data[0] != 'B' || data[1] != 'M')
        r.Fail(QStringLiteral("no bitmap signature"));
    r.Skip(2);
    const std::uint32_t fileSize = r.U32LE();
    r.Skip(4);
    const std::uint32_t bitsOffset = r.U32LE();
    // OS/2 writers put the header size into this field; only a size beyond
    // the data is damage.
    if (fileSize > static_cast<std::uint32_t>(data.size()))
        r.Fail(QStringLiteral("the header declares %1 bytes, the file holds %2").arg(fileSize).arg(data.size()));
    // 26 is the 14-byte file header plus the smallest, 12-byte, info header; pixels cannot start
    // before that header ends.
    if (bitsOffset < kFileHeaderSize + 12 || bitsOffset > static_cast<std::uint32_t>(data.size()))
        r.Fail(QStringLiteral("pixel data offset %1 lies outside the file").arg(bitsOffset));
    const QByteArrayView view(data);
    // The info header follows the file header, and the pixels start at bitsOffset.
    return DecodeDib(view.sliced(kFileHeaderSize), view.sliced(bitsOffset), DibKind::Plain,
                     static_cast<std::uint64_t>(view.size()));
}

void WriteBmp(const QImage& source, QIODevice& out)
{
    if (source.isNull())
        throw EPictureError(QStringLiteral("Cannot save an empty bitmap"));
    const bool native = source.format() == QImage::Format_Mono || source.format() == QImage::Format_Indexed8 ||
                        source.format() == QImage::Format_RGB555 || source.format() == QImage::Format_RGB16 ||
                        source.format() == QImage::Format_BGR888 || source.format() == QImage::Format_RGB32 ||
                        source.format() == QImage::Format_ARGB32;
    // Any format outside this list is converted to 32-bit RGB before the layout is chosen.
    const QImage image = native ? source : source.convertToFormat(QImage::Format_RGB32);
    const BmpLayout layout = LayoutFor(image);
    const std::uint32_t masksSize = layout.bitFields ? 12 : 0;
    const std::uint32_t paletteSize = static_cast<std::uint32_t>(layout.palette.size()) * 4;
    const std::uint32_t offset = kFileHeaderSize + kDibInfoHeaderSize + masksSize + paletteSize;
    // Rows are padded to a multiple of 4 bytes: width 5 at 24 bits is 120 bits, and (120 + 31) /
    // 32 * 4 = 16 bytes.
    const std::uint64_t stride = (std::uint64_t(image.width()) * std::uint64_t(layout.bitCount) + 31) / 32 * 4;
    const std::uint64_t bitsSize = stride * std::uint64_t(image.height());
    // The file size field is 32 bits, so the whole file must fit below 4 GiB.
    if (offset + bitsSize > 0xFFFFFFFFull)
        throw EPictureError(QStringLiteral("Picture too large for a bitmap file"));

    std::vector<std::uint8_t> head;
    head.reserve(offset);
    head.push_back('B');
    head.push_back('M');
    LittleEndianOut le(head);
    le.U32(static_cast<std::uint32_t>(offset + bitsSize));
    le.U32(0);
    le.U32(offset);
    // Compression 3 declares the bit-field masks that follow; 0 is plain rows.
    PutDibInfoHeader(le, image.width(), image.height(), layout.bitCount, layout.bitFields ? 3 : 0,
                     static_cast<std::uint32_t>(bitsSize), static_cast<std::uint32_t>(layout.palette.size()));
    if (layout.bitFields) {
        le.U32(0xF800);
        le.U32(0x07E0);
        le.U32(0x001F);
    }
    for (QRgb c : layout.palette) {
        head.push_back(static_cast<std::uint8_t>(qBlue(c)));
        head.push_back(static_cast<std::uint8_t>(qGreen(c)));
        head.push_back(static_cast<std::uint8_t>(qRed(c)));
        head.push_back(0);
    }
    const auto write = [&out](const void* p, std::uint64_t n) {
        if (out.write(static_cast<const char*>(p), static_cast<qint64>(n)) != static_cast<qint64>(n))
            throw EPictureError(QStringLiteral("Cannot write the bitmap: %1").arg(out.errorString()));
    };
    write(head.data(), head.size());
    std::vector<std::uint8_t> row(static_cast<std::size_t>(stride));
    // BMP stores rows bottom-up, so the last image row is written first.
    for (int y = image.height() - 1; y >= 0; --y) {
        // Zeroing clears both the 4-bit nibbles that PackRow ORs into and the padding at the row's
        // end.
        std::fill(row.begin(), row.end(), 0);
        PackRow(image, y, layout.bitCount, row.data());
        write(row.data(), row.size());
    }
}
