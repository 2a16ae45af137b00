// A picture turned by any angle and resized in one resampling: the box it
// takes, the way it turns, its centre kept, and fine detail averaged, not
// aliased, where it shrinks.
#include "picture/raster/BoxBlur.h"
#include "picture/raster/TurnResample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace {
struct BoundsCase {
    QSize size;
    double degrees;
    QSize bounds;
};

void PrintTo(const BoundsCase& c, std::ostream* out)
{
    *out << c.size.width() << "x" << c.size.height() << " by " << c.degrees;
}

// The centre of the pixels whose alpha is above half.
[[nodiscard]] QPointF InkCentre(const QImage& image)
{
    double sx = 0, sy = 0, n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 128) {
                sx += x + 0.5;
                sy += y + 0.5;
                ++n;
            }
    return n > 0 ? QPointF(sx / n, sy / n) : QPointF(-1, -1);
}
} // namespace

class TurnedBoundsOf : public testing::TestWithParam<BoundsCase> {};

TEST_P(TurnedBoundsOf, ARectangle)
{
    EXPECT_EQ(TurnedBounds(GetParam().size, GetParam().degrees), GetParam().bounds);
}

INSTANTIATE_TEST_SUITE_P(Cases, TurnedBoundsOf,
                         testing::Values(BoundsCase{{40, 20}, 0, {40, 20}}, BoundsCase{{40, 20}, 90, {20, 40}},
                                         BoundsCase{{40, 20}, -90, {20, 40}}, BoundsCase{{40, 20}, 180, {40, 20}},
                                         BoundsCase{{40, 20}, -180, {40, 20}},
                                         // 40 cos 45 + 20 sin 45 = 42.43
                                         BoundsCase{{40, 20}, 45, {43, 43}},
                                         // 100 cos 30 + 10 sin 30 = 91.6; 100 sin 30 + 10 cos 30 = 58.66
                                         BoundsCase{{100, 10}, 30, {92, 59}}));

TEST(TurnResample, TurnsClockwiseAboutTheCentre)
{
    // A bar along the top-left to top-right of a 60x20 mark, a dot at its right end.
    QImage mark(60, 20, QImage::Format_ARGB32);
    mark.fill(qRgba(0, 0, 0, 0));
    for (int y = 6; y < 14; ++y)
        for (int x = 0; x < 60; ++x)
            mark.setPixel(x, y, x >= 50 ? qRgba(255, 0, 0, 255) : qRgba(0, 0, 255, 255));
    const QImage turned = TurnedResampled(mark, {60, 20}, 90);
    ASSERT_EQ(turned.size(), QSize(20, 60));
    const QPointF centre = InkCentre(turned);
    EXPECT_NEAR(centre.x(), 10, 1);
    EXPECT_NEAR(centre.y(), 30, 1) << "the mark's centre stays at the box's";
    // Clockwise on the screen: the right end goes to the bottom.
    EXPECT_GT(qRed(turned.pixel(10, 55)), 200);
    EXPECT_LT(qRed(turned.pixel(10, 4)), 40);
    EXPECT_GT(qBlue(turned.pixel(10, 4)), 200);
}

TEST(TurnResample, ShrinkingAveragesFineDetailInsteadOfAliasingIt)
{
    // A checkerboard of single pixels, shrunk four times while turned:
    // every pixel well inside comes out the mean grey.
    QImage fine(400, 400, QImage::Format_ARGB32);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x)
            fine.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    for (const double degrees : {0.0, 30.0, -135.0}) {
        SCOPED_TRACE(degrees);
        const QImage turned = TurnedResampled(fine, {100, 100}, degrees);
        const int cx = turned.width() / 2, cy = turned.height() / 2;
        for (int y = cy - 30; y < cy + 30; ++y)
            for (int x = cx - 30; x < cx + 30; ++x) {
                const QRgb p = turned.pixel(x, y);
                ASSERT_EQ(qAlpha(p), 255);
                ASSERT_NEAR(qGreen(p), 128, 12) << x << "," << y;
            }
    }
}

