/*
 * These tests check that HalveImage shrinks a picture by averaging each two-by-two block, rounding
 * to the nearest value and rounding odd sizes up, and that ZoomPyramid::LevelFor draws from the
 * most reduced halved copy that still has at least as many pixels as are shown. They also check
 * that the axis drawn larger decides the level, and that a picture whose pixels change gets new
 * levels.
 */
#include "view/ZoomPyramid.h"

#include <gtest/gtest.h>

TEST(HalveImage, AveragesEachTwoByTwoBlockWithRounding)
{
    QImage image(4, 2, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(0, 0, 0));
    image.setPixel(1, 0, qRgb(255, 10, 1));
    image.setPixel(0, 1, qRgb(255, 10, 1));
    image.setPixel(1, 1, qRgb(255, 11, 0));
    for (int x = 2; x < 4; ++x)
        for (int y = 0; y < 2; ++y)
            image.setPixel(x, y, qRgb(9, 200, 255));
    const QImage half = HalveImage(image);
    ASSERT_EQ(half.size(), QSize(2, 1));
    EXPECT_EQ(half.pixel(0, 0), qRgb(191, 8, 1)); // 765/4 = 191.25, 31/4 = 7.75, 2/4 = 0.5
    EXPECT_EQ(half.pixel(1, 0), qRgb(9, 200, 255));
}

TEST(HalveImage, HalvesOddSizesUpwardAndOtherPixelFormats)
{
    QImage image(3, 3, QImage::Format_BGR888);
    image.fill(QColor(10, 20, 30));
    // At 3x3 the halved image is 2x2, and the block at (1,1) covers only pixel (2,2), so that
    // pixel keeps its colour.
    image.setPixel(2, 2, qRgb(200, 100, 0));
    const QImage half = HalveImage(image);
    EXPECT_EQ(half.size(), QSize(2, 2));
    EXPECT_EQ(half.pixel(0, 0), qRgb(10, 20, 30));
    EXPECT_EQ(half.pixel(1, 0), qRgb(10, 20, 30));
    // The last column and row are averaged with themselves.
    EXPECT_EQ(half.pixel(1, 1), qRgb(200, 100, 0));
}

TEST(ZoomPyramid, DrawsFromTheSmallestLevelThatStillHoldsEveryShownPixel)
{
    QImage picture(1000, 800, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    ZoomPyramid pyramid;
    struct Case {
        double scale;
        int factor;
    };
    // At 0.3 the picture is shown 300 wide: a level a quarter as wide, 250, would lack pixels, so
    // factor 2 is expected. At 0.125 it is shown 125 wide, exactly 1000/8, so factor 8 is still
    // enough; factor 16 would give only 62.
    for (const Case c : {Case{1.0, 1}, Case{0.6, 1}, Case{0.5, 2}, Case{0.3, 2}, Case{0.1, 8}, Case{0.125, 8}}) {
        const ZoomPyramid::Level level = pyramid.LevelFor(picture, c.scale, c.scale);
        EXPECT_EQ(level.factor, c.factor) << c.scale;
        EXPECT_EQ(level.image->width(), 1000 / c.factor) << c.scale;
    }
}

// Stretched to another shape, a picture may be reduced across and enlarged
// down: the level then keeps every row.
TEST(ZoomPyramid, TheAxisShownLargerDecidesTheLevel)
{
    QImage picture(4000, 100, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    ZoomPyramid pyramid;
    // An enlarged axis (6.0) needs every row, so nothing is halved even though the width is
    // reduced to 0.2.
    EXPECT_EQ(pyramid.LevelFor(picture, 0.2, 6.0).factor, 1);
    EXPECT_EQ(pyramid.LevelFor(picture, 0.2, 0.3).factor, 2);
    EXPECT_EQ(pyramid.LevelFor(picture, 0.3, 0.2).factor, 2);
}

TEST(ZoomPyramid, AChangedPictureIsNeverDrawnFromStaleLevels)
{
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ZoomPyramid pyramid;
    EXPECT_EQ(pyramid.LevelFor(picture, 0.25, 0.25).image->pixel(0, 0), qRgb(255, 0, 0));
    // Same object, same size, new pixels: a level kept from the red fill must not be reused.
    picture.fill(Qt::blue);
    EXPECT_EQ(pyramid.LevelFor(picture, 0.25, 0.25).image->pixel(0, 0), qRgb(0, 0, 255));
}
