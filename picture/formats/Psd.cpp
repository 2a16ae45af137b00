/*
 * Reads the merged picture of a Photoshop document into a QImage. ReadHeader checks the fixed
 * header, reads an indexed palette, skips the image resources and uses the layer count to learn
 * whether the merged transparency is kept. RowSource then hands out the image data's rows channel
 * after channel, raw or PackBits-unpacked, and one of four builders, chosen by mode and alpha,
 * takes them in that order. Only the channels the picture uses are read, and 16-bit samples are
 * scaled to 8 bits. TPSDGraphic loads through ReadPsd, which never keeps alpha.
 */
#include "Psd.h"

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
constexpr const char* kFormat = "Photoshop";

// Values of the header's colour mode field.
enum Mode { kBitmap = 0, kGrey = 1, kIndexed = 2, kRgb = 3, kCmyk = 4, kDuotone = 8 };

struct PsdHeader {
    int fileChannels = 0;
    int width = 0;
    int height = 0;
    int depth = 8;
    int mode = kRgb;
    QList<QRgb> palette; // indexed mode
    // The layer section's count is negative: the first channel after the
    // colour channels holds the merged picture's transparency.
    bool mergedTransparency = false;
    bool alpha = false; // that channel is read as the picture's alpha
    // Bitmap, grey, indexed and duotone documents all read as a single colour channel.
    [[nodiscard]] int ColourChannels() const { return mode == kRgb ? 3 : mode == kCmyk ? 4 : 1; }
    [[nodiscard]] int UsedChannels() const { return ColourChannels() + (alpha ? 1 : 0); }
    [[nodiscard]] std::uint64_t RowBytes() const
    {
        // 1-bit rows round up to whole bytes, so a width of 10 gives 2 bytes; a 16-bit row of
        // width 10 gives 20.
        return depth == 1 ? (std::uint64_t(width) + 7) / 8 : std::uint64_t(width) * std::uint64_t(depth / 8);
    }
};

PsdHeader ReadHeader(ByteReader& r)
{
    PsdHeader h;
    // 26 bytes: signature 4, version 2, reserved 6, channels 2, height 4, width 4, depth 2, mode
    // 2.
    if (r.Size() < 26)
        r.Fail(QStringLiteral("the file is shorter than its header"));
    if (std::memcmp(r.Take(4), "8BPS", 4) != 0)
        r.Fail(QStringLiteral("the signature is missing"));
    const int version = r.U16BE();
    if (version != 1)
        r.Fail(QStringLiteral("version %1 documents are not supported").arg(version));
    r.Skip(6);
    h.fileChannels = r.U16BE();
    const std::uint32_t height = r.U32BE();
    const std::uint32_t width = r.U32BE();
    h.depth = r.U16BE();
    h.mode = r.U16BE();
    if (h.fileChannels < 1 || h.fileChannels > 56)
        r.Fail(QStringLiteral("invalid number of channels %1").arg(h.fileChannels));
    switch (h.mode) {
    case kBitmap:
        if (h.depth != 1)
            r.Fail(QStringLiteral("a bitmap-mode document needs 1 bit a pixel, not %1").arg(h.depth));
        break;
    case kGrey: case kIndexed: case kRgb: case kCmyk: case kDuotone:
        // Every mode here allows 8 bits; all but indexed also allow 16.
        if (h.depth != 8 && (h.depth != 16 || h.mode == kIndexed))
            r.Fail(QStringLiteral("unsupported depth of %1 bits").arg(h.depth));
        break;
    default: r.Fail(QStringLiteral("unsupported colour mode %1").arg(h.mode));
    }
    // The builders index the colour planes directly, so a file with fewer channels than its mode
    // needs is refused here.
    if (h.fileChannels < h.ColourChannels())
        r.Fail(QStringLiteral("%1 channels are too few for the colour mode").arg(h.fileChannels));
    CheckDeclaredPicture(width, height, r.Size(), format_bounds::kPsd);
    h.width = static_cast<int>(width);
    h.height = static_cast<int>(height);

    // Colour mode data: the palette of indexed documents, 256 reds, greens, blues.
    const std::uint32_t modeDataLength = r.U32BE();
    // The colour mode data is taken as one view whatever the mode, so r moves past all of it even
    // when it is not read. Bytes beyond the 768 of the palette are ignored.
    ByteReader modeData(r.TakeView(modeDataLength), kFormat);
    if (h.mode == kIndexed) {
        if (modeDataLength < 768)
            r.Fail(QStringLiteral("the palette is missing"));
        const std::uint8_t* p = modeData.Take(768);
        for (int i = 0; i < 256; ++i)
            h.palette.push_back(qRgb(p[i], p[256 + i], p[512 + i]));
    }
    r.Skip(r.U32BE()); // image resources
    // Layers and masks: the length of the layer information, then the layer
    // count, negative when the merged picture's transparency is kept.
    ByteReader layers(r.TakeView(r.U32BE()), kFormat);
    // The layer information length must be at least 2 to hold the signed count; the 6 bytes cover
    // the length and the count. The rest of the section is never parsed, because r has already
    // moved past the whole view.
    if (layers.Remaining() >= 6 && layers.U32BE() >= 2)
        h.mergedTransparency = layers.I16BE() < 0;
    return h;
}

