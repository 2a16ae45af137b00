/*
 * Decodes TGA files. The 18-byte header is read and checked, the image ID is skipped, and the
 * colour map becomes a palette. PixelData yields all pixel bytes in file order, as a view into the
 * file when plain and an unpacked buffer when run-length. Each stored row is copied into a QImage
 * in the order the descriptor gives, then mirrored when stored right to left. TTargaGraphic loads
 * through ReadTga and saves through WriteTga.
 */
#include "Targa.h"

#include "RleLimits.h"
#include "picture/model/dib/ByteReader.h"
#include "picture/model/Error.h"
#include "picture/model/FileIO.h"
#include "picture/model/PixelMemory.h"
#include "picture/model/FormatBounds.h"
#include "picture/model/SizeLimits.h"

#include <QIODevice>
#include <cstring>
#include <vector>

namespace {
constexpr const char* kFormat = "Targa";

struct TgaHeader {
    int idLength = 0;
    int colorMapType = 0;
    int imageType = 0;
    int mapFirst = 0;
    int mapLength = 0;
    int mapEntryBits = 0;
    int width = 0;
    int height = 0;
    int depth = 0;
    int descriptor = 0;
    // Only types 1, 2, 3, 9, 10 and 11 pass ReadHeader, so 9 and above are the run-length forms.
    // The low two bits give their base type: 9 gives 1, 10 gives 2 and 11 gives 3.
    [[nodiscard]] bool Rle() const { return imageType >= 9; }
    [[nodiscard]] int BaseType() const { return imageType & 3; } // 1 mapped, 2 true colour, 3 grey
    // Depth 15 rounds up to 2 bytes per pixel, 24 takes 3 and 32 takes 4.
    [[nodiscard]] int BytesPerPixel() const { return (depth + 7) / 8; }
};

QRgb MapEntry(const std::uint8_t* p, int bits)
{
    switch (bits) {
    case 15:
    case 16: {
        // The entry is a little-endian 5-5-5 colour whose top bit is ignored. Each 5-bit value
        // widens by repeating its top bits: 31 gives 248|7 = 255, and 16 gives 128|4 = 132.
        const int v = p[0] | (p[1] << 8);
        const int r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
        return qRgb((r << 3) | (r >> 2), (g << 3) | (g >> 2), (b << 3) | (b >> 2));
    }
    case 24: return qRgb(p[2], p[1], p[0]);
    default: return qRgb(p[2], p[1], p[0]); // 32: the fourth byte (alpha) is not kept in a palette
    }
}

TgaHeader ReadHeader(ByteReader& r)
{
    TgaHeader h;
    h.idLength = r.U8();
    h.colorMapType = r.U8();
    h.imageType = r.U8();
    h.mapFirst = r.U16LE();
    h.mapLength = r.U16LE();
    h.mapEntryBits = r.U8();
    r.Skip(4); // origin
    h.width = r.U16LE();
    h.height = r.U16LE();
    h.depth = r.U8();
    h.descriptor = r.U8();
    if (h.colorMapType > 1)
        r.Fail(QStringLiteral("unknown colour map type %1").arg(h.colorMapType));
    switch (h.imageType) {
    case 1: case 2: case 3: case 9: case 10: case 11: break;
    default: r.Fail(QStringLiteral("unsupported image type %1").arg(h.imageType));
    }
    if (h.BaseType() == 1 && (h.colorMapType != 1 || h.depth != 8))
        r.Fail(QStringLiteral("a colour-mapped picture needs a colour map and 8-bit indices"));
    if (h.BaseType() == 2 && h.depth != 15 && h.depth != 16 && h.depth != 24 && h.depth != 32)
        r.Fail(QStringLiteral("unsupported true-colour depth %1").arg(h.depth));
    if (h.BaseType() == 3 && h.depth != 8)
        r.Fail(QStringLiteral("unsupported grey depth %1").arg(h.depth));
    // Entry sizes are checked whenever a map is present, since the map's bytes must be read past
    // even when the picture does not use them.
    if (h.colorMapType == 1 && h.mapEntryBits != 15 && h.mapEntryBits != 16 && h.mapEntryBits != 24 &&
        h.mapEntryBits != 32)
        r.Fail(QStringLiteral("unsupported colour map entry size %1").arg(h.mapEntryBits));
    CheckDeclaredPicture(h.width, h.height, r.Size(), format_bounds::kTarga);
    return h;
}

// The pixel values of the whole picture in file order, unpacked from runs.
QByteArrayView PixelData(ByteReader& r, const TgaHeader& h, std::vector<std::uint8_t>& unpacked)
{
    const std::uint64_t bpp = static_cast<std::uint64_t>(h.BytesPerPixel());
    const std::uint64_t pixels = std::uint64_t(h.width) * std::uint64_t(h.height);
    if (!h.Rle()) {
        // Plain data is returned as a view into the file itself, with no copy.
        if (pixels * bpp > r.Remaining())
            r.Fail(QStringLiteral("the pixel data needs %1 bytes, the file holds %2").arg(pixels * bpp).arg(r.Remaining()));
        return r.TakeView(pixels * bpp);
    }
    // Each packet covers at most 128 pixels with one count byte and one value. Example: 1000
    // pixels at 3 bytes need at least ceil(1000/128) = 8 packets of 4 bytes, which is 32 bytes.
    if (MinimumRunLengthBytes(pixels, 128, bpp) > r.Remaining())
        r.Fail(QStringLiteral("the file is too short for a %1x%2 picture").arg(h.width).arg(h.height));
    unpacked.resize(static_cast<std::size_t>(pixels * bpp));
    std::size_t filled = 0;
    while (filled < unpacked.size()) {
        const int packet = r.U8();
        // The count is the low seven bits plus one, so it ranges from 1 to 128.
        const std::size_t count = static_cast<std::size_t>((packet & 0x7F) + 1);
        // Packets may cross row boundaries, because the whole picture is one buffer. Only the last
        // packet may overrun the end; its output is clipped, but a raw packet still consumes all
        // count*bpp bytes.
        const std::size_t bytes = std::min(count * bpp, unpacked.size() - filled);
        if (packet & 0x80) {
            const std::uint8_t* value = r.Take(bpp);
            for (std::size_t i = 0; i < bytes; i += bpp)
                std::memcpy(unpacked.data() + filled + i, value, bpp);
        } else {
            std::memcpy(unpacked.data() + filled, r.Take(count * bpp), bytes);
        }
        filled += bytes;
    }
    // The view points into the caller's vector, which must outlive every use of it.
    return {reinterpret_cast<const char*>(unpacked.data()), static_cast<qsizetype>(unpacked.size())};
}

QImage::Format FormatFor(const TgaHeader& h)
{
    switch (h.depth) {
    case 8: return QImage::Format_Indexed8;
    case 15:
    case 16: return QImage::Format_RGB555;
    case 24: return QImage::Format_BGR888;
    // Eight bits is indexed for both mapped and grey pictures. At 32 bits, a non-zero count of
    // attribute bits in the descriptor's low nibble makes the fourth byte alpha.
    default: return (h.descriptor & 0x0F) != 0 ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    }
}

bool AllAlphaZero(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(row[x]) != 0)
                return false;
    }
    return true;
}

} // namespace

