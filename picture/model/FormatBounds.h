#pragma once
// What an honest file of each format can give: the most pixels per byte of
// file that its compression reaches, and the most bytes of file it spends
// on one pixel. The table of formats gives each row its figure from here,
// and each reader checks a declared picture against the figure of the mode
// it reads before allocating (CheckDeclaredPicture). Where a format can
// express a blank picture in next to nothing (run-length "end of picture",
// fax rows, metafile frames), the figure is what real files of that kind
// show, and says so.

#include "FileBound.h"

namespace format_bounds {
// Plain rows of 1-bit pixels: eight pixels a byte.
inline constexpr FileBound kUncompressedBits{8, 1, 4};

// BMP run-length (RLE4, RLE8): an encoded run is a count byte and a value
// byte for at most 255 pixels. The "end of line" and "end of bitmap" codes
// leave any amount blank for free, but real encoders (the Windows GDI,
// ImageMagick, GIMP) write every row as runs, so real files show at most
// 255 pixels per two bytes.
inline constexpr FileBound kBmpRunLength{255, 2, 4};

// Deflate (zlib): its longest match, 258 bytes, costs at least two bits,
// so one byte of compressed data gives at most 1,032 bytes (the zlib
// technical notes' maximum ratio of 1032:1).
inline constexpr std::uint64_t kDeflateBytesPerByte = 1032;
// PNG: deflated rows, at most 8 pixels a row byte (1-bit); the most a pixel
// costs is 8 bytes (16-bit RGBA stored without compression).
inline constexpr FileBound kPng{kDeflateBytesPerByte * 8, 1, 8};

// GIF: after the code table fills, every LZW code is 12 bits and stands for
// a string of at most 4,096 pixels: 4,096 pixels per 1.5 bytes, the
// encoding's own limit (shorter codes stand for shorter strings). A pixel
// takes at most one 12-bit code and its share of the 255-byte sub-blocks.
inline constexpr FileBound kGif{4096 * 2, 3, 2};

// JPEG: every 8x8 block of every component codes its DC difference and its
// end of block, each in a Huffman code of at least one bit. A blank grey
// picture made with optimised tables (cjpeg -optimize) shows exactly these
// 2 bits a block, 256 pixels a byte; colour (three components, 4:2:0) and
// libjpeg's progressive scripts show less. A progressive file could code
// the blocks' ends in runs and reach twice as much, but no encoder's
// script does. A pixel costs at most 16 bytes (four components at the
// highest quality).
inline constexpr std::uint64_t kJpegBitsPerBlock = 2;
inline constexpr FileBound kJpeg{64 * 8 / kJpegBitsPerBlock, 1, 16};

// JPEG 2000: an empty packet is one byte, so a code stream of a couple of
// hundred bytes can declare a blank picture of any size (opj_compress makes
// 187 bytes of a blank 4096x4096 grey picture). Real pictures have content:
// a 16-megapixel photo coded at 1:200 (opj_compress -r 200, 0.12 bits a
// pixel, far below any usual quality) takes 251 KB, 67 pixels a byte. Files
// beyond 256 pixels a byte are blank or hostile, and are refused. Lossless
// 16-bit RGBA takes at most 16 bytes a pixel.
inline constexpr FileBound kJpeg2000{256, 1, 16};

// TIFF, by compression (bytes of decoded strip per byte of the file):
// PackBits, a run of 128 bytes in two; LZW, a 12-bit code for a string of
// at most 4,096 bytes; deflate as above.
inline constexpr std::uint64_t kPackBitsBytesPerByte = 64;
inline constexpr std::uint64_t kLzwBytesPerByte = 4096 * 2 / 3 + 1;
// CCITT fax codes (modified Huffman, T.4, T.6): a blank row of a T.6 page
// costs one bit, so a blank page holds eight rows a byte; real pages are at
// most 8,192 pixels wide (A4 at 1,000 dots an inch): 65,536 pixels a byte.
inline constexpr std::uint64_t kFaxPixelsPerByte = 65536;
// Compressions without a known worst case of their own (JPEG in TIFF aside,
// which has JPEG's): held to deflate's ratio, which no real photo or scan
// they compress goes beyond.
inline constexpr std::uint64_t kOtherBytesPerByte = kDeflateBytesPerByte;
// The row's figure: the fax codes, the most of any accepted compression.
// A pixel costs at most 16 bytes (four 32-bit float samples).
inline constexpr FileBound kTiff{kFaxPixelsPerByte, 1, 16};

// Metafiles draw vectors: a frame of any size costs its header. Real
// metafiles hold a header, a description and a few records for even the
// simplest drawing, some 250 bytes, and the largest frames they declare are
// pages on a screen's reference device (A4 at 96 dots an inch, about a
// million pixels): some 4,000 pixels a byte. An embedded 32-bit bitmap
// that covers the frame costs 4 bytes a pixel.
inline constexpr FileBound kMetafile{4096, 1, 4};

// Icons: at most 256x256 each, as BMP data or PNG; PNG's figure.
inline constexpr FileBound kIcon = kPng;

// ZSoft PCX: a run of at most 63 bytes in two, 1-bit planes; a 24-bit pixel
// costs at most six bytes (three planes, each byte escaped).
inline constexpr FileBound kPcx{63 * 8, 2, 6};

// Photoshop: PackBits rows (a run of 128 bytes in two) of 1-bit pixels; a
// pixel costs at most 10 bytes (four 16-bit channels, runs and row table).
inline constexpr FileBound kPsd{kPackBitsBytesPerByte * 8, 1, 10};

// SGI: runs of at most 127 samples in two bytes; four 16-bit channels with
// their runs and row tables take at most 10 bytes a pixel.
inline constexpr FileBound kSgi{127, 2, 10};

// Netpbm: PBM's 8 pixels a byte; text forms take at most "65535 " for each
// of three samples, 20 bytes a pixel with line breaks.
inline constexpr FileBound kNetpbm{8, 1, 20};

// Targa: a run of at most 128 pixels takes a count byte and one pixel
// value of at least one byte; a 32-bit pixel written as raw runs at most 5.
inline constexpr FileBound kTarga{128, 2, 5};

// BMP: its run-length modes give the most; 32-bit rows take 4 bytes a pixel.
inline constexpr FileBound kBmp = kBmpRunLength;
} // namespace format_bounds
