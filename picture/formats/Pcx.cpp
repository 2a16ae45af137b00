/*
 * Decodes PCX files into QImages. ReadHeader checks the 128-byte header and derives the picture's
 * size. ReadPcx looks for a VGA palette at the end of the file, which also marks where pixel data
 * stops. ScanLines unpacks the pixel data into one buffer in which each line holds its planes back
 * to back, bytesPerLine each. Then TrueColourImage interleaves the colour planes, or IndexedImage
 * assembles palette indices from the planes, using the palette that IndexedPalette chooses.
 */
#include "Pcx.h"

#include "GreyPalette.h"
#include "picture/model/dib/ByteReader.h"
#include "picture/model/Error.h"
#include "picture/model/FileIO.h"
#include "picture/model/FormatBounds.h"
#include "picture/model/SizeLimits.h"

#include <QIODevice>
#include <cstring>
#include <vector>

namespace {
constexpr const char* kFormat = "PCX";
constexpr std::size_t kHeaderSize = 128;
constexpr std::size_t kVgaPaletteSize = 769; // marker byte 12, then 256 RGB triples

// headerPalette points into the file's bytes, so a header is only usable while that data lives.
struct PcxHeader {
    int version = 0;
    int encoding = 0;
    int bitsPerPixel = 0;
    int planes = 0;
    int width = 0;
    int height = 0;
    int bytesPerLine = 0;
    const std::uint8_t* headerPalette = nullptr; // 16 RGB triples
    // For example, 1 bit in each of 4 planes gives 4-bit indices and 16 colours.
    [[nodiscard]] int IndexBits() const { return bitsPerPixel * planes; }
    [[nodiscard]] bool TrueColour() const { return bitsPerPixel == 8 && planes >= 3; }
};

// Accepts single-plane 1, 2, 4 or 8 bits, 1 bit in 2 to 4 planes, and 8 bits in 3 or 4 planes; a
// mix such as 2 bits in 2 planes is refused.
bool SupportedLayout(int bits, int planes)
{
    if (planes == 1)
        return bits == 1 || bits == 2 || bits == 4 || bits == 8;
    if (bits == 1)
        return planes >= 2 && planes <= 4;
    return bits == 8 && (planes == 3 || planes == 4);
}

PcxHeader ReadHeader(ByteReader& r)
{
    PcxHeader h;
    // Checked before any read, so every header field lies inside the data.
    if (r.Size() < kHeaderSize)
        r.Fail(QStringLiteral("the file is shorter than its header"));
    if (r.U8() != 0x0A)
        r.Fail(QStringLiteral("the signature is missing"));
    h.version = r.U8();
    h.encoding = r.U8();
    h.bitsPerPixel = r.U8();
    const int xMin = r.U16LE();
    const int yMin = r.U16LE();
    const int xMax = r.U16LE();
    const int yMax = r.U16LE();
    r.Skip(4); // resolution
    h.headerPalette = r.Take(48);
    r.Skip(1);
    h.planes = r.U8();
    h.bytesPerLine = r.U16LE();
    // Scan data starts right after the 128-byte header, whatever the remaining header bytes hold.
    r.Seek(kHeaderSize);
    // Encoding 0 is plain data and 1 is run-length, as ScanLines reads them.
    if (h.encoding > 1)
        r.Fail(QStringLiteral("unknown encoding %1").arg(h.encoding));
    if (!SupportedLayout(h.bitsPerPixel, h.planes))
        r.Fail(QStringLiteral("unsupported layout of %1 bits in %2 planes").arg(h.bitsPerPixel).arg(h.planes));
    if (xMax < xMin || yMax < yMin)
        r.Fail(QStringLiteral("the picture window %1,%2 to %3,%4 is empty").arg(xMin).arg(yMin).arg(xMax).arg(yMax));
    // The window bounds are inclusive: x from 0 to 639 gives a width of 640.
    h.width = xMax - xMin + 1;
    h.height = yMax - yMin + 1;
    CheckDeclaredPicture(h.width, h.height, r.Size(), format_bounds::kPcx);
    // Each plane's line must hold width times bitsPerPixel bits; 640 one-bit pixels need 80 bytes.
    // The product is taken in 64 bits so it cannot overflow.
    if (std::int64_t(h.bytesPerLine) * 8 < std::int64_t(h.width) * h.bitsPerPixel)
        r.Fail(QStringLiteral("%1 bytes a line cannot hold %2 pixels").arg(h.bytesPerLine).arg(h.width));
    return h;
}

// The VGA palette at the end of 8-bit files, when there is one.
const std::uint8_t* VgaPalette(QByteArrayView data, const PcxHeader& h)
{
    // Only 8-bit single-plane files carry this palette, and a shorter file cannot hold a header
    // and a palette. The palette is recognised solely by the marker byte 12 exactly 769 bytes
    // before the end.
    if (h.bitsPerPixel != 8 || h.planes != 1 || std::size_t(data.size()) < kHeaderSize + kVgaPaletteSize)
        return nullptr;
    const auto* marker = reinterpret_cast<const std::uint8_t*>(data.data()) + data.size() - kVgaPaletteSize;
    return *marker == 12 ? marker + 1 : nullptr;
}

QList<QRgb> TriplesPalette(const std::uint8_t* p, int count)
{
    QList<QRgb> palette;
    palette.reserve(count);
    for (int i = 0; i < count; ++i)
        palette.push_back(qRgb(p[3 * i], p[3 * i + 1], p[3 * i + 2]));
    return palette;
}

QList<QRgb> DefaultEgaPalette()
{
    return {qRgb(0, 0, 0),       qRgb(0, 0, 170),    qRgb(0, 170, 0),    qRgb(0, 170, 170),
            qRgb(170, 0, 0),     qRgb(170, 0, 170),  qRgb(170, 85, 0),   qRgb(170, 170, 170),
            qRgb(85, 85, 85),    qRgb(85, 85, 255),  qRgb(85, 255, 85),  qRgb(85, 255, 255),
            qRgb(255, 85, 85),   qRgb(255, 85, 255), qRgb(255, 255, 85), qRgb(255, 255, 255)};
}

// Picks 1 << IndexBits colours. 8-bit pictures use the VGA palette or fall back to grey. Other
// depths use the 16 header triples, or the standard EGA colours when all 48 header bytes are zero.
QList<QRgb> IndexedPalette(QByteArrayView data, const PcxHeader& h)
{
    const int colours = 1 << h.IndexBits();
    if (h.IndexBits() == 8) {
        if (const std::uint8_t* vga = VgaPalette(data, h))
            return TriplesPalette(vga, 256);
        return GreyPalette();
    }
    const QList<QRgb> header = TriplesPalette(h.headerPalette, 16);
    if (h.IndexBits() == 1) {
        // Most two-colour files leave the header palette empty: they are black on white.
        if (header[0] == header[1])
            return {qRgb(0, 0, 0), qRgb(255, 255, 255)};
        return header.first(2);
    }
    bool empty = true;
    for (int i = 0; i < 48; ++i)
        empty = empty && h.headerPalette[i] == 0;
    return (empty ? DefaultEgaPalette() : header).first(colours);
}

// All scan lines, every plane of a line after the other, unpacked from runs.
// Runs may continue from one line into the next.
std::vector<std::uint8_t> ScanLines(ByteReader& r, std::size_t end, const PcxHeader& h)
{
    // Computed in 64 bits, since height, planes and bytesPerLine can each be large.
    const std::uint64_t total = std::uint64_t(h.height) * std::uint64_t(h.planes) * std::uint64_t(h.bytesPerLine);
    const std::uint64_t available = end - r.Position();
    // A run of up to 63 bytes takes two bytes of the file.
    const std::uint64_t needed = h.encoding == 0 ? total : (total * 2 + 62) / 63;
    if (needed > available)
        r.Fail(QStringLiteral("the file is too short for a %1x%2 picture").arg(h.width).arg(h.height));
    std::vector<std::uint8_t> lines(static_cast<std::size_t>(total));
    if (h.encoding == 0) {
        std::memcpy(lines.data(), r.Take(total), lines.size());
        return lines;
    }
    std::size_t filled = 0;
    while (filled < lines.size()) {
        // Positions are checked against end, which excludes the VGA palette, so its bytes are
        // never read as pixel data.
        if (r.Position() >= end)
            r.Truncated();
        const std::uint8_t b = r.U8();
        // A byte with both top bits set starts a run: its low six bits are the count and the next
        // byte is the value, so 0xC5 0x20 gives five 0x20 bytes. Any other byte is a literal.
        if ((b & 0xC0) != 0xC0) {
            lines[filled++] = b;
            continue;
        }
        if (r.Position() >= end)
            r.Truncated();
        // A run that reaches past the last line is cut at the buffer's end.
        const std::size_t count = std::min<std::size_t>(b & 0x3F, lines.size() - filled);
        std::memset(lines.data() + filled, r.U8(), count);
        filled += count;
    }
    return lines;
}

QImage NewImage(const PcxHeader& h, QImage::Format format)
{
    QImage image(h.width, h.height, format);
    if (image.isNull())
        throw EInvalidGraphic(QStringLiteral("Out of memory for a PCX picture of %1x%2").arg(h.width).arg(h.height));
    return image;
}

// Each buffer line holds the red, green, blue and, with four planes, alpha planes in turn.
// Format_BGR888 stores bytes as blue, green, red, so the three-plane path writes them in that
// order.
QImage TrueColourImage(const PcxHeader& h, const std::vector<std::uint8_t>& lines)
{
    const bool alpha = h.planes == 4;
    QImage image = NewImage(h, alpha ? QImage::Format_ARGB32 : QImage::Format_BGR888);
    const std::size_t bpl = static_cast<std::size_t>(h.bytesPerLine);
    for (int y = 0; y < h.height; ++y) {
        const std::uint8_t* red = lines.data() + std::size_t(y) * bpl * std::size_t(h.planes);
        const std::uint8_t* green = red + bpl;
        const std::uint8_t* blue = green + bpl;
        uchar* dst = image.scanLine(y);
        if (alpha) {
            const std::uint8_t* a = blue + bpl;
            auto* row = reinterpret_cast<QRgb*>(dst);
            for (int x = 0; x < h.width; ++x)
                row[x] = qRgba(red[x], green[x], blue[x], a[x]);
        } else {
            for (int x = 0; x < h.width; ++x) {
                dst[3 * x] = blue[x];
                dst[3 * x + 1] = green[x];
                dst[3 * x + 2] = red[x];
            }
        }
    }
    return image;
}

QImage IndexedImage(const PcxHeader& h, const std::vector<std::uint8_t>& lines, const QList<QRgb>& palette)
{
    const std::size_t bpl = static_cast<std::size_t>(h.bytesPerLine);
    // Format_Mono packs pixels most significant bit first, as PCX does, so each row's (width + 7)
    // / 8 bytes are copied unchanged; the header check ensures bytesPerLine holds them.
    if (h.IndexBits() == 1) {
        QImage image = NewImage(h, QImage::Format_Mono);
        image.setColorTable(palette);
        const std::size_t rowBytes = (std::size_t(h.width) + 7) / 8;
        for (int y = 0; y < h.height; ++y)
            std::memcpy(image.scanLine(y), lines.data() + std::size_t(y) * bpl, rowBytes);
        return image;
    }
    QImage image = NewImage(h, QImage::Format_Indexed8);
    image.setColorTable(palette);
    const int bits = h.bitsPerPixel;
    const int perByte = 8 / bits;
    const int valueMask = (1 << bits) - 1;
    for (int y = 0; y < h.height; ++y) {
        const std::uint8_t* line = lines.data() + std::size_t(y) * bpl * std::size_t(h.planes);
        uchar* dst = image.scanLine(y);
        for (int x = 0; x < h.width; ++x) {
            // With 2 bits a pixel, x = 5 lies in byte 1 at shift 8 - 2 * 2 = 4. Plane p supplies
            // bits p * bits and up of the index, so plane 0 gives the lowest bits.
            const int shift = 8 - bits * (x % perByte + 1);
            int index = 0;
            for (int p = 0; p < h.planes; ++p)
                index |= ((line[std::size_t(p) * bpl + std::size_t(x / perByte)] >> shift) & valueMask) << (p * bits);
            dst[x] = static_cast<uchar>(index);
        }
    }
    return image;
}
} // namespace

QImage ReadPcx(const QByteArray& data)
{
    ByteReader r(data, kFormat);
    const PcxHeader h = ReadHeader(r);
    // When a VGA palette is present, the scan data ends where the palette's 769 bytes begin.
    const std::size_t end = VgaPalette(data, h) ? r.Size() - kVgaPaletteSize : r.Size();
    const std::vector<std::uint8_t> lines = ScanLines(r, end, h);
    if (h.TrueColour())
        return TrueColourImage(h, lines);
    return IndexedImage(h, lines, IndexedPalette(data, h));
}

std::unique_ptr<TGraphic> TPCXGraphic::Clone() const
{
    auto copy = std::make_unique<TPCXGraphic>();
    copy->AssignBitmap(*this);
    return copy;
}

void TPCXGraphic::LoadFromStream(QIODevice& stream) { SetImage(ReadPcx(StreamBytes(stream))); }