// Unpacks one PackBits row into exactly out.size() bytes.
void UnpackRow(ByteReader packed, std::vector<std::uint8_t>& out)
{
    // PackBits: a header n of 0 to 127 copies n+1 literal bytes, -1 to -127 repeats the next byte
    // 1-n times (n = -3 gives 4 copies), and -128 does nothing. Output past out.size() is clipped,
    // and packed bytes left over after the row is full are ignored.
    std::size_t filled = 0;
    while (filled < out.size()) {
        if (packed.AtEnd())
            packed.Fail(QStringLiteral("a compressed row ends before its last pixel"));
        const auto n = static_cast<std::int8_t>(packed.U8());
        if (n >= 0) {
            const std::size_t count = std::size_t(n) + 1;
            const std::uint8_t* literal = packed.Take(count);
            const std::size_t kept = std::min(count, out.size() - filled);
            std::memcpy(out.data() + filled, literal, kept);
            filled += kept;
        } else if (n != -128) {
            const std::size_t count = std::min<std::size_t>(std::size_t(1 - n), out.size() - filled);
            std::memset(out.data() + filled, packed.U8(), count);
            filled += count;
        }
    }
}

// Gives the rows of the used channels, channel after channel, top row first.
class RowSource {
public:
    // Compression 0 stores raw rows; 1 stores a table of 16-bit byte counts for every row of every
    // file channel, followed by the PackBits rows. The table is read in full, but only the used
    // channels' rows are checked, both against the minimum and for their sum against what the file
    // holds.
    RowSource(ByteReader& r, const PsdHeader& h) : r_(r), row_(static_cast<std::size_t>(h.RowBytes()))
    {
        const int compression = r.U16BE();
        if (compression > 1)
            r.Fail(QStringLiteral("compression %1 is not supported").arg(compression));
        packed_ = compression == 1;
        const std::uint64_t usedRows = std::uint64_t(h.height) * std::uint64_t(h.UsedChannels());
        if (!packed_) {
            if (usedRows * h.RowBytes() > r.Remaining())
                r.Fail(QStringLiteral("the file is too short for a %1x%2 picture").arg(h.width).arg(h.height));
            return;
        }
        const std::uint64_t allRows = std::uint64_t(h.height) * std::uint64_t(h.fileChannels);
        if (allRows * 2 > r.Remaining())
            r.Fail(QStringLiteral("the table of compressed rows is truncated"));
        counts_.resize(static_cast<std::size_t>(allRows));
        for (std::uint16_t& count : counts_)
            count = r.U16BE();
        // A row of n bytes takes at least two bytes for every 128.
        const std::uint64_t minimum = (h.RowBytes() + 127) / 128 * 2;
        std::uint64_t total = 0;
        for (std::uint64_t i = 0; i < usedRows; ++i) {
            if (counts_[static_cast<std::size_t>(i)] < minimum)
                r.Fail(QStringLiteral("compressed row %1 is too short for the picture's width").arg(i));
            total += counts_[static_cast<std::size_t>(i)];
        }
        if (total > r.Remaining())
            r.Fail(QStringLiteral("the compressed rows need %1 bytes, the file holds %2").arg(total).arg(r.Remaining()));
    }

