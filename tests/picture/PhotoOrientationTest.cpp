// Pictures stored on their side or mirrored come out of loading upright, by
// their orientation tag, whichever container carries it. The fixtures are
// one upright picture stored in each of the eight ways by ImageMagick, with
// the tag set by exiftool (tests/data/photo/make-fixtures.sh).
#include "PixelCompare.h"
#include "common/TestSupport.h"

#include "picture/io/loading.h"
#include "picture/io/photo.h"

#include <gtest/gtest.h>

namespace {
enum class Container { Png, Tiff, Jpeg };

struct OrientationCase {
    Container container;
    int orientation;

    [[nodiscard]] QString File() const
    {
        switch (container) {
        case Container::Png: return TestData(QStringLiteral("photo/orientation/png-%1.png").arg(orientation));
        case Container::Tiff: return TestData(QStringLiteral("photo/orientation/tiff-%1.tif").arg(orientation));
        case Container::Jpeg: return TestData(QStringLiteral("photo/orientation/jpeg-%1.jpg").arg(orientation));
        }
        return {};
    }
    // JPEG fixtures hold flat 8 x 8 blocks, which compression keeps almost
    // exactly; the lossless ones hold a different colour in every pixel.
    [[nodiscard]] QImage Upright() const
    {
        const char* name = container == Container::Jpeg ? "photo/upright-blocks.png" : "photo/upright.png";
        return QImage(TestData(QString::fromLatin1(name))).convertToFormat(QImage::Format_RGB32);
    }
    [[nodiscard]] int Tolerance() const { return container == Container::Jpeg ? 8 : 0; }

    friend void PrintTo(const OrientationCase& c, std::ostream* out)
    {
        *out << (c.container == Container::Png ? "png" : c.container == Container::Tiff ? "tiff" : "jpeg")
             << " orientation " << c.orientation;
    }
};

[[nodiscard]] std::vector<OrientationCase> AllCases()
{
    std::vector<OrientationCase> cases;
    for (Container container : {Container::Png, Container::Tiff, Container::Jpeg})
        for (int orientation = 1; orientation <= 8; ++orientation)
            cases.push_back({container, orientation});
    return cases;
}

class UprightOnLoad : public ::testing::TestWithParam<OrientationCase> {};

// Both ways of making the bitmap (the mark window's and the main window's)
// stand the picture up, and the tag read is the one the file carries.
TEST_P(UprightOnLoad, TheLoadedPictureIsTheUprightOriginal)
{
    const OrientationCase& c = GetParam();
    const QImage upright = c.Upright();
    ASSERT_EQ(upright.size(), QSize(24, 16));
    for (TBitmapRules rules : {TBitmapRules::LoadBitmapFromFile, TBitmapRules::GraphicToBitmap}) {
        const TPhoto photo = LoadPhoto(c.File(), rules);
        ASSERT_TRUE(photo.bitmap);
        EXPECT_EQ(static_cast<int>(photo.metadata.Orientation()), c.orientation);
        const QImage loaded = photo.bitmap->Image();
        ASSERT_EQ(loaded.size(), upright.size());
        EXPECT_LE(MaxChannelDifference(loaded, upright), c.Tolerance());
    }
}

INSTANTIATE_TEST_SUITE_P(AllEight, UprightOnLoad, ::testing::ValuesIn(AllCases()));

TEST(UprightOnLoad, LoadBitmapFromFileStandsThePictureUpToo)
{
    const auto bitmap = LoadBitmapFromFile(TestData(QStringLiteral("photo/orientation/png-6.png")));
    EXPECT_EQ(bitmap->Image().convertToFormat(QImage::Format_RGB32),
              QImage(TestData(QStringLiteral("photo/upright.png"))).convertToFormat(QImage::Format_RGB32));
}

TEST(UprightOnLoad, ATurnedPictureKeepsTheTransparencyOfAnUprightOne)
{
    for (TBitmapRules rules : {TBitmapRules::LoadBitmapFromFile, TBitmapRules::GraphicToBitmap}) {
        const TPhoto upright = LoadPhoto(TestData(QStringLiteral("photo/upright-alpha.png")), rules);
        const TPhoto turned = LoadPhoto(TestData(QStringLiteral("photo/orientation/png-6-alpha.png")), rules);
        ASSERT_TRUE(upright.bitmap->Transparent());
        EXPECT_EQ(turned.bitmap->Transparent(), upright.bitmap->Transparent());
        EXPECT_EQ(turned.bitmap->TransparentMode(), upright.bitmap->TransparentMode());
        EXPECT_EQ(turned.bitmap->TransparentColor(), upright.bitmap->TransparentColor());
        EXPECT_EQ(turned.bitmap->Image(), upright.bitmap->Image());
    }
}
} // namespace
