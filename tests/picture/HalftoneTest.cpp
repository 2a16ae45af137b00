#include "RasterTestSupport.h"

#include "common/TestSupport.h"
#include "picture/model/Color.h"
#include "picture/model/Error.h"
#include "picture/raster/AreaAverage.h"
#include "picture/raster/HalftoneDraw.h"
#include "picture/raster/raster.h"

#include <gtest/gtest.h>

namespace {
// The exact area average of one target pixel, from first principles: target
// pixel x covers the source interval [x * W / w, (x + 1) * W / w); measured in
// units of 1 / w (and 1 / h) of a source pixel every overlap is a whole
// number. The mean is rounded to nearest, halves up.
QRgb ExactMean(const QImage& s, int w, int h, int tx, int ty)
{
    const long long W = s.width();
    const long long H = s.height();
    long long sum[3] = {0, 0, 0};
    for (long long y = 0; y < H; ++y) {
        const long long oy = std::min((y + 1) * h, (ty + 1) * H) - std::max(y * h, ty * H);
        if (oy <= 0)
            continue;
        for (long long x = 0; x < W; ++x) {
            const long long ox = std::min((x + 1) * w, (tx + 1) * W) - std::max(x * w, tx * W);
            if (ox <= 0)
                continue;
            const QRgb p = s.pixel(static_cast<int>(x), static_cast<int>(y));
            sum[0] += ox * oy * qRed(p);
            sum[1] += ox * oy * qGreen(p);
            sum[2] += ox * oy * qBlue(p);
        }
    }
    const long long area = W * H; // (W / w source pixels) * (H / h), in units
    const auto mean = [&](long long v) { return static_cast<int>((2 * v + area) / (2 * area)); };
    return qRgb(mean(sum[0]), mean(sum[1]), mean(sum[2]));
}

QImage ExactlyAveraged(const QImage& source, int w, int h)
{
    QImage t(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            t.setPixel(x, y, ExactMean(source, w, h, x, y));
    return t;
}

struct StretchCase {
    int fromWidth;
    int fromHeight;
    int toWidth;
    int toHeight;
};

class AreaAverageExact : public ::testing::TestWithParam<StretchCase> {};

TEST_P(AreaAverageExact, EveryPixelIsTheRoundedCoverageWeightedMean)
{
    const StretchCase& c = GetParam();
    const QImage source = NumberedImage(c.fromWidth, c.fromHeight);
    TBitmap bitmap;
    bitmap.SetImage(source);
    HalftoneStretch(c.toWidth, c.toHeight, &bitmap);
    ASSERT_EQ(bitmap.Width(), c.toWidth);
    ASSERT_EQ(bitmap.Height(), c.toHeight);
    EXPECT_EQ(bitmap.Image().convertToFormat(QImage::Format_RGB32),
              ExactlyAveraged(source, c.toWidth, c.toHeight));
}

// Shrinking and enlarging by whole and odd ratios, mixed axes, single rows and
// columns, an unchanged size, odd widths whose last pixel is done alone, many
// source pixels to a target pixel, and a size large enough to be shared
// between threads.
INSTANTIATE_TEST_SUITE_P(Sizes, AreaAverageExact,
                         ::testing::Values(StretchCase{2, 2, 1, 1}, StretchCase{6, 1, 1, 1},
                                           StretchCase{3, 3, 2, 2}, StretchCase{7, 5, 3, 2},
                                           StretchCase{2, 3, 3, 5}, StretchCase{5, 4, 8, 3},
                                           StretchCase{1, 1, 4, 3}, StretchCase{13, 1, 4, 1},
                                           StretchCase{1, 11, 1, 7}, StretchCase{9, 9, 9, 9},
                                           StretchCase{17, 23, 40, 9}, StretchCase{10, 2, 7, 1},
                                           StretchCase{31, 5, 12, 3}, StretchCase{100, 3, 7, 2},
                                           StretchCase{1200, 800, 250, 150}));

TEST(AreaAverage, HalfwayMeanRoundsUp)
{
    // Six pixels into one: (0 + 0 + 0 + 0 + 0 + 3) / 6 = 0.5 becomes 1.
    const auto bitmap = GreyRow({0, 0, 0, 0, 0, 3});
    HalftoneStretch(1, 1, bitmap.get());
    EXPECT_EQ(qBlue(bitmap->Image().pixel(0, 0)), 1);
    // Three into two: the middle pixel is shared half and half.
    const auto three = GreyRow({30, 61, 90});
    HalftoneStretch(2, 1, three.get());
    // (2 * 30 + 61) / 3 = 40.33 and (61 + 2 * 90) / 3 = 80.33
    EXPECT_EQ(BlueRow(three->Image()), (std::vector<int>{40, 80}));
}

TEST(AreaAverage, HugeDivisorStillExact)
{
    // 4100 x 4097 into one pixel: the divisor exceeds 2^24.
    QImage image(4100, 4097, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = x < 2050 ? qRgb(10, 10, 10) : qRgb(201, 201, 201);
    }
    const QImage one = AreaAveraged(image, 1, 1, QImage::Format_RGB32);
    EXPECT_EQ(qBlue(one.pixel(0, 0)), 106); // 105.5 rounds up
    const QImage row = AreaAveraged(image, 4099, 1, QImage::Format_RGB32);
    EXPECT_EQ(qBlue(row.pixel(0, 0)), 10);
    EXPECT_EQ(qBlue(row.pixel(4098, 0)), 201);
}

TEST(AreaAverage, DivisorJustBelowTwoToTheTwentyThirdStillExact)
{
    // 4094 x 4097 into 2 x 1: each target pixel weighs 2047 x 4097 units, a
    // divisor just below 2^23; the left one mixes two greys by rows, the
    // right one is white, the largest sum there is.
    QImage image(4094, 4097, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = x >= 2047 ? qRgb(255, 255, 255) : (y < 2049 ? qRgb(10, 10, 10) : qRgb(201, 201, 201));
    }
    const long long area = 2047LL * 4097;
    const long long sum = 2047LL * (2049 * 10 + 2048 * 201);
    const int left = static_cast<int>((2 * sum + area) / (2 * area)); // 105
    for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_BGR888}) {
        const QImage two = AreaAveraged(image, 2, 1, format);
        EXPECT_EQ(two.pixel(0, 0), qRgb(left, left, left));
        EXPECT_EQ(two.pixel(1, 0), qRgb(255, 255, 255));
    }
}

