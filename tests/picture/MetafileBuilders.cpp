/*
 * Builds metafile bytes field by field in little-endian order. MakeDib32 makes a DIB header and
 * its rows, StretchDiBitsRecord wraps one in a drawing record, and BuildEmf and BuildWmf write a
 * header, the given records and an end record, then go back to patch the sizes and counts known
 * only at the end.
 */
#include "MetafileBuilders.h"

#include <QtEndian>

namespace {
// Appends v as four little-endian bytes, the byte order of every field written here; Put16 does
// the same with two.
void Put32(QByteArray& b, std::uint32_t v)
{
    char raw[4];
    qToLittleEndian(v, raw);
    b.append(raw, 4);
}
void Put16(QByteArray& b, std::uint16_t v)
{
    char raw[2];
    qToLittleEndian(v, raw);
    b.append(raw, 2);
}
// Overwrites four bytes already written, low byte first; the caller keeps at + 4 within the array.
void Set32(QByteArray& b, qsizetype at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<char>(v >> (8 * i));
}
std::uint32_t Get32(const QByteArray& b, qsizetype at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<std::uint8_t>(b.at(at + i));
    return v;
}
} // namespace

TestDib MakeDib32(int width, int height, const std::vector<QRgb>& pixels, bool topDown)
{
    TestDib dib;
    Put32(dib.info, 40);
    Put32(dib.info, static_cast<std::uint32_t>(width));
    // A negative height marks top-down rows.
    Put32(dib.info, static_cast<std::uint32_t>(topDown ? -height : height));
    Put16(dib.info, 1);
    Put16(dib.info, 32);
    for (int i = 0; i < 6; ++i)
        Put32(dib.info, 0);
    // Bottom-up rows start with the last picture row: for a 2 x 2, pixels[2] and pixels[3] are
    // stored first. The vector must hold width x height entries.
    for (int row = 0; row < height; ++row) {
        const int y = topDown ? row : height - 1 - row;
        for (int x = 0; x < width; ++x)
            Put32(dib.bits, pixels[static_cast<std::size_t>(y * width + x)] & 0xFFFFFF);
    }
    return dib;
}

QByteArray BuildEmf(int width, int height, const std::vector<EmfRecordRow>& records)
{
    QByteArray out;
    Put32(out, 1);
    Put32(out, 108);
    // Bounds in inclusive pixels, then the frame in hundredths of a millimetre at 96 per inch,
    // rounded to nearest: 40 pixels give (101600 + 48) / 96 = 1058.
    for (std::int32_t v : {0, 0, width - 1, height - 1, 0, 0, (width * 2540 + 48) / 96, (height * 2540 + 48) / 96})
        Put32(out, static_cast<std::uint32_t>(v));
    Put32(out, 0x464D4520);
    Put32(out, 0x10000);
    Put32(out, 0); // size, set below
    Put32(out, 0); // records, set below
    Put32(out, 16); // handles (16-bit) and reserved
    // No description or palette, then a reference device of 1920 x 1080 pixels on 508 x 286 mm,
    // about 96 per inch; the header ends at byte 108.
    for (std::uint32_t v : {0u, 0u, 0u, 1920u, 1080u, 508u, 286u, 0u, 0u, 0u, 508000u, 285750u})
        Put32(out, v);
    std::uint32_t count = 1;
    const auto add = [&](std::uint32_t type, const std::vector<std::int32_t>& fields, QByteArray tail) {
        while (tail.size() % 4 != 0)
            tail.append('\0');
        Put32(out, type);
        // The size counts type, size, fields and the padded tail, so a reader can step from record
        // to record.
        Put32(out, static_cast<std::uint32_t>(8 + fields.size() * 4 + static_cast<std::size_t>(tail.size())));
        for (std::int32_t f : fields)
            Put32(out, static_cast<std::uint32_t>(f));
        out.append(tail);
        ++count;
    };
    for (const EmfRecordRow& r : records)
        add(r.type, r.fields, r.tail);
    // End record of 20 bytes, its last field repeating that size.
    add(14, {0, 16, 20}, {});
    // Total size and record count go at bytes 48 and 52 once every record is in.
    Set32(out, 48, static_cast<std::uint32_t>(out.size()));
    Set32(out, 52, count);
    return out;
}

EmfRecordRow StretchDiBitsRecord(int x, int y, int cx, int cy, const TestDib& dib)
{
    const auto width = static_cast<std::int32_t>(Get32(dib.info, 4));
    const int height = std::abs(static_cast<std::int32_t>(Get32(dib.info, 8)));
    const auto infoSize = static_cast<std::int32_t>(dib.info.size());
    // Eighteen fields after type and size fill 80 bytes, so the DIB header starts at offset 80 and
    // the rows right after it; the source size is read back from the header, with the height made
    // positive for top-down DIBs.
    return {81,
            {0, 0, cx - 1, cy - 1, x, y, 0, 0, width, height, 80, infoSize, 80 + infoSize,
             static_cast<std::int32_t>(dib.bits.size()), 0, 0x00CC0020, cx, cy},
            dib.info + dib.bits};
}

QByteArray BuildWmf(const std::vector<WmfRecordRow>& records, int inch, int left, int top, int right, int bottom)
{
    QByteArray out;
    // A 22-byte placeable header when inch is given; its checksum XORs the ten 16-bit words before
    // it.
    if (inch != 0) {
        Put32(out, 0x9AC6CDD7);
        Put16(out, 0);
        for (int v : {left, top, right, bottom})
            Put16(out, static_cast<std::uint16_t>(v));
        Put16(out, static_cast<std::uint16_t>(inch));
        Put32(out, 0);
        std::uint16_t sum = 0;
        for (qsizetype i = 0; i < 20; i += 2)
            sum ^= static_cast<std::uint16_t>(static_cast<std::uint8_t>(out.at(i)) |
                                              (static_cast<std::uint8_t>(out.at(i + 1)) << 8));
        Put16(out, sum);
    }
    const qsizetype start = out.size();
    // Standard header of nine words; the size in words at start + 6 and the largest record at
    // start + 12 are filled in last.
    for (std::uint16_t v : {1, 9, 0x300})
        Put16(out, v);
    Put32(out, 0); // size in words, set below
    Put16(out, 16); // objects
    Put32(out, 0);
    Put16(out, 0);
    std::uint32_t largest = 0;
    const auto add = [&](std::uint16_t function, const std::vector<std::int16_t>& words, QByteArray tail) {
        if (tail.size() % 2 != 0)
            tail.append('\0');
        // Size in 16-bit words, 3 of them for size and function: a rectangle with four words is 7.
        const auto size = static_cast<std::uint32_t>(3 + words.size() + static_cast<std::size_t>(tail.size()) / 2);
        largest = std::max(largest, size);
        Put32(out, size);
        Put16(out, function);
        for (std::int16_t w : words)
            Put16(out, static_cast<std::uint16_t>(w));
        out.append(tail);
    };
    for (const WmfRecordRow& r : records)
        add(r.function, r.words, r.tail);
    add(0, {}, {});
    // The size in words leaves out the placeable header.
    Set32(out, start + 6, static_cast<std::uint32_t>((out.size() - start) / 2));
    Set32(out, start + 12, largest);
    return out;
}
