// Every written file read back by an independent decoder: the same pixels
// for the lossless formats, close ones for the lossy formats, and the
// picture passed in left as it was. The lossy formats' settings are pinned
// by what the written files hold.

#include "SaveTestSupport.h"

#include "picture/formats/Jp2Writer.h"
#include "picture/formats/JpegWriter.h"
#include "picture/io/saving.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

enum class Decoder { Qt, OpenJpeg, ImageMagick };

// How far a lossy file may differ from its source: the mean absolute
// difference over all channels, and the largest one.
struct Limits {
    double mean = 0;
    int largest = 0;
};

// Each limit is what the program's own setting gave when measured here,
// with about a fifth more for other builds of the codec libraries, and lies
// below what a lower setting gives; LossyLimits below writes those lower
// settings and sees every limit missed. Measured mean and largest difference:
// JPEG quality 90, the textured photo: 2.84 and 15; quality 85: 3.84 and 24;
// quality 30: 6.56 and 28.
constexpr Limits kJpegPhoto{3.4, 19};
// JPEG quality 90, the palette stripes (hard edges ring): 9.21 and 90;
// quality 80: 10.78 and 95; quality 30: 14.75 and 115.
constexpr Limits kJpegPalette{10.5, 105};
// JPEG 2000 quality 90, four components: 2.83 and 11; quality 88: 3.24
// and 16; quality 85: 4.53 and 20; quality 1: 16.47 and 83.
constexpr Limits kJp2Photo{3.4, 14};
// Three components (a smaller ratio, see the hand-worked rows): 4.53 and
// 20; quality 85: 5.63 and 27; quality 1: 18.32 and 90.
constexpr Limits kJp2Photo24{5.4, 24};
// Three components from 16-bit pixels: 5.08 and 27; quality 85: 6.26 and
// 34; quality 1: 20.20 and 95.
constexpr Limits kJp2Photo16{6.0, 32};
// Palette stripes: 5.49 and 18; quality 85: 7.95 and 33; quality 1: 12.54
// and 69.
constexpr Limits kJp2Palette{6.5, 22};
// GIF: the photo reduced to 256 colours with Floyd-Steinberg dithering,
// which spreads each pixel's error over its neighbours: 7.19 and 59.
constexpr Limits kGifPhoto{9, 80};

struct RoundTripCase {
    const char* label;
    QImage (*make)();
    const char* ext;
    Limits limits; // {0, 0}: every pixel the same
    Decoder decoder = Decoder::Qt;
};

[[nodiscard]] QImage Decode(const QString& name, Decoder decoder)
{
    switch (decoder) {
    case Decoder::Qt: return ReadWithQt(name);
    case Decoder::OpenJpeg: return ReadWithOpjDecompress(name);
    case Decoder::ImageMagick: return ReadWithImageMagick(name);
    }
    return {};
}

void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.label; }

