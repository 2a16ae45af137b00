// Previews for the open dialog: small pictures made cheaply, or none.

#include "JpegPatching.h"
#include "MetafileBuilders.h"
#include "common/TestSupport.h"
#include "picture/io/PicturePreview.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {
// The largest side a preview may have; for example 4000 x 3000 is fitted to 160 x 120, while
// pictures smaller than this keep their size.
constexpr int kSide = 160;

// A PNG file's bytes with IHDR declaring another size (the CRC is left
// wrong; header readers that check it refuse the file, which is fine too).
QByteArray WithPngSize(QByteArray data, quint32 width, quint32 height)
{
    // IHDR's width sits at bytes 16 to 19 and its height at 20 to 23 (8-byte signature, 4-byte
    // length, "IHDR"), both big-endian; for example 20000 = 0x4E20 is written as 00 00 4E 20.
    for (int i = 0; i < 4; ++i) {
        data[16 + i] = static_cast<char>(width >> (24 - 8 * i));
        data[20 + i] = static_cast<char>(height >> (24 - 8 * i));
    }
    return data;
}

QByteArray FixtureBytes(const char* name)
{
    QFile file(TestData(QString::fromLatin1(name)));
    // A missing fixture records a failure and yields an empty array, which the preview then has to
    // refuse.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

QByteArray LargeBaselineJpeg()
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    // A 4000 x 3000 picture encoded in memory by Qt at quality 80.
    EXPECT_TRUE(PhotoLikeImage(4000, 3000).save(&buffer, "JPEG", 80));
    return data;
}

QByteArray QuadrantsEmf()
{
    // Four pixels stretched over the whole 400 x 300 frame, so each colour fills one 200 x 150
    // quadrant, red at the top left and black at the bottom right, as OfAMetafileShowsItsDrawing
    // checks.
    const TestDib dib = MakeDib32(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF000000});
    return BuildEmf(400, 300, {StretchDiBitsRecord(0, 0, 400, 300, dib)});
}

struct PreviewCase {
    const char* name;
    const char* fileName;
    std::function<QByteArray()> build;
    QSize picture; // empty: no preview expected
    // The size of the preview image itself, after fitting into kSide.
    QSize shown;
};

void PrintTo(const PreviewCase& c, std::ostream* os) { *os << c.name; }

class Preview : public testing::TestWithParam<PreviewCase> {};

TEST_P(Preview, IsMadeCheaplyOrNotAtAll)
{
    QTemporaryDir dir;
    // The file name's extension is part of the case: "notes.png" holds plain text, so the
    // extension alone must not produce a preview.
    const QString name = dir.filePath(QString::fromLatin1(GetParam().fileName));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(GetParam().build());
    file.close();
    const std::optional<PicturePreview> preview = ReadPicturePreview(name, kSide);
    if (GetParam().picture.isEmpty()) {
        EXPECT_FALSE(preview.has_value());
        return;
    }
    ASSERT_TRUE(preview.has_value());
    EXPECT_EQ(preview->pictureSize, GetParam().picture);
    // pictureSize is the picture's full size, while image is the smaller picture actually shown.
    EXPECT_EQ(preview->image.size(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Files, Preview,
    testing::Values(
        PreviewCase{"SmallPngAtItsOwnSize", "small.png", [] { return FixtureBytes("pngsuite/basn2c08.png"); },
                    {32, 32}, {32, 32}},
        PreviewCase{"SmallJpeg", "small.jpg", [] { return FixtureBytes("jpeg/rgb.jpg"); }, {24, 16}, {24, 16}},
        // Stored 16 x 24, lying on its side: previewed standing up.
        PreviewCase{"JpegLyingOnItsSide", "side.jpg", [] { return FixtureBytes("photo/orientation/jpeg-6.jpg"); },
                    {24, 16}, {24, 16}},
        // Decoded at an eighth of its size, then fitted.
        PreviewCase{"LargeBaselineJpeg", "large.jpg", LargeBaselineJpeg, {4000, 3000}, {160, 120}},
        // A progressive file keeps all its coefficients, whatever the scale:
        // 6000 x 6000 would take over 100 MB.
        PreviewCase{"LargeProgressiveJpeg", "large.jpg",
                    [] { return WithComments(WithJpegSize(FixtureBytes("jpeg/progressive.jpg"), 6000, 6000), 3); },
                    {}, {}},
        PreviewCase{"PngDeclaringAHugePicture", "huge.png",
                    [] { return WithPngSize(FixtureBytes("pngsuite/basn2c08.png"), 20000, 20000); }, {}, {}},
        PreviewCase{"GifScreenOf400Megapixels", "screen.gif",
                    [] { return FixtureBytes("hostile/gif-1x1-image-on-65535x6103-screen.gif"); }, {}, {}},
        PreviewCase{"EnhancedMetafilePlayedSmall", "quadrants.emf", QuadrantsEmf, {400, 300}, {160, 120}},
        PreviewCase{"NotAPicture", "notes.png", [] { return QByteArray("just some text"); }, {}, {}}),
    [](const testing::TestParamInfo<PreviewCase>& info) { return std::string(info.param.name); });

TEST(Preview, OfAMirroredPictureShowsItUpright)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("transverse.png"));
    // Orientation 7 is stored transposed and mirrored; the preview must come out pixel for pixel
    // equal to the upright original.
    ASSERT_TRUE(QFile::copy(TestData(QStringLiteral("photo/orientation/png-7.png")), name));
    const std::optional<PicturePreview> preview = ReadPicturePreview(name, kSide);
    ASSERT_TRUE(preview.has_value());
    EXPECT_EQ(preview->pictureSize, QSize(24, 16));
    EXPECT_EQ(preview->image.convertToFormat(QImage::Format_RGB32),
              QImage(TestData(QStringLiteral("photo/upright.png"))).convertToFormat(QImage::Format_RGB32));
}

TEST(Preview, OfAMetafileShowsItsDrawing)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("quadrants.emf"));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QuadrantsEmf());
    file.close();
    const std::optional<PicturePreview> preview = ReadPicturePreview(name, kSide);
    ASSERT_TRUE(preview.has_value());
    // At 160 x 120 each quadrant is 80 x 60, so (20, 20) lies in the red top-left one and (140,
    // 100) in the black bottom-right one.
    EXPECT_EQ(preview->image.pixel(20, 20), 0xFFFF0000);
    EXPECT_EQ(preview->image.pixel(140, 100), 0xFF000000);
}
} // namespace
