// Pictures saved as enhanced metafiles: the file's layout, and the pictures
// read back through the loading routine with the same pixels.

#include "ReaderRobustness.h"
#include "SaveTestSupport.h"
#include "picture/formats/EmfWriter.h"
#include "picture/formats/Metafile.h"
#include "picture/io/loading.h"
#include "picture/io/saving.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <gtest/gtest.h>

namespace {
// Reads four bytes at the given offset as a little-endian unsigned value, building it from the
// highest byte (at + 3) down, so bytes 01 00 00 00 give 1. The caller must keep at + 3 inside the
// array.
std::uint32_t U32(const QByteArray& d, qsizetype at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<std::uint8_t>(d.at(at + i));
    return v;
}
// Reads the same four bytes as signed, so FF FF FF FF gives -1. It is used for the header's bounds
// and frame and for the record's coordinates.
std::int32_t I32(const QByteArray& d, qsizetype at) { return static_cast<std::int32_t>(U32(d, at)); }
// Two-byte little-endian read, used for the bit count in the bitmap header.
std::uint16_t U16(const QByteArray& d, qsizetype at)
{
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(d.at(at)) | (static_cast<std::uint8_t>(d.at(at + 1)) << 8));
}

// Runs WriteEmf into an in-memory buffer and returns the bytes it produced. The buffer is opened
// for writing before the writer is given it.
QByteArray Written(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    WriteEmf(image, buffer);
    return bytes;
}

// bitCount is the bits per pixel the writer is expected to store for a source in this format.
// 16-bit and indexed sources are expected to come out at 24.
struct LayoutCase {
    const char* name;
    QImage::Format format;
    int bitCount;
};

class EmfLayout : public testing::TestWithParam<LayoutCase> {};

// Walks the file as exactly three records: the header, which ends at its own stated size, then one
// stretched bitmap, then a 20-byte end record that must end the data.
TEST_P(EmfLayout, HeaderOneStretchedBitmapAndTheEnd)
{
    const LayoutCase& c = GetParam();
    const int w = 37, h = 23;
    const QByteArray d = Written(PhotoLikeImage(w, h, c.format));
    ASSERT_GE(d.size(), 108);
    EXPECT_EQ(U32(d, 0), 1u);                     // EMR_HEADER
    // The bitmap record is found where the header says the header ends, not at a fixed offset.
    const std::uint32_t headerSize = U32(d, 4);
    EXPECT_EQ(U32(d, 40), 0x464D4520u);           // " EMF"
    EXPECT_EQ(U32(d, 48), std::uint32_t(d.size())); // bytes
    EXPECT_EQ(U32(d, 52), 3u);                    // records
    // Bounds in pixels, inclusive; frame in hundredths of a millimetre at 96 per inch.
    EXPECT_EQ(I32(d, 8), 0);
    EXPECT_EQ(I32(d, 16), w - 1);
    EXPECT_EQ(I32(d, 20), h - 1);
    // For w = 37 at 96 per inch the frame is 37 * 2540 / 96, about 979 hundredths of a millimetre.
    // The tolerance of 1 allows either rounding.
    EXPECT_NEAR(I32(d, 32), w * 2540 / 96.0, 1);
    EXPECT_NEAR(I32(d, 36), h * 2540 / 96.0, 1);
    // Device size against its size in millimetres: 96 per inch.
    EXPECT_NEAR(I32(d, 72) / double(I32(d, 80)), 96 / 25.4, 0.01);

    const qsizetype rec = headerSize;
    EXPECT_EQ(U32(d, rec), 81u); // EMR_STRETCHDIBITS
    const std::uint32_t recSize = U32(d, rec + 4);
    EXPECT_EQ(I32(d, rec + 24), 0);  // destination x, y
    EXPECT_EQ(I32(d, rec + 28), 0);
    EXPECT_EQ(I32(d, rec + 40), w);  // source width, height
    EXPECT_EQ(I32(d, rec + 44), h);
    // SRCCOPY, the raster operation that copies the source pixels unchanged.
    EXPECT_EQ(U32(d, rec + 68), 0x00CC0020u);
    EXPECT_EQ(I32(d, rec + 72), w);  // destination width, height
    EXPECT_EQ(I32(d, rec + 76), h);
    // The bitmap info header's offset at rec + 48 is relative to the record's start. Width, height
    // and bit count sit at 4, 8 and 14 within that header.
    const qsizetype info = rec + U32(d, rec + 48);
    EXPECT_EQ(I32(d, info + 4), w);
    EXPECT_EQ(I32(d, info + 8), h);
    EXPECT_EQ(U16(d, info + 14), c.bitCount);
    // The bits' offset (rec + 56) plus the bits' size (rec + 60) must equal the record size, so
    // nothing follows the pixel data inside the record.
    EXPECT_EQ(U32(d, rec + 56) + U32(d, rec + 60), recSize) << "the bits end the record";

    const qsizetype eof = rec + recSize;
    // The end record must be exactly the last 20 bytes, so trailing bytes or a gap after the
    // bitmap fail here.
    ASSERT_EQ(eof + 20, d.size());
    EXPECT_EQ(U32(d, eof), 14u); // EMR_EOF
    // The end record repeats its own size in its last field.
    EXPECT_EQ(U32(d, eof + 16), 20u);
}

