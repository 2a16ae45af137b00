// Pictures with their own alpha, as marks need them: read keeping the alpha
// from every format that carries one, written back as PNG with it, resized
// and reduced without losing it. Opaque files read exactly as ever.
#include "FormatFixtures.h"
#include "ReaderRobustness.h"
#include "picture/formats/Psd.h"
#include "picture/formats/PngWriter.h"
#include "picture/io/loading.h"
#include "picture/io/loading_alpha.h"
#include "picture/raster/AlphaPixels.h"

#include <QBuffer>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// One fixture that must keep its alpha: size is what the decoded picture must measure, and
// sameColoursAsSource turns on the pixel-by-pixel check against psd/source.png, which only fits
// files holding that picture at its own size.
struct AlphaFileCase {
    const char* file;  // under tests/data
    QSize size;
    bool sameColoursAsSource; // the source picture's colours, unscaled
};

// GoogleTest finds this PrintTo by argument-dependent lookup, so a failing case is reported by its
// file name.
void PrintTo(const AlphaFileCase& c, std::ostream* os) { *os << c.file; }

// The alpha ramp of the fixtures: alpha grows from 0 at the left edge.
[[nodiscard]] int RampAlpha(int x, int width) { return (255 * x + width / 2) / width; }
} // namespace

class KeepsTheAlphaOf : public testing::TestWithParam<AlphaFileCase> {};

TEST_P(KeepsTheAlphaOf, AFileThatCarriesIt)
{
    const AlphaFileCase& c = GetParam();
    // The alpha-keeping loader, not LoadBitmapFromFile, which drops alpha (see the PNG round trip
    // below).
    const std::unique_ptr<TBitmap> bitmap = LoadBitmapKeepingAlpha(TestData(QString::fromLatin1(c.file)));
    ASSERT_TRUE(bitmap->HasAlphaChannel());
    const QImage& image = bitmap->Image();
    ASSERT_EQ(image.size(), c.size);
    // Only the two top corners are checked for every case, and loosely (at most 16 on the left, at
    // least 220 on the right), because the icon's ramp was resampled to 64 by 64.
    EXPECT_LE(qAlpha(image.pixel(0, 0)), 16);
    EXPECT_GE(qAlpha(image.pixel(c.size.width() - 1, 0)), 220);
    if (!c.sameColoursAsSource)
        return;
    const QImage source(TestData(QStringLiteral("psd/source.png")));
    for (int y = 0; y < c.size.height(); ++y)
        for (int x = 0; x < c.size.width(); ++x) {
            // The tolerance of 1 covers rounding of the ramp: at width 23 and x = 11, (2805 + 11)
            // / 23 gives 122, and a file may store 121 or 123.
            ASSERT_NEAR(qAlpha(image.pixel(x, y)), RampAlpha(x, c.size.width()), 1) << x << "," << y;
            // A pixel with alpha 0 shows no colour, so its RGB is not required to match the
            // source.
            if (qAlpha(image.pixel(x, y)) > 0) {
                // RGB_MASK drops the alpha byte, leaving the colours alone to compare.
                ASSERT_EQ(image.pixel(x, y) & RGB_MASK, source.pixel(x, y) & RGB_MASK) << x << "," << y;
            }
        }
}

// The third argument turns each fixture path into a valid GoogleTest name through FixtureTestName.
INSTANTIATE_TEST_SUITE_P(
    Formats, KeepsTheAlphaOf,
    testing::Values(AlphaFileCase{"psd/rgba-rle.pdd", {23, 17}, true},
                    AlphaFileCase{"targa/true32-rle-alpha.tga", {23, 17}, true},
                    // The icon's largest picture, resized from the source by ImageMagick.
                    AlphaFileCase{"ico/sizes.ico", {64, 64}, false}),
    [](const testing::TestParamInfo<AlphaFileCase>& info) { return FixtureTestName(QString::fromLatin1(info.param.file)); });

class ReadsAsEver : public testing::TestWithParam<const char*> {};

// The alpha-keeping loader must agree with the plain loader on image and transparency for files
// without alpha, and must report no alpha channel for them.
TEST_P(ReadsAsEver, AFileWithoutAlpha)
{
    const QString name = TestData(QString::fromLatin1(GetParam()));
    const std::unique_ptr<TBitmap> kept = LoadBitmapKeepingAlpha(name);
    const std::unique_ptr<TBitmap> plain = LoadBitmapFromFile(name);
    EXPECT_FALSE(kept->HasAlphaChannel());
    EXPECT_EQ(kept->Image(), plain->Image());
    EXPECT_EQ(kept->Transparent(), plain->Transparent());
}

INSTANTIATE_TEST_SUITE_P(Formats, ReadsAsEver,
                         testing::Values("psd/rgb-rle.psd", "targa/true24-bottom.tga", "ico/png256.ico",
                                         "psd/source.png"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return FixtureTestName(QString::fromLatin1(info.param));
                         });

