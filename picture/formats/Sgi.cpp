/*
 * Decodes SGI image files into a QImage. The header is read and checked, and the file length is
 * tested against the least data the header implies. Each channel's rows are then read verbatim or
 * unpacked from run-length packets into 8-bit planes. Compose interleaves the planes into the
 * output format and turns the bottom-up rows top-down. TSGIGraphic loads through ReadSgi and
 * copies through AssignBitmap.
 */
#include "Sgi.h"

#include "GreyPalette.h"
#include "picture/model/dib/ByteReader.h"
#include "picture/model/Error.h"
#include "picture/model/FileIO.h"
#include "picture/model/FormatBounds.h"
#include "picture/model/SizeLimits.h"

#include <QIODevice>
#include <vector>

namespace {
constexpr const char* kFormat = "SGI";
// Pixel data and the row tables start after this many bytes, and ReadSgi seeks here once the
// header is read.
constexpr std::size_t kHeaderSize = 512;
constexpr int kMagic = 474;

struct SgiHeader {
    bool rle = false;
    int bytesPerSample = 1;
    int width = 0;
    int height = 0;
    int channels = 1;
};

SgiHeader ReadHeader(ByteReader& r)
{
    SgiHeader h;
    if (r.Size() < kHeaderSize)
        r.Fail(QStringLiteral("the file is shorter than its header"));
    if (r.U16BE() != kMagic)
        r.Fail(QStringLiteral("the signature is missing"));
    const int storage = r.U8();
    h.bytesPerSample = r.U8();
    const int dimension = r.U16BE();
    h.width = r.U16BE();
    h.height = r.U16BE();
    h.channels = r.U16BE();
    r.Skip(4 + 4 + 4 + 80); // smallest and largest value, unused, name
    const std::uint32_t colourMap = r.U32BE();
    // Storage 0 is verbatim and 1 is run-length; any other value is refused.
    if (storage > 1)
        r.Fail(QStringLiteral("unknown storage %1").arg(storage));
    h.rle = storage == 1;
    if (h.bytesPerSample != 1 && h.bytesPerSample != 2)
        r.Fail(QStringLiteral("unsupported sample size of %1 bytes").arg(h.bytesPerSample));
    if (colourMap != 0)
        r.Fail(QStringLiteral("colour map files (kind %1) are not pictures this reader knows").arg(colourMap));
    // Dimension 1 means a single row of one channel, and 2 means one channel whatever the channel
    // field says. Dimension 3 keeps the stored height and channel count.
    switch (dimension) {
    case 1: h.height = 1; h.channels = 1; break;
    case 2: h.channels = 1; break;
    case 3: break;
    default: r.Fail(QStringLiteral("unknown dimension %1").arg(dimension));
    }
    if (h.channels < 1 || h.channels > 4)
        r.Fail(QStringLiteral("unsupported number of channels %1").arg(h.channels));
    CheckDeclaredPicture(h.width, h.height, r.Size(), format_bounds::kSgi);
    return h;
}

// The samples of one channel, rows from the bottom up, reduced to 8 bits.
class Planes {
public:
    // One plane per channel, laid end to end in channel order, each plane holding height rows of
    // width bytes.
    explicit Planes(const SgiHeader& h)
        : width_(std::size_t(h.width)), height_(std::size_t(h.height)),
          samples_(width_ * height_ * std::size_t(h.channels))
    {
    }
    [[nodiscard]] std::uint8_t* Row(int channel, int storedRow)
    {
        // Example: width 4, height 3, channel 1, stored row 2 starts at (1*3+2)*4 = 20.
        return samples_.data() + (std::size_t(channel) * height_ + std::size_t(storedRow)) * width_;
    }

private:
    std::size_t width_;
    std::size_t height_;
    std::vector<std::uint8_t> samples_;
};

[[nodiscard]] std::uint8_t Reduced(std::uint32_t value, int bytesPerSample)
{
    // 16-bit values are scaled to 8 bits with rounding: 32768 gives (32768+128)/257 = 128, and
    // 65535 gives 255.
    return static_cast<std::uint8_t>(bytesPerSample == 1 ? value : (value + 128) / 257);
}

[[nodiscard]] std::uint32_t Unit(ByteReader& r, int bytesPerSample)
{
    // Both samples and run-length packets take two big-endian bytes in 16-bit files.
    return bytesPerSample == 1 ? r.U8() : r.U16BE();
}

// The fewest bytes after the header that the declared picture takes. Every
// run-length row is taken to have runs of its own, as writers make them: at
// least one count and one value for each 127 pixels, after the two tables of
// row starts and lengths.
[[nodiscard]] std::uint64_t MinimumDataBytes(const SgiHeader& h)
{
    const std::uint64_t rows = std::uint64_t(h.height) * std::uint64_t(h.channels);
    const std::uint64_t bytes = std::uint64_t(h.bytesPerSample);
    if (!h.rle)
        return rows * std::uint64_t(h.width) * bytes;
    // Example: width 300, height 10, three 1-byte channels gives 30 rows. The tables take 30*8 =
    // 240 bytes, and each row takes (300+126)/127 = 3 runs of 2 bytes, so the total is 240 + 180 =
    // 420.
    return rows * 8 + rows * ((std::uint64_t(h.width) + 126) / 127 * 2 * bytes);
}

void ReadVerbatim(ByteReader& r, const SgiHeader& h, Planes& planes)
{
    for (int c = 0; c < h.channels; ++c)
        for (int y = 0; y < h.height; ++y) {
            std::uint8_t* row = planes.Row(c, y);
            for (int x = 0; x < h.width; ++x)
                row[x] = Reduced(Unit(r, h.bytesPerSample), h.bytesPerSample);
        }
}

void DecodeRow(ByteReader& r, const SgiHeader& h, std::uint8_t* row)
{
    int filled = 0;
    while (filled < h.width) {
        const std::uint32_t packet = Unit(r, h.bytesPerSample);
        // The low seven bits are the pixel count, and the high bit marks a packet of literal
        // values rather than one repeated value. A zero count ends the packet stream, which is
        // only acceptable once the row is full.
        const int count = static_cast<int>(packet & 0x7F);
        if (count == 0)
            r.Fail(QStringLiteral("a row ends before its last pixel"));
        // A packet that runs past the row end is still read in full, so the reader stays on the
        // packet boundary; the surplus pixels are dropped. Example: width 10, filled 8, count 5
        // gives kept 2.
        const int kept = std::min(count, h.width - filled);
        if (packet & 0x80) {
            for (int i = 0; i < count; ++i) {
                const std::uint8_t v = Reduced(Unit(r, h.bytesPerSample), h.bytesPerSample);
                if (i < kept)
                    row[filled + i] = v;
            }
        } else {
            const std::uint8_t v = Reduced(Unit(r, h.bytesPerSample), h.bytesPerSample);
            for (int i = 0; i < kept; ++i)
                row[filled + i] = v;
        }
        filled += kept;
    }
}

void ReadRunLength(ByteReader& r, const SgiHeader& h, Planes& planes)
{
    const std::uint64_t rows = std::uint64_t(h.height) * std::uint64_t(h.channels);
    // One start offset per row per channel, channel-major, matching the order Planes::Row uses.
    // The row-length table that follows is never read, because rows are located by their starts
    // alone.
    std::vector<std::uint32_t> starts(static_cast<std::size_t>(rows));
    for (std::uint32_t& start : starts)
        start = r.U32BE();
    for (int c = 0; c < h.channels; ++c)
        for (int y = 0; y < h.height; ++y) {
            // Each start is seeked to directly, so rows may be stored in any order or share data.
            r.Seek(starts[std::size_t(c) * std::size_t(h.height) + std::size_t(y)]);
            DecodeRow(r, h, planes.Row(c, y));
        }
}

QImage Compose(const SgiHeader& h, Planes& planes)
{
    // Two channels are grey plus alpha, and four are red, green, blue plus alpha.
    const bool alpha = h.channels == 2 || h.channels == 4;
    const QImage::Format format =
        alpha ? QImage::Format_ARGB32 : h.channels == 3 ? QImage::Format_BGR888 : QImage::Format_Indexed8;
    QImage image(h.width, h.height, format);
    // A picture too large to allocate gives a null image, which is reported here rather than
    // written into.
    if (image.isNull())
        throw EInvalidGraphic(QStringLiteral("Out of memory for an SGI picture of %1x%2").arg(h.width).arg(h.height));
    if (format == QImage::Format_Indexed8)
        image.setColorTable(GreyPalette());
    for (int y = 0; y < h.height; ++y) {
        // Stored rows run from the bottom up, so output row 0 comes from stored row height-1.
        const int stored = h.height - 1 - y;
        uchar* dst = image.scanLine(y);
        const std::uint8_t* c0 = planes.Row(0, stored);
        if (h.channels == 1) {
            std::copy(c0, c0 + h.width, dst);
        } else if (h.channels == 2) {
            const std::uint8_t* a = planes.Row(1, stored);
            auto* row = reinterpret_cast<QRgb*>(dst);
            for (int x = 0; x < h.width; ++x)
                row[x] = qRgba(c0[x], c0[x], c0[x], a[x]);
        } else {
            const std::uint8_t* g = planes.Row(1, stored);
            const std::uint8_t* b = planes.Row(2, stored);
            if (h.channels == 3) {
                for (int x = 0; x < h.width; ++x) {
                    // Format_BGR888 keeps blue, green, red in that byte order.
                    dst[3 * x] = b[x];
                    dst[3 * x + 1] = g[x];
                    dst[3 * x + 2] = c0[x];
                }
            } else {
                const std::uint8_t* a = planes.Row(3, stored);
                auto* row = reinterpret_cast<QRgb*>(dst);
                for (int x = 0; x < h.width; ++x)
                    row[x] = qRgba(c0[x], g[x], b[x], a[x]);
            }
        }
    }
    return image;
}
} // namespace

QImage ReadSgi(const QByteArray& data)
{
    ByteReader r(data, kFormat);
    const SgiHeader h = ReadHeader(r);
    // ReadHeader stops well before the end of the 512-byte header, so this jumps to the first byte
    // of data.
    r.Seek(kHeaderSize);
    // The length check comes before Planes is allocated, so a short file with a huge declared size
    // fails without the allocation.
    if (MinimumDataBytes(h) > r.Remaining())
        r.Fail(QStringLiteral("the file is too short for a %1x%2 picture").arg(h.width).arg(h.height));
    Planes planes(h);
    if (h.rle)
        ReadRunLength(r, h, planes);
    else
        ReadVerbatim(r, h, planes);
    return Compose(h, planes);
}

std::unique_ptr<TGraphic> TSGIGraphic::Clone() const
{
    auto copy = std::make_unique<TSGIGraphic>();
    copy->AssignBitmap(*this);
    return copy;
}

void TSGIGraphic::LoadFromStream(QIODevice& stream) { SetImage(ReadSgi(StreamBytes(stream))); }