// Each case is named by its name field, so a failing depth shows as, for example,
// Depths/EmfLayout.HeaderOneStretchedBitmapAndTheEnd/Rgb16.
INSTANTIATE_TEST_SUITE_P(Depths, EmfLayout,
                         testing::Values(LayoutCase{"Rgb32", QImage::Format_RGB32, 32},
                                         LayoutCase{"Bgr24", QImage::Format_BGR888, 24},
                                         LayoutCase{"Rgb16", QImage::Format_RGB16, 24},
                                         LayoutCase{"Indexed8", QImage::Format_Indexed8, 24}),
                         [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// make builds the source picture afresh for each run. A plain function pointer is enough because
// the lambdas below capture nothing.
struct RoundTripCase {
    const char* name;
    QImage (*make)();
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

class MetafileRoundTrip : public testing::TestWithParam<RoundTripCase> {};

// Saves through the extension-driven routine under a non-ASCII .emf name, with ".bmp" passed as
// the default extension. It then loads the file through the general loader. The name must come
// back unchanged, and the directory must hold only that one file afterwards.
TEST_P(MetafileRoundTrip, ReadsBackWithTheSamePixels)
{
    QTemporaryDir dir;
    const QImage original = GetParam().make();
    const auto bitmap = BitmapOf(original);
    const QString name = dir.filePath(QStringLiteral("снимок.emf"));
    QString saved;
    saved = SaveGraphicByExtension(*bitmap, name, QStringLiteral(".bmp"));
    ASSERT_EQ(saved, name);

    const std::unique_ptr<TBitmap> back = LoadBitmapFromFile(name);
    ASSERT_EQ(back->Width(), original.width());
    ASSERT_EQ(back->Height(), original.height());
    // largest is the biggest per-channel difference, so 0 means every pixel matches exactly.
    EXPECT_EQ(ComparePixels(back->Image(), original).largest, 0);
    EXPECT_EQ(FilesIn(dir.path()).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Depths, MetafileRoundTrip,
    testing::Values(RoundTripCase{"Photo32", [] { return PhotoLikeImage(97, 61); }},
                    RoundTripCase{"Noise32", [] { return NoiseImage(64, 48).convertToFormat(QImage::Format_RGB32); }},
                    RoundTripCase{"Photo24OddWidth", [] { return PhotoLikeImage(33, 7, QImage::Format_BGR888); }},
                    RoundTripCase{"Photo16", [] { return PhotoLikeImage(31, 9, QImage::Format_RGB16); }},
                    RoundTripCase{"OnePixel", [] { return PhotoLikeImage(1, 1); }},
                    RoundTripCase{"Palette", [] {
                                      return PaletteStripes(29, 17, {qRgb(1, 2, 3), qRgb(200, 10, 90), qRgb(255, 255, 255)});
                                  }}),
    [](const testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

// Loading the written bytes as a metafile and saving it again must give byte-identical output, so
// a load-and-save cycle changes nothing.
TEST(MetafileWriter, KeepsTheFileAsAMetafileGraphicThatSavesItsOwnBytes)
{
    const QByteArray written = Written(PhotoLikeImage(20, 10));
    // Loads from a copy, so the comparison below is against the writer's untouched output.
    QByteArray copy = written;
    QBuffer in(&copy);
    in.open(QIODevice::ReadOnly);
    TMetafile metafile;
    metafile.LoadFromStream(in);
    EXPECT_TRUE(metafile.Enhanced());
    QByteArray out;
    QBuffer sink(&out);
    sink.open(QIODevice::WriteOnly);
    metafile.SaveToStream(sink);
    EXPECT_EQ(out, written);
}

// A bitmap with no pixels must throw EPictureError, and the directory must be left with no file,
// not even a partial one.
TEST(MetafileWriter, RefusesAnEmptyPictureAndLeavesNoFile)
{
    QTemporaryDir dir;
    TBitmap empty;
    const QString name = dir.filePath(QStringLiteral("empty.emf"));
    EXPECT_THROW(SaveAsMetafile(empty, name), EPictureError);
    EXPECT_TRUE(FilesIn(dir.path()).isEmpty());
}

// Feeds every cut and altered variant of a written file to a load followed by a draw. Faults that
// show only when the records are played back are therefore reached too. The 32- and 24-bit sources
// cover both stored depths.
TEST(MetafileWriter, WrittenFilesCutOrAlteredAreReadOrRefusedCleanly)
{
    const ReadFunction read = [](const QByteArray& d) {
        QByteArray copy = d;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        TMetafile metafile;
        metafile.LoadFromStream(buffer);
        // The target is a fixed 32 by 32 whatever the metafile's size, so playback also has to
        // scale.
        QImage image(32, 32, QImage::Format_RGB32);
        QPainter painter(&image);
        metafile.Draw(painter, image.rect());
    };
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_BGR888}) {
        const QByteArray data = Written(PhotoLikeImage(13, 9, format));
        ExpectTruncationsHandled(data, read);
        ExpectFlippedBytesHandled(data, read);
    }
}
} // namespace
