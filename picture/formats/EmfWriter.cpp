#include "EmfWriter.h"

#include "EmfRecords.h"
#include "picture/model/dib/Dib.h"
#include "picture/model/dib/LittleEndianOut.h"
#include "picture/model/Error.h"

#include <QIODevice>
#include <cstring>
#include <vector>

namespace {
constexpr std::uint32_t kHeaderSize = 108;      // with the pixel format and micrometre fields
constexpr std::uint32_t kStretchFixedSize = 80; // EMR_STRETCHDIBITS up to its bitmap info
constexpr std::uint32_t kEofSize = 20;

// The frame edge in hundredths of a millimetre for a side of the given pixels at 96 per inch.
[[nodiscard]] std::int32_t FrameHundredthsMm(int pixels)
{
    return static_cast<std::int32_t>((std::int64_t(pixels) * 2540 + 48) / 96);
}

void PutRect(LittleEndianOut& o, std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b)
{
    o.I32(l);
    o.I32(t);
    o.I32(r);
    o.I32(b);
}
} // namespace

void WriteEmf(const QImage& source, QIODevice& out)
{
    if (source.isNull())
        throw EPictureError(QStringLiteral("Cannot save an empty picture as an enhanced metafile"));
    const bool wide = source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32 ||
                      source.format() == QImage::Format_ARGB32_Premultiplied;
    const QImage image = source.convertToFormat(wide ? QImage::Format_RGB32 : QImage::Format_BGR888);
    const int w = image.width();
    const int h = image.height();
    const std::uint32_t bitCount = wide ? 32 : 24;
    const std::uint64_t stride = (std::uint64_t(w) * bitCount + 31) / 32 * 4;
    const std::uint64_t bitsSize = stride * std::uint64_t(h);
    const std::uint64_t recordSize = kStretchFixedSize + kDibInfoHeaderSize + bitsSize;
    const std::uint64_t fileSize = kHeaderSize + recordSize + kEofSize;
    if (fileSize > 0xFFFFFFFFull)
        throw EPictureError(QStringLiteral("Picture too large for an enhanced metafile"));

    std::vector<std::uint8_t> head;
    LittleEndianOut o(head);
    // EMR_HEADER
    o.U32(EMR_HEADER);
    o.U32(kHeaderSize);
    PutRect(o, 0, 0, w - 1, h - 1); // bounds in device pixels, inclusive
    PutRect(o, 0, 0, FrameHundredthsMm(w), FrameHundredthsMm(h));
    o.U32(kEmfSignature);
    o.U32(0x00010000); // version
    o.U32(static_cast<std::uint32_t>(fileSize));
    o.U32(3); // records
    o.U16(1); // handles: only the reserved index 0
    o.U16(0);
    o.U32(0); // no description
    o.U32(0);
    o.U32(0); // no palette entries
    o.I32(kEmfDeviceWidth);
    o.I32(kEmfDeviceHeight);
    o.I32((kEmfDeviceWidthMicrometers + 500) / 1000);
    o.I32((kEmfDeviceHeightMicrometers + 500) / 1000);
    o.U32(0); // no pixel format
    o.U32(0);
    o.U32(0); // not OpenGL
    o.I32(kEmfDeviceWidthMicrometers);
    o.I32(kEmfDeviceHeightMicrometers);
    // EMR_STRETCHDIBITS over the whole frame
    o.U32(EMR_STRETCHDIBITS);
    o.U32(static_cast<std::uint32_t>(recordSize));
    PutRect(o, 0, 0, w - 1, h - 1);
    o.I32(0); // destination x, y
    o.I32(0);
    o.I32(0); // source x, y, width, height
    o.I32(0);
    o.I32(w);
    o.I32(h);
    o.U32(kStretchFixedSize); // bitmap info offset and size
    o.U32(kDibInfoHeaderSize);
    o.U32(kStretchFixedSize + kDibInfoHeaderSize); // bits offset and size
    o.U32(static_cast<std::uint32_t>(bitsSize));
    o.U32(0); // DIB_RGB_COLORS
    o.U32(kSrcCopy);
    o.I32(w); // destination width, height
    o.I32(h);
    PutDibInfoHeader(o, w, h, static_cast<int>(bitCount), 0, static_cast<std::uint32_t>(bitsSize), 0); // BI_RGB

    const auto write = [&out](const void* p, std::uint64_t n) {
        if (out.write(static_cast<const char*>(p), static_cast<qint64>(n)) != static_cast<qint64>(n))
            throw EPictureError(QStringLiteral("Cannot write the enhanced metafile: %1").arg(out.errorString()));
    };
    write(head.data(), head.size());
    std::vector<std::uint8_t> row(static_cast<std::size_t>(stride), 0);
    const std::size_t used = static_cast<std::size_t>(w) * (bitCount / 8);
    for (int y = h - 1; y >= 0; --y) {
        std::memcpy(row.data(), image.constScanLine(y), used);
        if (wide)
            for (std::size_t x = 3; x < used; x += 4)
                row[x] = 0xFF; // unused by the format; opaque for readers that take it as alpha
        write(row.data(), row.size());
    }
    std::vector<std::uint8_t> tail;
    LittleEndianOut t(tail);
    t.U32(EMR_EOF);
    t.U32(kEofSize);
    t.U32(0);  // no palette entries
    t.U32(16); // where they would start
    t.U32(kEofSize);
    write(tail.data(), tail.size());
}
