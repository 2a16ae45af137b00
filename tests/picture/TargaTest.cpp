// Reading and writing Truevision TGA: every image type and depth, both
// origins, and the run-length-encoded files the writer makes.

#include "ReaderRobustness.h"
#include "common/ExpectRefused.h"
#include "common/TestSupport.h"
#include "picture/formats/Targa.h"
#include "picture/io/loading.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Resolves a name inside the targa folder of the test data, so fixtures and their PNG references
// are found the same way.
QString Fixture(const QString& name) { return TestData(QStringLiteral("targa/") + name); }

QImage Png(const QString& name)
{
    // Converting the reference to ARGB32 makes its pixel() values plain 0xAARRGGBB words, whatever
    // format the PNG decoded to.
    return QImage(Fixture(name), "png").convertToFormat(QImage::Format_ARGB32);
}

// ImageMagick rounds grey slightly differently per output format: tolerance 1.
void ExpectSameColours(const QImage& actual, const QImage& expected, const std::string& what, int tolerance = 0)
{
    // An ASSERT in a void helper returns at once on a size mismatch, so the loop below never reads
    // past the smaller picture.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    // Only the actual picture is converted here, because every caller already passes an ARGB32
    // expected picture; alpha is never compared.
    const QImage a = actual.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (std::abs(qRed(a.pixel(x, y)) - qRed(expected.pixel(x, y))) > tolerance ||
                std::abs(qGreen(a.pixel(x, y)) - qGreen(expected.pixel(x, y))) > tolerance ||
                std::abs(qBlue(a.pixel(x, y)) - qBlue(expected.pixel(x, y))) > tolerance) {
                // Only the first differing pixel is reported, in hex, and the scan stops, so a
                // wholly wrong picture gives one failure rather than one per pixel.
                ADD_FAILURE() << what << " differs at " << x << "," << y << ": " << std::hex << a.pixel(x, y)
                              << " vs " << expected.pixel(x, y);
                return;
            }
}

// One decoding case: a fixture, the PNG it must match, and the QImage format the reader must
// produce for it.
struct FixtureCase {
    const char* file;
    const char* reference;
    QImage::Format format;
};

class TargaFixture : public testing::TestWithParam<FixtureCase> {};

TEST_P(TargaFixture, GivesTheSourcePixelsTheRightWayUp)
{
    const FixtureCase& c = GetParam();
    const QImage image = ReadTga(ReadFixture(Fixture(QString::fromLatin1(c.file))));
    EXPECT_EQ(image.format(), c.format);
    ExpectSameColours(image, Png(QString::fromLatin1(c.reference)), c.file, 1);
}

// The cases cover true colour at 24 and 32 bits, grey, and colour-mapped pictures, plain and
// run-length encoded, with bottom and top origins. Grey and colour-mapped files both come back as
// Indexed8, 24-bit true colour as BGR888 and 32-bit as ARGB32.
INSTANTIATE_TEST_SUITE_P(
    Types, TargaFixture,
    testing::Values(FixtureCase{"true24-bottom.tga", "source.png", QImage::Format_BGR888},
                    FixtureCase{"true24-rle-top.tga", "source.png", QImage::Format_BGR888},
                    FixtureCase{"true32-rle-alpha.tga", "source.png", QImage::Format_ARGB32},
                    FixtureCase{"grey-bottom.tga", "grey-reference.png", QImage::Format_Indexed8},
                    FixtureCase{"grey-rle-top.tga", "grey-reference.png", QImage::Format_Indexed8},
                    FixtureCase{"mapped-bottom.tga", "source.png", QImage::Format_Indexed8},
                    FixtureCase{"mapped-rle-top.tga", "source.png", QImage::Format_Indexed8}),
    [](const testing::TestParamInfo<FixtureCase>& info) {
        // Turns "true24-rle-top.tga" into "true24_rle_top": the name is cut at the first dot and
        // dashes become underscores, since test names take only letters, digits and underscores.
        return QString::fromLatin1(info.param.file).section(u'.', 0, 0).replace(u'-', u'_').toStdString();
    });

