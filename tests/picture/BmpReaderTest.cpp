// Reading and writing Windows bitmaps, checked against the BMP Suite: the
// good files must give the reference pixels, the bad ones a clear refusal.

#include "ReaderRobustness.h"
#include "common/ExpectRefused.h"
#include "common/TestSupport.h"
#include "picture/model/Bitmap.h"
#include "picture/model/dib/Bmp.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <gtest/gtest.h>

namespace {
// Every path is under tests/data/bmpsuite, with g/, q/ and b/ for good, questionable and bad files
// and reference/ for the expected PNGs.
QString Suite(const QString& relative) { return TestData(QStringLiteral("bmpsuite/") + relative); }

QImage ReferencePng(const QString& name)
{
    // The reader is told the format is PNG so a reference is never guessed from its contents.
    QImageReader reader(Suite(QStringLiteral("reference/") + name), "png");
    QImage image = reader.read();
    // An EXPECT rather than an ASSERT, so an unreadable reference still returns a null image and
    // the size check in ExpectSamePixels reports it.
    EXPECT_FALSE(image.isNull()) << name.toStdString() << ": " << reader.errorString().toStdString();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Compares the colours of pixels that the reference does not leave fully
// transparent; the tolerance covers rounding of bit fields.
void ExpectSamePixels(const QImage& actual, const QImage& expected, int tolerance, const std::string& what)
{
    // A size mismatch ends the comparison at once; ASSERT in a void helper returns from it.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    const QImage a = actual.convertToFormat(QImage::Format_ARGB32);
    // The count stops both loops after five reported pixels, so one wrong file gives five failures
    // rather than thousands.
    int bad = 0;
    for (int y = 0; y < a.height() && bad < 5; ++y)
        for (int x = 0; x < a.width() && bad < 5; ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = expected.pixel(x, y);
            // Alpha is not compared, and pixels fully transparent in the reference are skipped;
            // each colour channel may differ by up to the tolerance.
            if (qAlpha(q) != 0 && (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                std::abs(qBlue(p) - qBlue(q)) > tolerance)) {
                ADD_FAILURE() << what << " differs at " << x << "," << y << ": " << std::hex << p << " vs " << q;
                ++bad;
            }
        }
}

// A good file, its reference PNG and the QImage format ReadBmp must return, which is the file's
// own layout: 1 bit gives Mono, 4 and 8 bits give Indexed8, and 16, 24 and 32 bits keep their
// widths.
struct GoodCase {
    const char* file;
    const char* reference;
    QImage::Format format;
};

class GoodBmp : public testing::TestWithParam<GoodCase> {};

TEST_P(GoodBmp, GivesReferencePixelsInItsOwnLayout)
{
    const GoodCase& c = GetParam();
    const QImage image = ReadBmp(ReadFixture(Suite(QStringLiteral("g/") + c.file)));
    EXPECT_EQ(image.format(), c.format) << c.file;
    // Tolerance 1 allows rounding when bit fields are widened to 8 bits.
    ExpectSamePixels(image, ReferencePng(QString::fromLatin1(c.reference)), 1, c.file);
}

// Several files share one reference, such as pal4rle.bmp and pal4.bmp or the four rgb32 files and
// rgb24.png, so different encodings must decode to the same pixels.
INSTANTIATE_TEST_SUITE_P(
    Suite, GoodBmp,
    testing::Values(GoodCase{"pal1.bmp", "pal1.png", QImage::Format_Mono},
                    GoodCase{"pal1wb.bmp", "pal1.png", QImage::Format_Mono},
                    GoodCase{"pal1bg.bmp", "pal1bg.png", QImage::Format_Mono},
                    GoodCase{"pal4.bmp", "pal4.png", QImage::Format_Indexed8},
                    GoodCase{"pal4gs.bmp", "pal4gs.png", QImage::Format_Indexed8},
                    GoodCase{"pal4rle.bmp", "pal4.png", QImage::Format_Indexed8},
                    GoodCase{"pal8.bmp", "pal8.png", QImage::Format_Indexed8},
                    GoodCase{"pal8-0.bmp", "pal8.png", QImage::Format_Indexed8},
                    GoodCase{"pal8gs.bmp", "pal8gs.png", QImage::Format_Indexed8},
                    GoodCase{"pal8nonsquare.bmp", "pal8nonsquare-e.png", QImage::Format_Indexed8},
                    GoodCase{"pal8os2.bmp", "pal8.png", QImage::Format_Indexed8},
                    GoodCase{"pal8rle.bmp", "pal8.png", QImage::Format_Indexed8},
                    GoodCase{"pal8topdown.bmp", "pal8.png", QImage::Format_Indexed8},
                    GoodCase{"pal8v4.bmp", "pal8.png", QImage::Format_Indexed8},
                    GoodCase{"pal8v5.bmp", "pal8.png", QImage::Format_Indexed8},
                    GoodCase{"pal8w124.bmp", "pal8w124.png", QImage::Format_Indexed8},
                    GoodCase{"pal8w125.bmp", "pal8w125.png", QImage::Format_Indexed8},
                    GoodCase{"pal8w126.bmp", "pal8w126.png", QImage::Format_Indexed8},
                    GoodCase{"rgb16.bmp", "rgb16.png", QImage::Format_RGB555},
                    GoodCase{"rgb16bfdef.bmp", "rgb16.png", QImage::Format_RGB555},
                    GoodCase{"rgb16-565.bmp", "rgb16-565.png", QImage::Format_RGB16},
                    GoodCase{"rgb16-565pal.bmp", "rgb16-565.png", QImage::Format_RGB16},
                    GoodCase{"rgb24.bmp", "rgb24.png", QImage::Format_BGR888},
                    GoodCase{"rgb24pal.bmp", "rgb24.png", QImage::Format_BGR888},
                    GoodCase{"rgb32.bmp", "rgb24.png", QImage::Format_RGB32},
                    GoodCase{"rgb32bf.bmp", "rgb24.png", QImage::Format_RGB32},
                    GoodCase{"rgb32bfdef.bmp", "rgb24.png", QImage::Format_RGB32}),
    [](const testing::TestParamInfo<GoodCase>& info) {
        // Test names take the part before the first dot with hyphens as underscores, so
        // "pal8-0.bmp" becomes pal8_0, as GoogleTest names need.
        return QString::fromLatin1(info.param.file).section(u'.', 0, 0).replace(u'-', u'_').toStdString();
    });

// ImageMagick pads each row of its run-length-encoded 8-bit files to a
// multiple of 4 pixels; the padding pixels past the right edge are dropped.
class ImageMagickRle : public testing::TestWithParam<const char*> {};

TEST_P(ImageMagickRle, GivesTheSourcePixels)
{
    const QString name = TestData(QStringLiteral("bmp/imagemagick-rle8-") + QString::fromLatin1(GetParam()));
    const QImage image = ReadBmp(ReadFixture(name + QStringLiteral(".bmp")));
    EXPECT_EQ(image.format(), QImage::Format_Indexed8);
    const QImage source(name + QStringLiteral(".ppm"));
    ASSERT_FALSE(source.isNull());
    // Tolerance 0: the padding pixels must be dropped and every kept pixel must match the PPM
    // source exactly.
    ExpectSamePixels(image, source.convertToFormat(QImage::Format_ARGB32), 0, GetParam());
}

INSTANTIATE_TEST_SUITE_P(PaddedRows, ImageMagickRle, testing::Values("7x5", "5x3"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             // Replacing the one character at index 1 turns "7x5" into
                             // "7_height5", so the test is named Width7_height5.
                             return "Width" + std::string(info.param).replace(1, 1, "_height");
                         });

TEST(BmpSuite, EveryGoodFileIsCoveredByTheTable)
{
    // 27 is the number of rows in the GoodBmp table, so a file added to g/ without a row makes
    // this fail.
    EXPECT_EQ(QDir(Suite(QStringLiteral("g"))).entryList({QStringLiteral("*.bmp")}).size(), 27);
}

QStringList SuiteFiles(const char* folder)
{
    const QDir dir(Suite(QString::fromLatin1(folder)));
    QStringList files;
    // Sorted by name, so the parameter list and its numbering stay the same from run to run; full
    // paths are returned.
    for (const QString& name : dir.entryList({QStringLiteral("*.bmp")}, QDir::Files, QDir::Name))
        files << dir.filePath(name);
    return files;
}

class BadBmp : public testing::TestWithParam<QString> {};

TEST_P(BadBmp, IsRefusedWithAClearMessage)
{
    // Reading only has to run, its size is what the lambda returns, and the refusal may carry
    // "Invalid bitmap file: " or any message in kSizeRefusals.
    ExpectRefused(ReadFixture(GetParam()), [](const QByteArray& d) { return ReadBmp(d).size(); },
                  QStringList{QStringLiteral("Invalid bitmap file: ")} + kSizeRefusals);
}

INSTANTIATE_TEST_SUITE_P(Suite, BadBmp, testing::ValuesIn(SuiteFiles("b")),
                         [](const testing::TestParamInfo<QString>& info) {
                             return QFileInfo(info.param).baseName().replace(u'-', u'_').toStdString();
                         });

class AnyBmp : public testing::TestWithParam<QString> {};

TEST_P(AnyBmp, IsReadOrRefusedCleanly)
{
    ExpectReadsOrRefuses(ReadFixture(GetParam()), [](const QByteArray& d) { (void)ReadBmp(d); }, "whole file");
}

TEST_P(AnyBmp, DamagedCopiesAreReadOrRefusedCleanly)
{
    const QByteArray data = ReadFixture(GetParam());
    const ReadFunction read = [](const QByteArray& d) { (void)ReadBmp(d); };
    ExpectTruncationsHandled(data, read);
    ExpectFlippedBytesHandled(data, read);
}

QStringList AllSuiteFiles()
{
    // Good, questionable and bad files together, so every file in the suite must be read or
    // refused, whole and damaged.
    return SuiteFiles("g") + SuiteFiles("q") + SuiteFiles("b");
}

INSTANTIATE_TEST_SUITE_P(Suite, AnyBmp, testing::ValuesIn(AllSuiteFiles()),
                         [](const testing::TestParamInfo<QString>& info) {
                             const QFileInfo f(info.param);
                             // The folder name goes first so files in different folders get
                             // distinct names, for example g/pal8-0.bmp gives g_pal8_0.
                             QString name = f.dir().dirName() + u'_' + f.baseName();
                             return name.replace(u'-', u'_').toStdString();
                         });

TEST(BmpQuestionable, FilesThatAreReadGiveTheirReferencePixels)
{
    struct Case {
        const char* file;
        const char* reference;
    };
    // These questionable files must read without error, with tolerance 2 for their unusual bit
    // fields such as 2-3-1, 4-4-4-4 and 11-11-10.
    const Case cases[] = {
        {"pal8os2v2.bmp", "pal8.png"},       {"pal8os2v2-16.bmp", "pal8.png"}, {"pal8os2v2-sz.bmp", "pal8.png"},
        {"pal8os2-sz.bmp", "pal8.png"},      {"pal8oversizepal.bmp", "pal8.png"}, {"pal2.bmp", "pal2.png"},
        {"rgb16-231.bmp", "rgb16-231.png"},  {"rgba16-4444.bmp", "rgba16-4444.png"},
        {"rgb24largepal.bmp", "rgb24.png"},  {"rgb32h52.bmp", "rgb24.png"},
        {"rgb32-111110.bmp", "rgb24.png"},   {"rgba32-1.bmp", "rgba32.png"},
    };
    for (const Case& c : cases) {
        const QImage image = ReadBmp(ReadFixture(Suite(QStringLiteral("q/") + c.file)));
        ExpectSamePixels(image, ReferencePng(QString::fromLatin1(c.reference)), 2, c.file);
    }
}

QImage SampleImage(QImage::Format format)
{
    // A width of 37 needs row padding in every depth: at 24 bits a row holds 111 bytes, padded to
    // 112.
    QImage rgb = PhotoLikeImage(37, 11);
    if (format == QImage::Format_Mono)
        return rgb.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    if (format == QImage::Format_Indexed8)
        return rgb.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    return rgb.convertToFormat(format);
}

struct WriteCase {
    const char* name;
    QImage image;
    int bitCount;
};

class BmpWriter : public testing::TestWithParam<WriteCase> {};

TEST_P(BmpWriter, WritesItsOwnPixelFormatAndReadsBackTheSamePixels)
{
    const WriteCase& c = GetParam();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    WriteBmp(c.image, buffer);
    // Byte 28 is the low byte of the bit count: 14 bytes of file header, then the info header's
    // size, width, height and planes (4 + 4 + 4 + 2).
    EXPECT_EQ(static_cast<unsigned char>(bytes[28]), c.bitCount);
    const QImage back = ReadBmp(bytes);
    EXPECT_EQ(back.format(), c.image.format());
    // Comparing the RGB32 forms checks colours, while the line before checks that the pixel format
    // comes back as it was written.
    EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), c.image.convertToFormat(QImage::Format_RGB32));
    // Another reader agrees that the file is a valid bitmap (it widens
    // 5- and 6-bit fields by shifting alone, hence the tolerance).
    const QImage other = QImage::fromData(bytes, "BMP");
    ASSERT_FALSE(other.isNull());
    // Tolerance 8 covers widening by shifting alone: a 5-bit 31 shifted by 3 gives 248, 7 short of
    // 255.
    ExpectSamePixels(other, c.image.convertToFormat(QImage::Format_ARGB32), 8, c.name);
}

