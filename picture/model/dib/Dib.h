#pragma once
// Device-independent bitmaps: the header, colour table and pixel data that
// BMP files, icons and metafile records share.

#include <QByteArrayView>
#include <QImage>
#include <cstdint>

class LittleEndianOut;

enum class DibKind {
    Plain,  // the image in the layout of its pixel format
    Icon,   // height covers the colour image and the 1-bit AND mask under it; ARGB32 result
};

// Decodes a DIB. `info` starts at the info header and holds whatever follows
// it (bit masks, colour table); `bits` is the pixel data. The result is in the
// layout of the bitmap's pixel format: Format_Mono (1 bit), Format_Indexed8
// with the colour table (2, 4, 8 bits, RLE4, RLE8), Format_RGB555 or
// Format_RGB16 (16 bits), Format_BGR888 (24 bits), Format_RGB32 (32 bits),
// Format_ARGB32 where bit fields carry alpha, Format_RGB32 for other bit
// fields. Throws EInvalidGraphic for damaged or unsupported data.
// fileBytes, when given, is the size of the whole file the DIB stands in,
// which a refusal of a picture too large for its data names.
[[nodiscard]] QImage DecodeDib(QByteArrayView info, QByteArrayView bits, DibKind kind = DibKind::Plain,
                               std::uint64_t fileBytes = 0);

// A packed DIB: info header, masks, colour table and pixel data in one block.
[[nodiscard]] QImage DecodePackedDib(QByteArrayView dib, DibKind kind = DibKind::Plain);

// Bytes of info header, masks and colour table at the start of a packed DIB.
[[nodiscard]] std::size_t PackedDibInfoSize(QByteArrayView dib);

// Whether the rows of the DIB whose info header starts `info` are stored from
// the bottom up (the usual way): a core header always is, any other header
// says so by a positive height.
[[nodiscard]] bool DibIsBottomUp(QByteArrayView info);

inline constexpr std::uint32_t kDibInfoHeaderSize = 40;

// Appends the 40-byte info header of a bottom-up DIB at 96 dots per inch.
void PutDibInfoHeader(LittleEndianOut& o, int width, int height, int bitCount, std::uint32_t compression,
                      std::uint32_t bitsSize, std::uint32_t colours);
