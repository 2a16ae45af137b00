// PNG files of pictures large enough to be filtered and deflated in many
// bands on several threads: libpng, Qt and ImageMagick read back exactly
// the pixels written, and the rows are filtered as libpng itself filters
// them, so the files compare fairly with any libpng-based writer's.

#include "SaveTestSupport.h"

#include "picture/formats/PngWriter.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <vector>

namespace {

// Decodes with libpng's simplified reading API into 32-bit pixels.
[[nodiscard]] QImage ReadWithLibpng(const QString& fileName)
{
    png_image image{};
    // The simplified API needs a zeroed png_image with its version set before reading begins.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, QFile::encodeName(fileName).constData()))
        return {};
    // Set after the header is read; B, G, R, A bytes are the in-memory layout of Format_ARGB32 on
    // a little-endian machine.
    image.format = PNG_FORMAT_BGRA;
    QImage out(static_cast<int>(image.width), static_cast<int>(image.height), QImage::Format_ARGB32);
    if (out.isNull() ||
        !png_image_finish_read(&image, nullptr, out.bits(), static_cast<png_int_32>(out.bytesPerLine()), nullptr)) {
        png_image_free(&image);
        return {};
    }
    return out;
}

// The IDAT chunks of a PNG file joined and inflated: the stored rows.
[[nodiscard]] QByteArray StoredRows(const QByteArray& file)
{
    QByteArray zlibStream;
    // Walks the chunks from behind the 8-byte signature: a 4-byte big-endian length, a 4-byte
    // type, the data and a 4-byte CRC, hence the step of length + 12.
    for (qsizetype at = 8; at + 12 <= file.size();) {
        const auto* p = reinterpret_cast<const uchar*>(file.constData() + at);
        // The first byte is widened to qsizetype before the 24-bit shift, so a length of 2^31 or
        // more does not overflow int.
        const qsizetype length = (qsizetype{p[0]} << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
        if (std::memcmp(p + 4, "IDAT", 4) == 0)
            zlibStream.append(file.constData() + at + 8, length);
        at += length + 12;
    }
    // A 64 MiB output buffer; if the rows inflate to more than that, uncompress fails and an empty
    // array is returned.
    QByteArray rows(64 << 20, '\0');
    uLongf size = static_cast<uLongf>(rows.size());
    if (uncompress(reinterpret_cast<Bytef*>(rows.data()), &size, reinterpret_cast<const Bytef*>(zlibStream.constData()),
                   static_cast<uLong>(zlibStream.size())) != Z_OK)
        return {};
    // uncompress sets size to the bytes actually produced.
    rows.resize(static_cast<qsizetype>(size));
    return rows;
}

void WriteWithLibpng(png_structp png, png_bytep data, png_size_t length)
{
    // libpng's write callback: appends each block to the QByteArray given as the I/O pointer.
    static_cast<QByteArray*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data),
                                                          static_cast<qsizetype>(length));
}
// Writing goes to memory, so flushing has nothing to do.
void FlushNothing(png_structp) {}

// The same 32-bit pixels written by libpng alone: level 8, its default
// adaptive filtering.
[[nodiscard]] QByteArray LibpngFile(const QImage& image)
{
    QByteArray file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &file, WriteWithLibpng, FlushNothing);
    png_set_compression_level(png, 8);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width()), static_cast<png_uint_32>(image.height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png);
    // With bgr and a filler byte after the colours, libpng takes RGB32's B, G, R, X rows as stored
    // on a little-endian machine and writes 8-bit RGB without the fourth byte.
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (int y = 0; y < image.height(); ++y)
        png_write_row(png, image.constScanLine(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return file;
}

[[nodiscard]] QByteArray WrittenPng(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Default options; the writer's result is not checked here, only the bytes it produced.
    WritePng(image, PngWriteOptions{}, buffer);
    return bytes;
}

struct LargePicture {
    const char* label;
    // Builds the picture afresh for each test run.
    QImage (*make)();
};
void PrintTo(const LargePicture& c, std::ostream* os) { *os << c.label; }

QList<QRgb> Colors(int count)
{
    QList<QRgb> colors;
    for (int i = 0; i < count; ++i)
        colors.push_back(qRgb(i * 5 % 256, (i * 37) % 256, 255 - i));
    return colors;
}

QImage Photo32() { return PhotoLikeImage(1200, 700); }
// The odd widths (901, 1501, 8001) make rows that do not end on a byte or 4-byte boundary, so the
// padding has to be handled.
QImage Photo24OddWidth() { return PhotoLikeImage(901, 601, QImage::Format_BGR888); }
QImage Photo16() { return PhotoLikeImage(800, 700, QImage::Format_RGB16); }
QImage Noise32() { return NoiseImage(700, 500); }
QImage Palette8() { return PaletteStripes(1500, 500, Colors(200)); }
QImage Palette4OddWidth() { return PaletteStripes(1501, 700, Colors(7)); }
QImage BlackWhite() { return PaletteStripes(8001, 300, {qRgb(0, 0, 0), qRgb(255, 255, 255)}); }
QImage Mono() { return BlackWhite().convertToFormat(QImage::Format_Mono); }
// Mono and MonoLSB hold the same pixels with opposite bit order inside each byte.
QImage MonoLsb() { return BlackWhite().convertToFormat(QImage::Format_MonoLSB); }

class LargePngReadsBack : public ::testing::TestWithParam<LargePicture> {};

TEST_P(LargePngReadsBack, ExactlyInEveryIndependentDecoder)
{
    const QImage original = GetParam().make();
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("large.png"));
    {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray bytes = WrittenPng(original);
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    const struct {
        const char* decoder;
        QImage decoded;
    } reads[] = {{"libpng", ReadWithLibpng(name)},
                 {"Qt", ReadWithQt(name)},
                 {"ImageMagick", ReadWithImageMagick(name)}};
    for (const auto& read : reads) {
        ASSERT_FALSE(read.decoded.isNull()) << read.decoder << " cannot read the file";
        // A largest difference of 0 means every pixel read back exactly.
        EXPECT_EQ(ComparePixels(read.decoded, original).largest, 0) << read.decoder;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, LargePngReadsBack,
    ::testing::Values(LargePicture{"Photo32", Photo32}, LargePicture{"Photo24OddWidth", Photo24OddWidth},
                      LargePicture{"Photo16", Photo16}, LargePicture{"Noise32", Noise32},
                      LargePicture{"Palette8", Palette8}, LargePicture{"Palette4OddWidth", Palette4OddWidth},
                      LargePicture{"Mono", Mono}, LargePicture{"MonoLsb", MonoLsb}),
    [](const ::testing::TestParamInfo<LargePicture>& info) { return std::string(info.param.label); });

TEST(LargePng, RowsAreFilteredAsLibpngFiltersThem)
{
    const QImage photo = Photo32();
    // Compares the inflated rows and not the compressed bytes, so deflate output may differ, but
    // the filter byte and filtered data of every row must match; equal sizes also mean the same
    // colour type and bit depth.
    const QByteArray ours = StoredRows(WrittenPng(photo));
    const QByteArray theirs = StoredRows(LibpngFile(photo));
    ASSERT_FALSE(ours.isEmpty());
    ASSERT_EQ(ours.size(), theirs.size());
    EXPECT_TRUE(ours == theirs) << "the filter types or the filtered bytes differ";
}

} // namespace