TEST(TargaReader, KeepsTheAlphaChannelOf32BitPictures)
{
    const QImage image = ReadTga(ReadFixture(Fixture(QStringLiteral("true32-rle-alpha.tga"))));
    // Row 5 of the fixture goes from fully transparent at the left to nearly opaque at the right;
    // a reader that dropped alpha would give 255 at both ends and fail the first check.
    EXPECT_EQ(qAlpha(image.pixel(0, 5)), 0);
    EXPECT_GE(qAlpha(image.pixel(image.width() - 1, 5)), 240);
}

// A hand-made header followed by the given bytes.
QByteArray Tga(int type, int depth, int width, int height, int descriptor, const QByteArray& body)
{
    // All 18 header bytes start at zero: no ID field, no colour map and zero origins. Byte 2 is
    // the image type, bytes 12 and 14 the low bytes of width and height (so sizes stay below 256),
    // byte 16 the bits per pixel and byte 17 the descriptor.
    QByteArray d(18, '\0');
    d[2] = static_cast<char>(type);
    d[12] = static_cast<char>(width);
    d[14] = static_cast<char>(height);
    d[16] = static_cast<char>(depth);
    d[17] = static_cast<char>(descriptor);
    return d + body;
}

TEST(TargaReader, Reads16BitPixelsStoredRightToLeftFromTheTop)
{
    // Row 0: pure red then pure blue as stored right-to-left; row 1: green, white.
    // The attribute bit (0x8000) must not change the colour.
    const QByteArray body = QByteArray::fromHex("1f80" "007c" "ffff" "e003");
    // Type 2 is uncompressed true colour; descriptor 0x30 sets bit 5 (top row first) and bit 4
    // (right to left). Read little-endian, 1f80 is 0x801F, the attribute bit plus blue, and 007c
    // is 0x7C00, red. The first stored pixel therefore lands at x 1, giving red at 0 and blue at
    // 1. Row 1 stores white ffff then green 0x03E0, giving green at 0 and white at 1.
    const QImage image = ReadTga(Tga(2, 16, 2, 2, 0x30, body));
    EXPECT_EQ(image.format(), QImage::Format_RGB555);
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(1, 0), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(0, 1), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(1, 1), qRgb(255, 255, 255));
}

TEST(TargaReader, RunsMayCrossRowEnds)
{
    // 3x2 true colour from the bottom: one run of four red pixels, two raw ones.
    const QByteArray body = QByteArray::fromHex("83" "0000ff" "01" "00ff00" "ff0000");
    // Type 10 is run-length encoded true colour, and descriptor 0 puts the bottom row first.
    // Packet 0x83 has its top bit set: a run of 3 + 1 = 4 copies of the BGR triple 0000ff, red.
    // The bottom row y 1 takes three, and the fourth wraps to x 0 of row 0. Packet 0x01 is raw,
    // two pixels: 00ff00 green, then ff0000 blue.
    const QImage image = ReadTga(Tga(10, 24, 3, 2, 0x00, body));
    EXPECT_EQ(image.pixel(0, 1), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(2, 1), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(1, 0), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(2, 0), qRgb(0, 0, 255));
}

class TargaRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(TargaRefusal, IsRefusedBeforeAnythingIsAllocated)
{
    // The reader is wrapped to return the decoded size, so ExpectRefused gets a value from each
    // damaged buffer.
    ExpectRefused(GetParam().data, [](const QByteArray& d) { return ReadTga(d).size(); });
}

// Type 1 with header byte 1 left zero declares no colour map. The short files declare 255 x 255 =
// 65025 pixels. Plain 24-bit data needs 195075 bytes but only 100 are present. In the RLE body
// each zero byte opens a raw packet of one 4-byte pixel, so 100 bytes give just 20 pixels.
INSTANTIATE_TEST_SUITE_P(
    Damage, TargaRefusal,
    testing::Values(RefusalCase{"unknown_type", Tga(7, 24, 2, 2, 0, QByteArray(12, '\0'))},
                    RefusalCase{"zero_width", Tga(2, 24, 0, 2, 0, QByteArray(12, '\0'))},
                    RefusalCase{"odd_depth", Tga(2, 12, 2, 2, 0, QByteArray(12, '\0'))},
                    RefusalCase{"mapped_without_map", Tga(1, 8, 2, 2, 0, QByteArray(4, '\0'))},
                    // 255 x 255 declared, a few bytes present.
                    RefusalCase{"short_plain", Tga(2, 24, 255, 255, 0, QByteArray(100, '\0'))},
                    RefusalCase{"short_rle", Tga(10, 32, 255, 255, 0, QByteArray(100, '\0'))},
                    RefusalCase{"empty", QByteArray()}),
    RefusalCaseName);