TEST(HalftoneStretch, ResultIs24BitAutomaticAndNotTransparent)
{
    const auto bitmap = Bitmap32(2, 2, {Grey(0), Grey(10), Grey(20), Grey(30)});
    bitmap->SetTransparentColor(clWhite);
    bitmap->SetTransparent(true);
    HalftoneStretch(1, 1, bitmap.get());
    EXPECT_EQ(bitmap->PixelFormat(), pf24bit);
    EXPECT_EQ(bitmap->Image().format(), QImage::Format_BGR888);
    EXPECT_EQ(bitmap->TransparentMode(), tmAuto);
    EXPECT_FALSE(bitmap->Transparent());
    EXPECT_EQ(qBlue(bitmap->Image().pixel(0, 0)), 15);
}

TEST(HalftoneStretch, AnySourceFormatIsAveraged)
{
    QImage indexed(2, 1, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(0, 0, 0), qRgb(200, 100, 50)});
    indexed.setPixel(0, 0, 0);
    indexed.setPixel(1, 0, 1);
    TBitmap bitmap;
    bitmap.SetImage(indexed);
    HalftoneStretch(1, 1, &bitmap);
    EXPECT_EQ(bitmap.Image().pixel(0, 0), qRgb(100, 50, 25));

    TBitmap deep;
    deep.SetImage(NumberedImage(5, 3, QImage::Format_BGR888));
    HalftoneStretch(2, 2, &deep);
    EXPECT_EQ(deep.Image().convertToFormat(QImage::Format_RGB32), ExactlyAveraged(NumberedImage(5, 3), 2, 2));
}

TEST(HalftoneStretch, ZeroSizeGivesAnEmptyBitmapAndNothingIsANoOp)
{
    const auto bitmap = Bitmap32(2, 2, {Grey(0), Grey(10), Grey(20), Grey(30)});
    HalftoneStretch(0, 5, bitmap.get());
    EXPECT_TRUE(bitmap->Empty());
    EXPECT_EQ(bitmap->PixelFormat(), pf24bit);
    HalftoneStretch(5, 5, nullptr);
}

TEST(HalftoneStretch, EmptySourceGivesWhite)
{
    TBitmap bitmap;
    HalftoneStretch(3, 2, &bitmap);
    EXPECT_EQ(bitmap.Width(), 3);
    EXPECT_EQ(bitmap.Image().pixel(2, 1), qRgb(255, 255, 255));
}

TEST(HalftoneStretch, OversizedTargetIsRefusedAndTheBitmapKept)
{
    const auto bitmap = Bitmap32(1, 1, {Grey(7)});
    EXPECT_THROW(HalftoneStretch(70000, 2, bitmap.get()), EPictureError);
    EXPECT_EQ(bitmap->Width(), 1);
    EXPECT_EQ(bitmap->Image().pixel(0, 0), Grey(7));
}

TEST(HalftoneDraw, StretchDrawAreaAveragesABitmap)
{
    const QImage source = NumberedImage(9, 7);
    TBitmap picture;
    picture.SetImage(source);
    const auto dest = NewBitmapOfSize(6, 5);
    HalftoneStretchDraw(*dest, Rect(1, 1, 5, 4), picture);
    const QImage expected = ExactlyAveraged(source, 4, 3);
    EXPECT_EQ(dest->Image().copy(1, 1, 4, 3), expected);
    EXPECT_EQ(dest->Image().pixel(0, 0), qRgb(255, 255, 255)); // outside the rectangle untouched
    EXPECT_EQ(dest->Image().pixel(5, 4), qRgb(255, 255, 255));
}

TEST(HalftoneDraw, CopyRectAreaAveragesThePart)
{
    const QImage source = NumberedImage(12, 10);
    TBitmap picture;
    picture.SetImage(source);
    const auto dest = NewBitmapOfSize(3, 3);
    HalftoneCopyRect(*dest, Rect(0, 0, 3, 3), picture, Rect(2, 1, 9, 8));
    EXPECT_EQ(dest->Image(), ExactlyAveraged(source.copy(2, 1, 7, 7), 3, 3));
}

TEST(HalftoneDraw, PhotoShrinkMatchesTheExactMean)
{
    const QImage source = PhotoLikeImage(64, 48);
    TBitmap picture;
    picture.SetImage(source);
    const auto dest = NewBitmapOfSize(27, 20);
    HalftoneStretchDraw(*dest, Rect(0, 0, 27, 20), picture);
    EXPECT_EQ(dest->Image(), ExactlyAveraged(source, 27, 20));
}
} // namespace
