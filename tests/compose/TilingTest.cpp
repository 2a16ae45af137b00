// A tiled mark: the grid's period follows the mark's size and so the
// picture's shorter side, every other row shifted, the grid turned, the
// whole picture covered, and the same pattern on every picture size.
#include "compose/Compositor.h"
#include "compose/Placement.h"
#include "compose/Tiling.h"
#include "picture/model/Error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>

namespace {
constexpr QRgb kGround = qRgb(30, 60, 90);
constexpr QRgb kInk = qRgb(250, 250, 250);

// An opaque white square mark, laid tiled at the placement on a picture.
[[nodiscard]] QImage TiledSquares(QSize picture, const TTiling& tiling, double width)
{
    QImage ground(picture, QImage::Format_RGB32);
    ground.fill(kGround);
    QImage square(40, 40, QImage::Format_RGB32);
    square.fill(kInk);
    TMarkSettings mark{square, {}, 255};
    mark.tiling = tiling;
    const TRect target = PlacedRect(PlacementAt(TAnchor::Centre, 0, width), square.size(), picture);
    return ComposedPicture(ground, mark, target);
}

// Where runs of ink begin along one row.
[[nodiscard]] std::vector<int> RunStarts(const QImage& image, int y)
{
    std::vector<int> starts;
    bool inInk = false;
    for (int x = 0; x < image.width(); ++x) {
        const bool ink = qRed(image.pixel(x, y)) > 200;
        if (ink && !inInk && x > 0)
            starts.push_back(x);
        inInk = ink;
    }
    return starts;
}

struct PictureCase {
    const char* what;
    QSize size;
};

void PrintTo(const PictureCase& c, std::ostream* out) { *out << c.what; }
} // namespace

class TiledPatternOn : public testing::TestWithParam<PictureCase> {};

TEST_P(TiledPatternOn, APictureHasThePeriodOfItsShorterSide)
{
    const QSize size = GetParam().size;
    const double shorter = std::min(size.width(), size.height());
    TTiling tiling;
    tiling.shown = true;
    tiling.across = 0.5;
    tiling.down = 1.0;
    tiling.rowShift = 0.5;
    const QImage tiled = TiledSquares(size, tiling, 0.1);
    // The row through the picture's centre holds the placed mark, the
    // rows a period up and down are shifted by half the period.
    const int cy = size.height() / 2;
    const std::vector<int> starts = RunStarts(tiled, cy);
    ASSERT_GE(starts.size(), 3u);
    for (std::size_t i = 1; i < starts.size(); ++i)
        EXPECT_NEAR((starts[i] - starts[i - 1]) / shorter, 0.15, 1.5 / shorter) << "across: the mark and half of it";
    const double period = 0.15 * shorter;
    const int nextRow = cy + static_cast<int>(std::lround(0.2 * shorter));
    const std::vector<int> shifted = RunStarts(tiled, nextRow);
    ASSERT_FALSE(shifted.empty());
    const double offset = std::fmod(shifted.front() - starts.front() + 10 * period, period);
    EXPECT_NEAR(offset / shorter, 0.075, 1.5 / shorter) << "every other row shifted by half a period";
    // Down the column through the placed mark: a copy every other row
    // (the rows between are shifted away from it), each a mark's height of
    // ink, the period of a row its height and the gap of one height.
    const int column = size.width() / 2;
    std::vector<int> down;
    bool inInk = false;
    for (int y = 0; y < size.height(); ++y) {
        const bool ink = qRed(tiled.pixel(column, y)) > 200;
        if (ink && !inInk && y > 0)
            down.push_back(y);
        inInk = ink;
    }
    ASSERT_GE(down.size(), 1u);
    for (std::size_t i = 1; i < down.size(); ++i)
        EXPECT_NEAR((down[i] - down[i - 1]) / shorter, 0.4, 1.5 / shorter) << "down: two rows of twice the mark";
}

INSTANTIATE_TEST_SUITE_P(Sizes, TiledPatternOn,
                         testing::Values(PictureCase{"landscape 1200x800", {1200, 800}},
                                         PictureCase{"portrait 800x1200", {800, 1200}},
                                         PictureCase{"square 500x500", {500, 500}},
                                         PictureCase{"wide 1500x400", {1500, 400}}));