// One writer case: the picture's QImage format, and the image type and depth bytes the written
// header must carry.
struct WriteCase {
    const char* name;
    QImage::Format format;
    int type;
    int depth;
};

class TargaWriter : public testing::TestWithParam<WriteCase> {};

TEST_P(TargaWriter, WritesRunLengthEncodedFromTheTopAndReadsBack)
{
    const WriteCase& c = GetParam();
    QImage source = PhotoLikeImage(41, 13);
    // Flat areas so that runs are written too.
    for (int x = 0; x < 20; ++x)
        source.setPixel(x, 3, qRgb(10, 20, 30));
    // Mono and Indexed8 are converted without dithering (ThresholdDither); the other formats use
    // Qt's default conversion.
    source = c.format == QImage::Format_Indexed8 || c.format == QImage::Format_Mono
                 ? source.convertToFormat(c.format, Qt::ThresholdDither)
                 : source.convertToFormat(c.format);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    WriteTga(source, buffer);
    // More than 18 bytes means something followed the header.
    ASSERT_GT(bytes.size(), 18);
    // Header byte 2 is type 9, run-length encoded colour-mapped, for Mono and Indexed8, and type
    // 10, run-length encoded true colour, for the rest.
    EXPECT_EQ(bytes[2], c.type);
    EXPECT_EQ(static_cast<unsigned char>(bytes[16]), c.depth);
    EXPECT_TRUE(bytes[17] & 0x20) << "top-left origin";
    if (c.type == 9) {
        // For a colour-mapped file, byte 1 says a colour map is present, bytes 5 and 6 give its
        // length little-endian (256 even for a two-colour Mono picture), and byte 7 gives 24 bits
        // an entry.
        EXPECT_EQ(bytes[1], 1);
        EXPECT_EQ(static_cast<unsigned char>(bytes[5]) | (static_cast<unsigned char>(bytes[6]) << 8), 256);
        EXPECT_EQ(bytes[7], 24);
    }
    // RGB16 holds 5-6-5 bits but is written at depth 16 like RGB555, so the read-back picture is
    // compared with the source reduced to 5-5-5, where a tolerance of 0 then holds.
    const QImage expected = c.format == QImage::Format_RGB16 ? source.convertToFormat(QImage::Format_RGB555) : source;
    ExpectSameColours(ReadTga(bytes), expected.convertToFormat(QImage::Format_ARGB32), c.name);
}

