#include "Targa.h"

#include "picture/model/dib/LittleEndianOut.h"
#include "picture/model/Error.h"

#include <QIODevice>

#include <cstring>
#include <vector>

namespace {

// How the picture's rows are stored: the depth in the file, and the layout
// each row takes on its way there.
struct TgaLayout {
    int depth = 32;
    QImage::Format rowFormat = QImage::Format_ARGB32;
};

[[nodiscard]] TgaLayout LayoutFor(QImage::Format format)
{
    switch (format) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8: return {8, QImage::Format_Indexed8};
    case QImage::Format_RGB555:
    case QImage::Format_RGB16: return {16, QImage::Format_RGB555};
    case QImage::Format_BGR888: return {24, QImage::Format_BGR888};
    default: return {32, QImage::Format_ARGB32};
    }
}

// The rows in the layout the file stores, one at a time: the picture's own
// row where it has that layout already, else the row converted alone.
class TgaRows {
public:
    TgaRows(const QImage& image, const TgaLayout& layout) : image_(image), layout_(layout) {}

    [[nodiscard]] const std::uint8_t* Row(int y)
    {
        const uchar* row = image_.constScanLine(y);
        if (image_.format() == layout_.rowFormat)
            return row;
        if (image_.format() == QImage::Format_RGB32) {
            // What converting to ARGB32 gives: the fourth byte made opaque.
            const auto* in = reinterpret_cast<const QRgb*>(row);
            buffer_.resize(static_cast<std::size_t>(image_.width()));
            for (int x = 0; x < image_.width(); ++x)
                buffer_[static_cast<std::size_t>(x)] = in[x] | 0xFF000000u;
            return reinterpret_cast<const std::uint8_t*>(buffer_.data());
        }
        QImage one(row, image_.width(), 1, image_.bytesPerLine(), image_.format());
        if (!image_.colorTable().isEmpty())
            one.setColorTable(image_.colorTable());
        converted_ = one.convertToFormat(layout_.rowFormat);
        return converted_.constScanLine(0);
    }

    // The colour map of an 8-bit file: the table the rows are indices into.
    [[nodiscard]] QList<QRgb> ColorTable()
    {
        if (image_.format() == QImage::Format_Indexed8 || image_.height() == 0)
            return image_.colorTable();
        (void)Row(0);
        return converted_.colorTable();
    }

private:
    const QImage& image_;
    TgaLayout layout_;
    std::vector<QRgb> buffer_;
    QImage converted_;
};

// Run-length packets for one row of pixels of Bpp bytes each, appended to
// out: runs of two or more equal pixels as run packets, everything else as
// raw packets that end where a run begins.
template <std::size_t Bpp>
void EncodeRow(const std::uint8_t* row, int width, std::vector<std::uint8_t>& out)
{
    const auto same = [row](int a, int b) { return std::memcmp(row + a * Bpp, row + b * Bpp, Bpp) == 0; };
    // The most a row can take: every pixel, and a packet byte for every 128.
    const std::size_t start = out.size();
    out.resize(start + static_cast<std::size_t>(width) * Bpp + static_cast<std::size_t>(width + 127) / 128);
    std::uint8_t* to = out.data() + start;
    int x = 0;
    while (x < width) {
        int run = 1;
        while (x + run < width && run < 128 && same(x, x + run))
            ++run;
        if (run >= 2) {
            *to++ = static_cast<std::uint8_t>(0x80 | (run - 1));
            std::memcpy(to, row + x * Bpp, Bpp);
            to += Bpp;
            x += run;
            continue;
        }
        int raw = 1;
        while (x + raw < width && raw < 128 && !(x + raw + 1 < width && same(x + raw, x + raw + 1)))
            ++raw;
        *to++ = static_cast<std::uint8_t>(raw - 1);
        std::memcpy(to, row + x * Bpp, static_cast<std::size_t>(raw) * Bpp);
        to += static_cast<std::size_t>(raw) * Bpp;
        x += raw;
    }
    out.resize(static_cast<std::size_t>(to - out.data()));
}

void EncodeRowOfDepth(int depth, const std::uint8_t* row, int width, std::vector<std::uint8_t>& out)
{
    switch (depth) {
    case 8: EncodeRow<1>(row, width, out); return;
    case 16: EncodeRow<2>(row, width, out); return;
    case 24: EncodeRow<3>(row, width, out); return;
    default: EncodeRow<4>(row, width, out); return;
    }
}

void Write(QIODevice& out, const std::vector<std::uint8_t>& bytes)
{
    const auto size = static_cast<qint64>(bytes.size());
    if (out.write(reinterpret_cast<const char*>(bytes.data()), size) != size)
        throw EPictureError(QStringLiteral("Cannot write the Targa picture: %1").arg(out.errorString()));
}

} // namespace

void WriteTga(const QImage& image, QIODevice& out)
{
    if (image.isNull())
        throw EPictureError(QStringLiteral("Cannot save an empty picture as Targa"));
    if (image.width() > 65535 || image.height() > 65535)
        throw EPictureError(QStringLiteral("Picture too large for a Targa file"));
    const TgaLayout layout = LayoutFor(image.format());
    const int depth = layout.depth;
    TgaRows rows(image, layout);

    std::vector<std::uint8_t> bytes;
    LittleEndianOut le(bytes);
    bytes.push_back(0);                 // no image ID
    bytes.push_back(depth == 8 ? 1 : 0); // colour map
    bytes.push_back(depth == 8 ? 9 : 10);
    le.U16(0);
    le.U16(static_cast<std::uint16_t>(depth == 8 ? 256 : 0));
    bytes.push_back(depth == 8 ? 24 : 0);
    le.U16(0);
    le.U16(0);
    le.U16(static_cast<std::uint16_t>(image.width()));
    le.U16(static_cast<std::uint16_t>(image.height()));
    bytes.push_back(static_cast<std::uint8_t>(depth));
    bytes.push_back(static_cast<std::uint8_t>(0x20 | (depth == 32 ? 8 : 0))); // top-left origin
    if (depth == 8) {
        QList<QRgb> table = rows.ColorTable();
        table.resize(256, qRgb(0, 0, 0));
        for (QRgb c : table) {
            bytes.push_back(static_cast<std::uint8_t>(qBlue(c)));
            bytes.push_back(static_cast<std::uint8_t>(qGreen(c)));
            bytes.push_back(static_cast<std::uint8_t>(qRed(c)));
        }
    }
    // The packets go out in blocks as they are made, never the whole file at once.
    constexpr std::size_t kBlock = 256 * 1024;
    for (int y = 0; y < image.height(); ++y) {
        EncodeRowOfDepth(depth, rows.Row(y), image.width(), bytes);
        if (bytes.size() >= kBlock) {
            Write(out, bytes);
            bytes.clear();
        }
    }
    // The TGA 2.0 footer: no extension or developer area.
    static constexpr char footer[] = "\0\0\0\0\0\0\0\0TRUEVISION-XFILE.";
    bytes.insert(bytes.end(), footer, footer + sizeof(footer)); // the terminating NUL is part of it
    Write(out, bytes);
}