TEST(Tiling, WithoutGapsCoversEveryPixelOfThePicture)
{
    TTiling tiling;
    tiling.shown = true;
    tiling.across = 0;
    tiling.down = 0;
    tiling.rowShift = 0.3;
    for (const QSize size : {QSize(333, 211), QSize(150, 420)}) {
        const QImage tiled = TiledSquares(size, tiling, 0.17);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                ASSERT_EQ(tiled.pixel(x, y), kInk) << size.width() << "x" << size.height() << " at " << x << "," << y;
    }
}

TEST(Tiling, TurnedGridReachesEveryCornerAndRunsAlongItsAngle)
{
    TTiling tiling;
    tiling.shown = true;
    tiling.across = 1;
    tiling.down = 1;
    tiling.rowShift = 0;
    tiling.degrees = 30;
    const QSizeF mark(100, 50);
    const QSize picture(1000, 600);
    const QPointF origin(500, 300);
    const std::vector<QPointF> centres = TileCentres(tiling, mark, origin, picture, 56);
    ASSERT_FALSE(centres.empty());
    EXPECT_NE(std::find(centres.begin(), centres.end(), origin), centres.end()) << "through the placed mark";
    // Every point of the picture lies within one period's reach of a centre.
    const double period = std::hypot(200.0, 100.0);
    for (const QPointF corner : {QPointF(0, 0), QPointF(1000, 0), QPointF(0, 600), QPointF(1000, 600)}) {
        double nearest = 1e9;
        for (const QPointF& c : centres)
            nearest = std::min(nearest, std::hypot(c.x() - corner.x(), c.y() - corner.y()));
        EXPECT_LE(nearest, period / 2 + 1) << corner.x() << "," << corner.y();
    }
    // The next copy along the row lies at 30 degrees, 200 pixels on.
    const QPointF along = origin + QPointF(200 * std::cos(M_PI / 6), 200 * std::sin(M_PI / 6));
    double nearest = 1e9;
    for (const QPointF& c : centres)
        nearest = std::min(nearest, std::hypot(c.x() - along.x(), c.y() - along.y()));
    EXPECT_LT(nearest, 1e-6);
}

TEST(Tiling, RefusesSpecksByTheMillion)
{
    TTiling tiling;
    tiling.shown = true;
    EXPECT_THROW((void)TileCentres(tiling, QSizeF(1, 1), {0, 0}, QSize(6000, 4000), 1), EPictureError);
    EXPECT_NO_THROW((void)TileCentres(tiling, QSizeF(60, 20), {0, 0}, QSize(6000, 4000), 40));
}

TEST(Tiling, TheLayerOfATiledMarkLaysTheSamePixelsAsTheComposition)
{
    // The JPEG copies in their own blocks and the window lay the layer; the
    // batch's full copies lay the copies straight on: the same pixels.
    QImage logo(30, 12, QImage::Format_ARGB32);
    logo.fill(qRgba(255, 200, 0, 160));
    TMarkSettings mark{logo, {}, 200};
    mark.tiling.shown = true;
    mark.tiling.rowShift = 0.25;
    mark.degrees = 20;
    mark.tiling.degrees = 20;
    QImage ground(300, 200, QImage::Format_RGB32);
    ground.fill(kGround);
    const TRect target{40, 30, 100, 54};
    const TRect clip{10, 5, 290, 190};
    const QImage composed = ComposedPicture(ground, mark, target, clip);
    QImage laidOn = ground.copy();
    const TLaidLayer laid = LaidLayer(mark, target, clip, ground.size());
    ASSERT_EQ(laid.laid, clip);
    LayMark(GridOf(laidOn), laid.layer, laid.laid);
    int differing = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            const QRgb a = composed.pixel(x, y), b = laidOn.pixel(x, y);
            differing += std::abs(qRed(a) - qRed(b)) > 1 || std::abs(qGreen(a) - qGreen(b)) > 1 ||
                                 std::abs(qBlue(a) - qBlue(b)) > 1
                             ? 1
                             : 0;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(composed.pixel(5, 100), kGround) << "nothing outside the clip";
    EXPECT_NE(composed, ground);
}
