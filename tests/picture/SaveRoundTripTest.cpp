// Every written file read back by an independent decoder: the same pixels
// for the lossless formats, close ones for the lossy formats, and the
// picture passed in left as it was.

#include "SaveTestSupport.h"

#include "picture/io/saving.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

enum class Decoder { Qt, OpenJpeg, ImageMagick };

struct RoundTripCase {
    const char* label;
    QImage (*make)();
    const char* ext;
    double meanTolerance; // 0: every pixel the same
    int largestTolerance;
    Decoder decoder = Decoder::Qt;
};

void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.label; }

QImage Photo32() { return PhotoLikeImage(97, 61); }
QImage Photo24() { return PhotoLikeImage(97, 61, QImage::Format_BGR888); }
QImage Photo16() { return PhotoLikeImage(97, 61, QImage::Format_RGB16); }
QImage Photo15() { return PhotoLikeImage(97, 61, QImage::Format_RGB555); }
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
    const QImage decoded = c.decoder == Decoder::Qt         ? ReadWithQt(name)
                           : c.decoder == Decoder::OpenJpeg ? ReadWithOpjDecompress(name)
                                                            : ReadWithImageMagick(name);
    ASSERT_FALSE(decoded.isNull()) << "an independent decoder reads the file";
    const PixelDifference d = ComparePixels(decoded, original);
    if (c.meanTolerance == 0) {
        EXPECT_EQ(d.largest, 0);
    } else {
        EXPECT_LE(d.mean, c.meanTolerance);
        EXPECT_LE(d.largest, c.largestTolerance);
    }
    EXPECT_EQ(bitmap->Image(), before) << "saving changed the picture";
    EXPECT_EQ(bitmap->Image().format(), before.format());
    EXPECT_EQ(FilesIn(dir.path()).size(), 1) << "no temporary file left";
}

INSTANTIATE_TEST_SUITE_P(
    Formats, SavedFileReadsBack,
    ::testing::Values(RoundTripCase{"PngFrom32Bits", Photo32, ".png", 0, 0},
                      RoundTripCase{"PngFrom24Bits", Photo24, ".png", 0, 0},
                      RoundTripCase{"PngFrom16Bits", Photo16, ".png", 0, 0},
                      RoundTripCase{"PngFrom15Bits", Photo15, ".png", 0, 0},
                      RoundTripCase{"PngFrom8BitPalette", Palette200, ".png", 0, 0},
                      RoundTripCase{"PngFrom4BitPalette", Palette7, ".png", 0, 0},
                      RoundTripCase{"PngFrom1Bit", Mono, ".png", 0, 0},
                      RoundTripCase{"GifFrom8BitPalette", Palette200, ".gif", 0, 0},
                      RoundTripCase{"GifFrom4BitPalette", Palette7, ".gif", 0, 0},
                      RoundTripCase{"GifFrom1Bit", Mono, ".gif", 0, 0},
                      RoundTripCase{"GifFrom32BitsWith236Colours", Colors236, ".gif", 0, 0},
                      RoundTripCase{"GifFrom32BitsWith256ColoursAndTheStaticOnes", Colors256WithStatic, ".gif", 0, 0},
                      RoundTripCase{"GifFrom32BitPhoto", Photo32, ".gif", 9, 80},
                      RoundTripCase{"JpegFrom32Bits", Photo32, ".jpg", 6, 50},
                      RoundTripCase{"JpegFrom24Bits", Photo24, ".jpg", 6, 50},
                      RoundTripCase{"JpegFrom8BitPalette", Palette200, ".jpg", 12, 160},
                      RoundTripCase{"TgaFrom32Bits", Photo32, ".tga", 0, 0, Decoder::ImageMagick},
                      RoundTripCase{"TgaFrom24Bits", Photo24, ".tga", 0, 0, Decoder::ImageMagick},
                      // ImageMagick widens 5-bit channels by scaling, Qt by repeating bits: off by one.
                      RoundTripCase{"TgaFrom15Bits", Photo15, ".tga", 1, 1, Decoder::ImageMagick},
                      RoundTripCase{"TgaFrom8BitPalette", Palette200, ".tga", 0, 0, Decoder::ImageMagick},
                      RoundTripCase{"TgaFrom1Bit", Mono, ".tga", 0, 0, Decoder::ImageMagick},
                      RoundTripCase{"Jp2From32Bits", Photo32, ".jp2", 7, 60, Decoder::OpenJpeg},
                      RoundTripCase{"Jp2From24Bits", Photo24, ".jp2", 7, 60, Decoder::OpenJpeg},
                      RoundTripCase{"Jp2From16Bits", Photo16, ".jp2", 7, 60, Decoder::OpenJpeg},
                      RoundTripCase{"Jp2From8BitPalette", Palette200, ".jp2", 12, 200, Decoder::OpenJpeg}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.label); });

} // namespace
