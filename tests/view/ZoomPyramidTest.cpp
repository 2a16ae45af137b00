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

TEST(HalveImage, HalvesOddSizesAndOtherPixelFormats)
{
    QImage image(3, 3, QImage::Format_BGR888);
    image.fill(QColor(10, 20, 30));
    const QImage half = HalveImage(image);
    EXPECT_EQ(half.size(), QSize(1, 1));
    EXPECT_EQ(half.pixel(0, 0), qRgb(10, 20, 30));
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
    for (const Case c : {Case{1.0, 1}, Case{0.6, 1}, Case{0.5, 2}, Case{0.3, 2}, Case{0.1, 8}, Case{0.125, 8}}) {
        const ZoomPyramid::Level level = pyramid.LevelFor(picture, c.scale);
        EXPECT_EQ(level.factor, c.factor) << c.scale;
        EXPECT_EQ(level.image->width(), 1000 / c.factor) << c.scale;
    }
}

TEST(ZoomPyramid, AChangedPictureIsNeverDrawnFromStaleLevels)
{
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ZoomPyramid pyramid;
    EXPECT_EQ(pyramid.LevelFor(picture, 0.25).image->pixel(0, 0), qRgb(255, 0, 0));
    picture.fill(Qt::blue);
    EXPECT_EQ(pyramid.LevelFor(picture, 0.25).image->pixel(0, 0), qRgb(0, 0, 255));
}