QImage ReadTga(const QByteArray& data)
{
    ByteReader r(data, kFormat);
    const TgaHeader h = ReadHeader(r);
    r.Skip(static_cast<std::uint64_t>(h.idLength));

    QList<QRgb> palette;
    if (h.colorMapType == 1) {
        const int entryBytes = (h.mapEntryBits + 7) / 8;
        for (int i = 0; i < h.mapLength; ++i) {
            const QRgb c = MapEntry(r.Take(static_cast<std::uint64_t>(entryBytes)), h.mapEntryBits);
            // Entries land at mapFirst+i, and only indices below 256 are kept; gaps are filled
            // with black. A map in a true-colour or grey file is read past and discarded.
            if (h.BaseType() == 1 && h.mapFirst + i < 256) {
                if (palette.size() < h.mapFirst + i + 1)
                    palette.resize(h.mapFirst + i + 1, qRgb(0, 0, 0));
                palette[h.mapFirst + i] = c;
            }
        }
    }
    if (h.BaseType() == 3)
        for (int i = 0; i < 256; ++i)
            palette.push_back(qRgb(i, i, i));
    // Padding to 256 entries gives every 8-bit index a colour, however short the file's map is.
    if (h.BaseType() == 1)
        palette.resize(256, qRgb(0, 0, 0));

    std::vector<std::uint8_t> unpacked;
    const QByteArrayView pixels = PixelData(r, h, unpacked);

    QImage image = NewPixelImage(h.width, h.height, FormatFor(h));
    if (image.isNull())
        throw EInvalidGraphic(QStringLiteral("Out of memory for a Targa picture of %1x%2").arg(h.width).arg(h.height));
    if (!palette.isEmpty())
        image.setColorTable(palette);
    // Descriptor bit 5 marks rows stored top-down, and bit 4 marks pixels stored right to left.
    const bool fromTop = (h.descriptor & 0x20) != 0;
    const bool fromRight = (h.descriptor & 0x10) != 0;
    const std::size_t bpp = static_cast<std::size_t>(h.BytesPerPixel());
    const std::size_t rowBytes = static_cast<std::size_t>(h.width) * bpp;
    for (int y = 0; y < h.height; ++y) {
        const int stored = fromTop ? y : h.height - 1 - y;
        const auto* src = reinterpret_cast<const std::uint8_t*>(pixels.data()) + std::size_t(stored) * rowBytes;
        uchar* dst = image.scanLine(y);
        // Each chosen format stores pixels with the same bytes and order as the file does: 2, 3 or
        // 4 bytes, the last in the little-endian blue, green, red, alpha order of QRgb. So a row
        // copies as a block.
        std::memcpy(dst, src, rowBytes);
        if (bpp == 2) {
            auto* row = reinterpret_cast<std::uint16_t*>(dst);
            for (int x = 0; x < h.width; ++x)
                row[x] &= 0x7FFF; // the top bit is an attribute, not colour
        } else if (image.format() == QImage::Format_RGB32) {
            auto* row = reinterpret_cast<QRgb*>(dst);
            for (int x = 0; x < h.width; ++x)
                row[x] |= 0xFF000000u;
        }
    }
    if (fromRight)
        image.mirror(true, false);
    // A declared alpha channel that is zero everywhere was never filled in.
    if (image.format() == QImage::Format_ARGB32 && AllAlphaZero(image)) {
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                row[x] |= 0xFF000000u;
        }
        // After the alpha bytes are made opaque, the pixel layout is unchanged, so the image is
        // relabelled without any conversion.
        image.reinterpretAsFormat(QImage::Format_RGB32);
    }
    return image;
}

std::unique_ptr<TGraphic> TTargaGraphic::Clone() const
{
    auto copy = std::make_unique<TTargaGraphic>();
    copy->AssignBitmap(*this);
    return copy;
}

void TTargaGraphic::LoadFromStream(QIODevice& stream) { SetImage(ReadTga(StreamBytes(stream))); }

void TTargaGraphic::SaveToStream(QIODevice& stream) const { WriteTga(Image(), stream); }