QImage Photo32() { return PhotoLikeImage(97, 61); }
QImage Photo24() { return PhotoLikeImage(97, 61, QImage::Format_BGR888); }
QImage Photo16() { return PhotoLikeImage(97, 61, QImage::Format_RGB16); }
QImage Photo15() { return PhotoLikeImage(97, 61, QImage::Format_RGB555); }
// The lossy formats save a photo whose fine texture lies in its brightness:
// colour subsampling smooths texture in the colour channels away at any
// quality, and the error would no longer tell one quality from another.
QImage Textured32() { return PhotoLikeImage(97, 61, QImage::Format_RGB32, PhotoTexture::Brightness); }
QImage Textured24() { return PhotoLikeImage(97, 61, QImage::Format_BGR888, PhotoTexture::Brightness); }
QImage Textured16() { return PhotoLikeImage(97, 61, QImage::Format_RGB16, PhotoTexture::Brightness); }
QImage Palette200()
{
    QList<QRgb> colors;
    for (int i = 0; i < 200; ++i)
        colors.push_back(qRgb(i, (i * 37) % 256, 255 - i));
    return PaletteStripes(53, 41, colors);
}
QImage Palette7()
{
    return PaletteStripes(53, 41, {qRgb(10, 20, 30), qRgb(200, 0, 0), qRgb(0, 200, 0), qRgb(1, 2, 3),
                                   qRgb(250, 250, 5), qRgb(77, 77, 77), qRgb(255, 255, 255)});
}
QImage Mono()
{
    return PaletteStripes(53, 41, {qRgb(0, 0, 0), qRgb(255, 255, 255)}).convertToFormat(QImage::Format_Mono);
}
// 236 colours that are none of the static ones.
QList<QRgb> OwnColors(int count)
{
    QList<QRgb> colors;
    for (int i = 0; i < count; ++i)
        colors.push_back(qRgb(1 + i, (3 + i * 53) % 251, (7 + i * 101) % 253));
    return colors;
}
QImage Colors236() { return ColorBlocks(64, 48, OwnColors(236)); }
QImage Colors256WithStatic()
{
    QList<QRgb> colors = OwnColors(236);
    colors += QList<QRgb>{qRgb(0, 0, 0),       qRgb(128, 0, 0),     qRgb(0, 128, 0),     qRgb(128, 128, 0),
                          qRgb(0, 0, 128),     qRgb(128, 0, 128),   qRgb(0, 128, 128),   qRgb(192, 192, 192),
                          qRgb(192, 220, 192), qRgb(166, 202, 240), qRgb(255, 251, 240), qRgb(160, 160, 164),
                          qRgb(128, 128, 128), qRgb(255, 0, 0),     qRgb(0, 255, 0),     qRgb(255, 255, 0),
                          qRgb(0, 0, 255),     qRgb(255, 0, 255),   qRgb(0, 255, 255),   qRgb(255, 255, 255)};
    return ColorBlocks(64, 48, colors);
}

class SavedFileReadsBack : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(SavedFileReadsBack, WithThePixelsSavedAndThePictureUntouched)
{
    const RoundTripCase& c = GetParam();
    QTemporaryDir dir;
    const QImage original = c.make();
    const auto bitmap = BitmapOf(original);
    const QImage before = bitmap->Image().copy();
    const QString name = dir.filePath(QStringLiteral("снимок 写真") + QString::fromLatin1(c.ext));
    QString saved;

    saved = SaveGraphicByExtension(*bitmap, name, QStringLiteral(".png"));

    ASSERT_EQ(saved, name) << "written under the full Unicode name";
    const QImage decoded = Decode(name, c.decoder);
    ASSERT_FALSE(decoded.isNull()) << "an independent decoder reads the file";
    const PixelDifference d = ComparePixels(decoded, original);
    if (c.limits.largest == 0) {
        EXPECT_EQ(d.largest, 0);
    } else {
        EXPECT_LE(d.mean, c.limits.mean);
        EXPECT_LE(d.largest, c.limits.largest);
    }
    EXPECT_EQ(bitmap->Image(), before) << "saving changed the picture";
    EXPECT_EQ(bitmap->Image().format(), before.format());
    EXPECT_EQ(FilesIn(dir.path()).size(), 1) << "no temporary file left";
}