TEST(AlphaPsd, DamagedCopiesOfADocumentWithTransparencyAreReadOrRefusedCleanly)
{
    const QByteArray data = ReadFixture(TestData(QStringLiteral("psd/rgba-rle.pdd")));
    // A damaged copy only has to be read or refused; whatever ReadPsdWithAlpha returns is
    // discarded.
    const ReadFunction read = [](const QByteArray& d) { (void)ReadPsdWithAlpha(d); };
    ExpectReadsOrRefuses(data, read, "whole file");
    ExpectTruncationsHandled(data, read);
    ExpectFlippedBytesHandled(data, read);
}

TEST(AlphaIcon, TakesItsMaskAsAlpha)
{
    // The AND mask of the fixture: a diagonal band and the top-left corner.
    const std::unique_ptr<TBitmap> icon = LoadBitmapKeepingAlpha(TestData(QStringLiteral("ico/mask8.ico")));
    ASSERT_TRUE(icon->HasAlphaChannel());
    ASSERT_EQ(icon->Image().size(), QSize(21, 19));
    for (int y = 0; y < 19; ++y)
        for (int x = 0; x < 21; ++x) {
            // The mask fixture's pattern: for example (3, 4) sums to 7 and (1, 2) lies in the
            // corner, so both are fully transparent, while (3, 3) is opaque.
            const bool masked = (x + y) % 7 == 0 || (x < 3 && y < 3);
            ASSERT_EQ(qAlpha(icon->Image().pixel(x, y)), masked ? 0 : 255) << x << "," << y;
        }
}

TEST(AlphaPng, WrittenAndReadBackKeepsEveryPixelAndItsAlpha)
{
    QImage mark(40, 12, QImage::Format_ARGB32);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 40; ++x)
            mark.setPixel(x, y, qRgba(x * 6, y * 20, 200, x * 6 + 10));
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("mark.png"));
    {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        WritePng(mark, {}, file);
    }
    const std::unique_ptr<TBitmap> back = LoadBitmapKeepingAlpha(name);
    ASSERT_TRUE(back->HasAlphaChannel());
    // Exact equality: the write and the read back may not round any channel, not even at low
    // alpha.
    EXPECT_EQ(back->Image(), mark);
    // The same file read by the main loader comes back without alpha.
    EXPECT_FALSE(LoadBitmapFromFile(name)->HasAlphaChannel()) << "the main picture loading takes colours only";
}

TEST(AlphaPng, AnOpaqueAlphaChannelIsWrittenAsPlainRgb)
{
    QImage opaque(8, 8, QImage::Format_ARGB32);
    opaque.fill(qRgba(1, 2, 3, 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    WritePng(opaque, {}, buffer);
    // By the PNG layout, 8 signature bytes, then IHDR's length and type, width and height (bytes
    // 16 to 23), bit depth at 24 and colour type at 25, so 26 bytes must exist before byte 25 is
    // read.
    ASSERT_GT(bytes.size(), 26);
    // Colour type 2 is truecolour without alpha; 6 would mean an alpha channel was written even
    // though every pixel has alpha 255.
    EXPECT_EQ(bytes.at(25), 2) << "IHDR colour type: RGB without alpha";
}

TEST(AlphaPixels, ResizingWeighsColourByAlpha)
{
    // An invisible red pixel beside an opaque blue one: their average is
    // half-transparent blue, with no red from the pixel nobody sees.
    QImage pair(2, 1, QImage::Format_ARGB32);
    pair.setPixel(0, 0, qRgba(255, 0, 0, 0));
    pair.setPixel(1, 0, qRgba(0, 0, 255, 255));
    // Halving 2 by 1 pixels to 1 by 1 averages the pair: alpha (0 + 255) / 2 is about 128, and
    // colour weighted by alpha gives red a weight of 0.
    const QImage one = HalftoneKeepingAlpha(pair, 1, 1);
    ASSERT_EQ(one.format(), QImage::Format_ARGB32);
    EXPECT_NEAR(qAlpha(one.pixel(0, 0)), 128, 1);
    EXPECT_EQ(one.pixel(0, 0) & RGB_MASK, qRgb(0, 0, 255) & RGB_MASK);
    // A width of 0 must still give a result that HasTranslucentPixels can take, with no
    // translucent pixel in it.
    EXPECT_FALSE(HasTranslucentPixels(HalftoneKeepingAlpha(pair, 0, 1))) << "nothing to resize to";
}

TEST(AlphaPixels, ReducingTheColoursKeepsEveryAlpha)
{
    QImage mark(64, 32, QImage::Format_ARGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            mark.setPixel(x, y, qRgba(x * 4, y * 8, (x + y) * 3, (x * 7 + y) % 256));
    // The reduction may change colours but must keep ARGB32 and each pixel's alpha exactly.
    const QImage reduced = ReducedColoursKeepingAlpha(mark);
    ASSERT_EQ(reduced.format(), QImage::Format_ARGB32);
    QSet<QRgb> colours;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            ASSERT_EQ(qAlpha(reduced.pixel(x, y)), qAlpha(mark.pixel(x, y))) << x << "," << y;
            colours.insert(reduced.pixel(x, y) & RGB_MASK);
        }
    // At most 256 distinct colours, alpha left out.
    EXPECT_LE(colours.size(), 256);
}