TEST(TurnResample, KeepsAPictureAsItIsAtItsOwnSizeUnturned)
{
    QImage smooth(50, 30, QImage::Format_ARGB32);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 50; ++x)
            smooth.setPixel(x, y, qRgb(x * 5, y * 8, 100));
    const QImage same = TurnedResampled(smooth, smooth.size(), 0);
    ASSERT_EQ(same.size(), smooth.size());
    for (int y = 2; y < 28; ++y)
        for (int x = 2; x < 48; ++x) {
            ASSERT_NEAR(qRed(same.pixel(x, y)), qRed(smooth.pixel(x, y)), 1);
            ASSERT_NEAR(qGreen(same.pixel(x, y)), qGreen(smooth.pixel(x, y)), 1);
        }
}

TEST(TurnResample, PixelsNearThinInkOnTransparencyComeOutAsOverAnAlmostClearGround)
{
    // Pixels whose kernel finds only transparency are passed over. Over a
    // ground of alpha 1 nothing is passed over, and the result differs by
    // at most that one unit's share: so every pixel near the ink must match
    // within 2, or ink was cut off. One-pixel lines and a dot by the corner,
    // shrunk, turned, and grown.
    const auto drawInk = [](QRgb ground) {
        QImage mark(400, 240, QImage::Format_ARGB32);
        mark.fill(ground);
        for (int x = 20; x < 380; ++x)
            mark.setPixel(x, 100, qRgba(255, 255, 255, 255));
        for (int y = 10; y < 230; ++y)
            mark.setPixel(200 + y / 40, y, qRgba(0, 0, 0, 255));
        mark.setPixel(1, 1, qRgba(255, 0, 0, 255));
        return mark;
    };
    const QImage clear = drawInk(qRgba(0, 0, 0, 0));
    const QImage almostClear = drawInk(qRgba(0, 0, 0, 1));
    struct Turn {
        QSize size;
        double degrees;
    };
    for (const Turn turn : {Turn{{100, 60}, 30}, Turn{{170, 102}, -135}, Turn{{800, 480}, 10}}) {
        SCOPED_TRACE(turn.degrees);
        const QImage passedOver = TurnedResampled(clear, turn.size, turn.degrees);
        const QImage allWeighed = TurnedResampled(almostClear, turn.size, turn.degrees);
        ASSERT_EQ(passedOver.size(), allWeighed.size());
        int inked = 0;
        for (int y = 0; y < passedOver.height(); ++y)
            for (int x = 0; x < passedOver.width(); ++x) {
                const QRgb a = passedOver.pixel(x, y);
                const QRgb b = allWeighed.pixel(x, y);
                inked += qAlpha(a) > 0;
                ASSERT_NEAR(qAlpha(a), qAlpha(b), 2) << x << "," << y;
                ASSERT_NEAR(qRed(a), qRed(b), 2) << x << "," << y;
                ASSERT_NEAR(qGreen(a), qGreen(b), 2) << x << "," << y;
            }
        EXPECT_GT(inked, 0);
    }
}

TEST(BoxBlur, SpreadsASharpEdgeOverItsRadiusAndKeepsTheTotal)
{
    // A band 20 pixels wide down a tall picture: across its middle row,
    // the blur spreads its edges and keeps its amount.
    QImage image(60, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    for (int y = 0; y < 60; ++y)
        for (int x = 20; x < 40; ++x)
            image.setPixel(x, y, qRgba(0, 0, 0, 255));
    long long before = 0;
    for (int x = 0; x < 60; ++x)
        before += qAlpha(image.pixel(x, 30));
    BoxBlurInPlace(image, 6);
    long long after = 0;
    int soft = 0;
    for (int x = 0; x < 60; ++x) {
        const int a = qAlpha(image.pixel(x, 30));
        after += a;
        if (a > 5 && a < 250)
            ++soft;
    }
    EXPECT_NEAR(static_cast<double>(after), static_cast<double>(before), before * 0.03);
    EXPECT_GE(soft, 10) << "each edge spread over several pixels";
    EXPECT_EQ(qAlpha(image.pixel(30, 30)), 255) << "the middle stays whole";
}
