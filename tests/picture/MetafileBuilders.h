#pragma once
// Small enhanced metafiles and Windows metafiles built from tables of
// records, for the metafile reader tests.

#include <QByteArray>
#include <QImage>
#include <QRgb>
#include <cstdint>
#include <vector>

// A 40-byte info header and 32-bit rows for the pixels given top row first;
// stored bottom-up unless topDown.
struct TestDib {
    QByteArray info;
    QByteArray bits;
    [[nodiscard]] QByteArray Packed() const { return info + bits; }
};
[[nodiscard]] TestDib MakeDib32(int width, int height, const std::vector<QRgb>& pixelsTopDown, bool topDown = false);

struct EmfRecordRow {
    std::uint32_t type;
    std::vector<std::int32_t> fields; // 32-bit fields after type and size
    QByteArray tail;                  // raw bytes after the fields (padded to 4)
};

// An EMF of width x height pixels (frame measured at 96 per inch) holding
// the records and an end record.
[[nodiscard]] QByteArray BuildEmf(int width, int height, const std::vector<EmfRecordRow>& records);

// EMR_STRETCHDIBITS drawing the whole DIB into the given rectangle.
[[nodiscard]] EmfRecordRow StretchDiBitsRecord(int x, int y, int cx, int cy, const TestDib& dib);

struct WmfRecordRow {
    std::uint16_t function;
    std::vector<std::int16_t> words; // 16-bit parameters
    QByteArray tail;                 // raw bytes after them (padded to 2)
};

// A Windows metafile; placeable with the bounding box and units per inch
// when inch is not 0.
[[nodiscard]] QByteArray BuildWmf(const std::vector<WmfRecordRow>& records, int inch = 0, int left = 0, int top = 0,
                                  int right = 0, int bottom = 0);

// Low and high 16-bit halves of a 32-bit value, in the order WMF stores them.
[[nodiscard]] inline std::vector<std::int16_t> Split32(std::uint32_t v)
{
    return {static_cast<std::int16_t>(v & 0xFFFF), static_cast<std::int16_t>(v >> 16)};
}