    // Rows come out strictly in file order, one call per row. A packed row is unpacked into row_
    // and overwritten by the next call, so callers must copy it before asking again. Raw rows
    // point into the document's data.
    [[nodiscard]] const std::uint8_t* Next()
    {
        if (!packed_)
            return r_.Take(row_.size());
        UnpackRow(ByteReader(r_.TakeView(counts_[next_++]), kFormat), row_);
        return row_.data();
    }

private:
    ByteReader& r_;
    bool packed_ = false;
    std::vector<std::uint16_t> counts_;
    std::size_t next_ = 0;
    std::vector<std::uint8_t> row_;
};

// One channel's rows reduced to 8 bits a sample.
std::vector<std::uint8_t> ReadChannel(RowSource& rows, const PsdHeader& h)
{
    const std::size_t width = std::size_t(h.width);
    std::vector<std::uint8_t> plane(width * std::size_t(h.height));
    for (int y = 0; y < h.height; ++y) {
        const std::uint8_t* src = rows.Next();
        std::uint8_t* dst = plane.data() + std::size_t(y) * width;
        if (h.depth == 8) {
            std::memcpy(dst, src, width);
        } else {
            for (std::size_t x = 0; x < width; ++x)
                dst[x] = static_cast<std::uint8_t>((((src[2 * x] << 8) | src[2 * x + 1]) + 128) / 257);
        }
    }
    return plane;
}

QImage NewImage(const PsdHeader& h, QImage::Format format)
{
    QImage image(h.width, h.height, format);
    if (image.isNull())
        throw EInvalidGraphic(
            QStringLiteral("Out of memory for a Photoshop picture of %1x%2").arg(h.width).arg(h.height));
    return image;
}

QImage BitmapMode(RowSource& rows, const PsdHeader& h)
{
    QImage image = NewImage(h, QImage::Format_Mono);
    // Format_Mono is most significant bit first, like the file, so rows are copied unchanged and
    // the colour table maps 1 to black.
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)}); // 1 is black
    const std::size_t rowBytes = static_cast<std::size_t>(h.RowBytes());
    for (int y = 0; y < h.height; ++y)
        std::memcpy(image.scanLine(y), rows.Next(), rowBytes);
    return image;
}

QImage SingleChannel(RowSource& rows, const PsdHeader& h)
{
    QImage image = NewImage(h, QImage::Format_Indexed8);
    // Indexed documents use their palette; grey and duotone documents show their first channel
    // through the grey palette.
    image.setColorTable(h.palette.isEmpty() ? GreyPalette() : h.palette);
    const std::vector<std::uint8_t> plane = ReadChannel(rows, h);
    for (int y = 0; y < h.height; ++y)
        std::memcpy(image.scanLine(y), plane.data() + std::size_t(y) * std::size_t(h.width), std::size_t(h.width));
    return image;
}