// Both 16-bit formats share depth 16 and both palette formats share depth 8; BGR888 and RGB32 give
// 24 and 32.
INSTANTIATE_TEST_SUITE_P(Depths, TargaWriter,
                         testing::Values(WriteCase{"mono", QImage::Format_Mono, 9, 8},
                                         WriteCase{"indexed", QImage::Format_Indexed8, 9, 8},
                                         WriteCase{"rgb555", QImage::Format_RGB555, 10, 16},
                                         WriteCase{"rgb565", QImage::Format_RGB16, 10, 16},
                                         WriteCase{"bgr888", QImage::Format_BGR888, 10, 24},
                                         WriteCase{"rgb32", QImage::Format_RGB32, 10, 32}),
                         [](const testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

// A picture far larger than the writer's blocks, whose rows are converted
// one at a time: a 32-bit picture's unused fourth byte, whatever it holds,
// is stored as opaque alpha, as converting the whole picture would store it.
TEST(TargaWriter, LargePictureReadsBackWholeAndOpaque)
{
    // 701 x 503 is 352603 pixels.
    QImage source(701, 503, QImage::Format_RGB32);
    quint32 state = 99;
    for (int y = 0; y < source.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(source.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            // A linear congruential generator seeded with 99 gives the same noise on every run.
            // The mask clears bit 31, so the unused fourth byte holds 0 to 127 and never 0xFF.
            state = state * 1664525u + 1013904223u;
            // Where (x / 9 + y) % 5 is 0, the pixel is the flat colour 1,2,3 with its fourth byte
            // cleared to 0. On row 0 that is x 0 to 8, then x 45 to 53 and so on, giving runs
            // between the noise.
            row[x] = (x / 9 + y) % 5 == 0 ? qRgb(1, 2, 3) & 0x00FFFFFFu : state & 0x7FFFFFFFu;
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    WriteTga(source, buffer);
    // 1 << 20 is 1048576 bytes.
    ASSERT_GT(bytes.size(), 1 << 20) << "several blocks were written";
    const QImage back = ReadTga(bytes);
    ASSERT_EQ(back.size(), source.size());
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            ASSERT_EQ(back.pixel(x, y), source.pixel(x, y) | 0xFF000000u) << x << "," << y;
}

TEST(TargaGraphic, LoadsThroughItsStreamAndClonesAsItsOwnKind)
{
    TTargaGraphic graphic;
    // Loads the 24-bit bottom-origin fixture, which is 23 pixels wide.
    graphic.LoadFromFile(Fixture(QStringLiteral("true24-bottom.tga")));
    EXPECT_EQ(graphic.PixelFormat(), pf24bit);
    EXPECT_EQ(graphic.Width(), 23);
    // Clone must give a TTargaGraphic, judged by ClassName.
    EXPECT_STREQ(graphic.Clone()->ClassName(), "TTargaGraphic");
}

QStringList Fixtures()
{
    const QDir dir(TestData(QStringLiteral("targa")));
    QStringList files;
    // Sorted by name, so the generated tests keep one order from run to run.
    for (const QString& name : dir.entryList({QStringLiteral("*.tga")}, QDir::Files, QDir::Name))
        files << dir.filePath(name);
    return files;
}

class TargaDamage : public testing::TestWithParam<QString> {};

TEST_P(TargaDamage, DamagedCopiesAreReadOrRefusedCleanly)
{
    const QByteArray data = ReadFixture(GetParam());
    // The picture is discarded, so the two helpers below see only how each call ends.
    const ReadFunction read = [](const QByteArray& d) { (void)ReadTga(d); };
    ExpectTruncationsHandled(data, read);
    ExpectFlippedBytesHandled(data, read);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, TargaDamage, testing::ValuesIn(Fixtures()),
                         [](const testing::TestParamInfo<QString>& info) {
                             // baseName drops the folder and everything from the first dot; dashes
                             // then become underscores to make a valid test name.
                             return QFileInfo(info.param).baseName().replace(u'-', u'_').toStdString();
                         });
} // namespace

namespace {
class TargaAlias : public testing::TestWithParam<const char*> {};

TEST_P(TargaAlias, IsReadByTheTargaReader)
{
    QTemporaryDir dir;
    // Each case copies the same top-origin RLE fixture to picture.<extension> in a fresh temporary
    // folder, so only the extension differs between cases.
    const QString name = dir.filePath(QStringLiteral("picture.") + QString::fromLatin1(GetParam()));
    ASSERT_TRUE(QFile::copy(Fixture(QStringLiteral("true24-rle-top.tga")), name));
    const std::unique_ptr<TBitmap> bitmap = LoadBitmapFromFile(name);
    // A match with source.png shows that LoadBitmapFromFile decoded the file as TGA under that
    // extension.
    ExpectSameColours(bitmap->Image(), Png(QStringLiteral("source.png")), GetParam(), 1);
}

INSTANTIATE_TEST_SUITE_P(Extensions, TargaAlias, testing::Values("tga", "TGA", "vst", "vda", "win", "icb"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             // "tga" and "TGA" would give the same name, so an all-capital
                             // extension gets the _upper suffix to keep the two tests apart.
                             return std::string(info.param) + (QString::fromLatin1(info.param).isUpper() ? "_upper" : "");
                         });
} // namespace