INSTANTIATE_TEST_SUITE_P(
    Formats, SavedFileReadsBack,
    ::testing::Values(RoundTripCase{"PngFrom32Bits", Photo32, ".png", {}},
                      RoundTripCase{"PngFrom24Bits", Photo24, ".png", {}},
                      RoundTripCase{"PngFrom16Bits", Photo16, ".png", {}},
                      RoundTripCase{"PngFrom15Bits", Photo15, ".png", {}},
                      RoundTripCase{"PngFrom8BitPalette", Palette200, ".png", {}},
                      RoundTripCase{"PngFrom4BitPalette", Palette7, ".png", {}},
                      RoundTripCase{"PngFrom1Bit", Mono, ".png", {}},
                      RoundTripCase{"GifFrom8BitPalette", Palette200, ".gif", {}},
                      RoundTripCase{"GifFrom4BitPalette", Palette7, ".gif", {}},
                      RoundTripCase{"GifFrom1Bit", Mono, ".gif", {}},
                      RoundTripCase{"GifFrom32BitsWith236Colours", Colors236, ".gif", {}},
                      RoundTripCase{"GifFrom32BitsWith256ColoursAndTheStaticOnes", Colors256WithStatic, ".gif", {}},
                      RoundTripCase{"GifFrom32BitPhoto", Photo32, ".gif", kGifPhoto},
                      RoundTripCase{"JpegFrom32Bits", Textured32, ".jpg", kJpegPhoto},
                      RoundTripCase{"JpegFrom24Bits", Textured24, ".jpg", kJpegPhoto},
                      RoundTripCase{"JpegFrom8BitPalette", Palette200, ".jpg", kJpegPalette},
                      RoundTripCase{"TgaFrom32Bits", Photo32, ".tga", {}, Decoder::ImageMagick},
                      RoundTripCase{"TgaFrom24Bits", Photo24, ".tga", {}, Decoder::ImageMagick},
                      // ImageMagick widens 5-bit channels by scaling, Qt by repeating bits: off by one.
                      RoundTripCase{"TgaFrom15Bits", Photo15, ".tga", {1, 1}, Decoder::ImageMagick},
                      RoundTripCase{"TgaFrom8BitPalette", Palette200, ".tga", {}, Decoder::ImageMagick},
                      RoundTripCase{"TgaFrom1Bit", Mono, ".tga", {}, Decoder::ImageMagick},
                      RoundTripCase{"Jp2From32Bits", Textured32, ".jp2", kJp2Photo, Decoder::OpenJpeg},
                      RoundTripCase{"Jp2From24Bits", Textured24, ".jp2", kJp2Photo24, Decoder::OpenJpeg},
                      RoundTripCase{"Jp2From16Bits", Textured16, ".jp2", kJp2Photo16, Decoder::OpenJpeg},
                      RoundTripCase{"Jp2From8BitPalette", Palette200, ".jp2", kJp2Palette, Decoder::OpenJpeg}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.label); });

// The JPEG writer's first luminance quantisation table, in the file's own
// (zigzag) order, as the DQT segment holds it.
[[nodiscard]] QList<int> LuminanceQuantisation(const QByteArray& jpeg)
{
    qsizetype at = 2; // behind the start-of-image marker
    while (at + 4 <= jpeg.size() && quint8(jpeg[at]) == 0xFF) {
        const int marker = quint8(jpeg[at + 1]);
        const int length = (quint8(jpeg[at + 2]) << 8) | quint8(jpeg[at + 3]);
        if (marker == 0xDA) // start of scan: no tables follow
            break;
        // A DQT segment: precision and table number, then 64 entries.
        for (qsizetype t = at + 4; marker == 0xDB && t + 65 <= at + 2 + length; t += 65) {
            if (quint8(jpeg[t]) != 0x00) // 8-bit entries of table 0
                continue;
            QList<int> entries;
            for (int i = 0; i < 64; ++i)
                entries << quint8(jpeg[t + 1 + i]);
            return entries;
        }
        at += 2 + length;
    }
    return {};
}

// IJG quality 90 scales the standard tables by 200 - 2 * 90 = 20 percent,
// each entry (value * 20 + 50) / 100: the luminance table's first entry 16
// becomes 3 and its last one 99 becomes 20. Quality 89 gives 4 and 22,
// quality 91 gives 3 and 18.
TEST(LossySettings, JpegIsWrittenAtQualityNinety)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("q.jpg"));
    (void)SaveGraphicByExtension(*BitmapOf(Textured32()), name, QStringLiteral(".bmp"));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<int> table = LuminanceQuantisation(file.readAll());
    ASSERT_EQ(table.size(), 64);
    EXPECT_EQ(table.first(), 3);
    EXPECT_EQ(table.last(), 20);
}

// The ratio worked by hand, N = width x height x components:
// R = N / (N * 100 / (115 - quality)^2 + 550 + 142 * (components - 1)).
TEST(LossySettings, Jp2CompressionRatioByHand)
{
    struct Row {
        int width, height, components, quality;
        double ratio;
    };
    const Row rows[] = {
        // 17751 / (17751 * 100 / 625 + 550 + 284) = 17751 / 3674.16
        {97, 61, 3, 90, 4.83},
        // 23668 / (23668 * 100 / 625 + 550 + 426) = 23668 / 4762.88
        {97, 61, 4, 90, 4.97},
        // 17751 / (17751 * 100 / 12996 + 550 + 284) = 17751 / 970.59
        {97, 61, 3, 1, 18.29},
    };
    for (const Row& r : rows)
        EXPECT_NEAR(Jp2CompressionRatio(r.width, r.height, r.components, r.quality), r.ratio, 0.005)
            << r.width << "x" << r.height << "x" << r.components << " at " << r.quality;
}