// Grey or RGB with the merged transparency as alpha, in Format_ARGB32.
QImage WithAlpha(RowSource& rows, const PsdHeader& h)
{
    std::vector<std::vector<std::uint8_t>> planes;
    for (int c = 0; c < h.UsedChannels(); ++c)
        planes.push_back(ReadChannel(rows, h));
    // The alpha plane is the channel right after the colour channels, which is the last one read.
    const std::size_t alpha = planes.size() - 1;
    QImage image = NewImage(h, QImage::Format_ARGB32);
    for (int y = 0; y < h.height; ++y) {
        const std::size_t at = std::size_t(y) * std::size_t(h.width);
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < h.width; ++x) {
            const std::size_t i = at + std::size_t(x);
            const int grey = planes[0][i];
            dst[x] = h.mode == kRgb ? qRgba(planes[0][i], planes[1][i], planes[2][i], planes[alpha][i])
                                    : qRgba(grey, grey, grey, planes[alpha][i]);
        }
    }
    return image;
}

QImage Colour(RowSource& rows, const PsdHeader& h)
{
    std::vector<std::vector<std::uint8_t>> planes;
    for (int c = 0; c < h.UsedChannels(); ++c)
        planes.push_back(ReadChannel(rows, h));
    // Used for RGB and CMYK without alpha; Format_BGR888 takes blue, green, red in memory order.
    QImage image = NewImage(h, QImage::Format_BGR888);
    for (int y = 0; y < h.height; ++y) {
        const std::size_t at = std::size_t(y) * std::size_t(h.width);
        uchar* dst = image.scanLine(y);
        for (int x = 0; x < h.width; ++x) {
            int red = planes[0][at + std::size_t(x)];
            int green = planes[1][at + std::size_t(x)];
            int blue = planes[2][at + std::size_t(x)];
            if (h.mode == kCmyk) {
                // CMYK samples are stored inverted: 255 is no ink.
                const int k = planes[3][at + std::size_t(x)];
                // Both samples are inverted, so multiplying by the inverted black gives the RGB
                // value: cyan stored as 128 with black 128 gives red (128*128+127)/255 = 64, while
                // 255 and 255 give 255.
                red = (red * k + 127) / 255;
                green = (green * k + 127) / 255;
                blue = (blue * k + 127) / 255;
            }
            dst[3 * x] = static_cast<uchar>(blue);
            dst[3 * x + 1] = static_cast<uchar>(green);
            dst[3 * x + 2] = static_cast<uchar>(red);
        }
    }
    return image;
}

// The merged picture; with keepAlpha, its transparency as alpha where it has one.
QImage ReadPsdPicture(const QByteArray& data, bool keepAlpha)
{
    ByteReader r(data, kFormat);
    PsdHeader h = ReadHeader(r);
    // Alpha is kept only for RGB and grey documents whose layer count is negative and that have a
    // channel beyond the colour ones.
    h.alpha = keepAlpha && h.mergedTransparency && (h.mode == kRgb || h.mode == kGrey) &&
              h.fileChannels > h.ColourChannels();
    RowSource rows(r, h);
    // This test must come before the channel-count tests: grey with alpha has two used channels
    // and would otherwise reach Colour, which reads a third plane.
    if (h.alpha)
        return WithAlpha(rows, h);
    if (h.mode == kBitmap)
        return BitmapMode(rows, h);
    if (h.UsedChannels() == 1)
        return SingleChannel(rows, h);
    return Colour(rows, h);
}

} // namespace

QImage ReadPsd(const QByteArray& data) { return ReadPsdPicture(data, false); }

QImage ReadPsdWithAlpha(const QByteArray& data) { return ReadPsdPicture(data, true); }

// A new TPSDGraphic that takes a copy of this one's bitmap through AssignBitmap.
std::unique_ptr<TGraphic> TPSDGraphic::Clone() const
{
    auto copy = std::make_unique<TPSDGraphic>();
    copy->AssignBitmap(*this);
    return copy;
}

// Reads the whole stream, then decodes it without alpha.
void TPSDGraphic::LoadFromStream(QIODevice& stream) { SetImage(ReadPsd(StreamBytes(stream))); }