QImage SixteenColours()
{
    // A 16-entry table in an 8-bit image, which the writer must store at 4 bits; (x + 3y) % 16
    // uses every entry, and 19 pixels make 10 bytes per row, padded to 12.
    QImage image(19, 7, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < 16; ++i)
        table << qRgb(i * 16, 255 - i * 16, (i * 77) & 0xFF);
    image.setColorTable(table);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, static_cast<uint>((x + 3 * y) % 16));
    return image;
}

INSTANTIATE_TEST_SUITE_P(Formats, BmpWriter,
                         testing::Values(WriteCase{"mono", SampleImage(QImage::Format_Mono), 1},
                                         WriteCase{"sixteen", SixteenColours(), 4},
                                         WriteCase{"indexed", SampleImage(QImage::Format_Indexed8), 8},
                                         WriteCase{"rgb555", SampleImage(QImage::Format_RGB555), 16},
                                         WriteCase{"rgb565", SampleImage(QImage::Format_RGB16), 16},
                                         WriteCase{"bgr888", SampleImage(QImage::Format_BGR888), 24},
                                         WriteCase{"rgb32", SampleImage(QImage::Format_RGB32), 32}),
                         [](const testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

TEST(BmpWriter, RefusesAnEmptyPicture)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // An empty QImage is refused with EPictureError.
    EXPECT_THROW(WriteBmp(QImage(), buffer), EPictureError);
}

TEST(BitmapStream, LoadsAndSavesThroughTheBitmapReader)
{
    TBitmap bitmap;
    // pal8.bmp is 127 pixels wide and 8-bit, so loading through the bitmap goes through the BMP
    // reader.
    bitmap.LoadFromFile(Suite(QStringLiteral("g/pal8.bmp")));
    EXPECT_EQ(bitmap.PixelFormat(), pf8bit);
    EXPECT_EQ(bitmap.Width(), 127);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    bitmap.SaveToStream(buffer);
    // The saved bytes read back by ReadBmp must equal the bitmap's image exactly.
    EXPECT_EQ(ReadBmp(bytes), bitmap.Image());
}
} // namespace