// OpenJPEG fills the ratio's budget of N / R bytes: the written file's size
// pins the quality (measured 4682 bytes; quality 88 writes 4221).
TEST(LossySettings, Jp2FileHoldsTheBytesThatQualityNinetyAllows)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("q.jp2"));
    (void)SaveGraphicByExtension(*BitmapOf(Textured32()), name, QStringLiteral(".bmp"));
    const double budget = 97.0 * 61 * 4 / Jp2CompressionRatio(97, 61, 4, 90); // 4763 bytes
    const qint64 size = QFileInfo(name).size();
    EXPECT_GE(size, 0.95 * budget);
    EXPECT_LE(size, 1.02 * budget);
}

struct WrongSettingCase {
    const char* label;
    QImage (*make)();
    void (*write)(const QImage&, QIODevice&);
    Decoder decoder;
    Limits limits;
};

void PrintTo(const WrongSettingCase& c, std::ostream* os) { *os << c.label; }

class LossyLimits : public ::testing::TestWithParam<WrongSettingCase> {};

// The round trip's limits are tight enough to notice a wrong setting: each
// is missed by a file written at a lower quality than the program's.
TEST_P(LossyLimits, AreMissedAtALowerQuality)
{
    const WrongSettingCase& c = GetParam();
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("low.") + QString::fromLatin1(c.decoder == Decoder::Qt ? "jpg" : "jp2"));
    const QImage original = c.make();
    {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        c.write(original, file);
    }
    const QImage decoded = Decode(name, c.decoder);
    ASSERT_FALSE(decoded.isNull());
    const PixelDifference d = ComparePixels(decoded, original);
    EXPECT_TRUE(d.mean > c.limits.mean || d.largest > c.limits.largest)
        << "mean " << d.mean << ", largest " << d.largest << " pass the limits";
}

INSTANTIATE_TEST_SUITE_P(
    Formats, LossyLimits,
    ::testing::Values(
        WrongSettingCase{"JpegPhotoAtQuality30", Textured32, [](const QImage& i, QIODevice& o) { WriteJpeg(i, 30, {}, o); },
                         Decoder::Qt, kJpegPhoto},
        WrongSettingCase{"JpegPhotoAtQuality85", Textured32, [](const QImage& i, QIODevice& o) { WriteJpeg(i, 85, {}, o); },
                         Decoder::Qt, kJpegPhoto},
        WrongSettingCase{"JpegPaletteAtQuality30", Palette200,
                         [](const QImage& i, QIODevice& o) { WriteJpeg(i, 30, {}, o); }, Decoder::Qt, kJpegPalette},
        WrongSettingCase{"Jp2PhotoAtQuality1", Textured32, [](const QImage& i, QIODevice& o) { WriteJp2(i, 1, {}, o); },
                         Decoder::OpenJpeg, kJp2Photo},
        WrongSettingCase{"Jp2PhotoAtQuality85", Textured32, [](const QImage& i, QIODevice& o) { WriteJp2(i, 85, {}, o); },
                         Decoder::OpenJpeg, kJp2Photo},
        WrongSettingCase{"Jp2Photo24AtQuality1", Textured24, [](const QImage& i, QIODevice& o) { WriteJp2(i, 1, {}, o); },
                         Decoder::OpenJpeg, kJp2Photo24},
        WrongSettingCase{"Jp2Photo16AtQuality1", Textured16, [](const QImage& i, QIODevice& o) { WriteJp2(i, 1, {}, o); },
                         Decoder::OpenJpeg, kJp2Photo16},
        WrongSettingCase{"Jp2PaletteAtQuality1", Palette200, [](const QImage& i, QIODevice& o) { WriteJp2(i, 1, {}, o); },
                         Decoder::OpenJpeg, kJp2Palette}),
    [](const ::testing::TestParamInfo<WrongSettingCase>& info) { return std::string(info.param.label); });

} // namespace
