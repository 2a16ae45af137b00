// The pure parts of the mark: zoom steps, turning steps, the colour key as
// a shape, and where the default mark is looked for.
#include "mark/DefaultMark.h"
#include "mark/KeyRegion.h"
#include "mark/MarkImage.h"
#include "mark/MarkTurning.h"

#include <cmath>
#include <utility>

#include <gtest/gtest.h>

// A width and height, a zoom step, and the size that step must give.
struct ZoomStepCase {
    int width;
    int height;
    int step;
    int wantWidth;
    int wantHeight;
};
void PrintTo(const ZoomStepCase& c, std::ostream* os)
{
    *os << c.width << "x" << c.height << " step " << c.step;
}

class ZoomStepGrowsTheLongerSide : public testing::TestWithParam<ZoomStepCase> {};

// ZoomStepRect changes the longer side by the step and scales the shorter side to match, rounding
// half away from zero: 64 x 100 with -10 gives 90, and 64 * 90 / 100 = 57.6, so 58.
TEST_P(ZoomStepGrowsTheLongerSide, ShorterSideFollowsWithRounding)
{
    const ZoomStepCase c = GetParam();
    const TRect r = ZoomStepRect(TRect{0, 0, c.width, c.height}, c.step);
    // The origin stays at 0, 0; only the size changes.
    EXPECT_EQ(r, (TRect{0, 0, c.wantWidth, c.wantHeight}));
}

INSTANTIATE_TEST_SUITE_P(Table, ZoomStepGrowsTheLongerSide,
                         testing::Values(ZoomStepCase{500, 200, 10, 510, 204}, ZoomStepCase{500, 200, -10, 490, 196},
                                         ZoomStepCase{500, 200, 0, 500, 200}, ZoomStepCase{200, 500, 10, 204, 510},
                                         ZoomStepCase{300, 300, 10, 310, 310},
                                         // 196.98 rounds up; 201 is the shorter side.
                                         ZoomStepCase{500, 201, -10, 490, 197},
                                         // Half a pixel rounds away from zero: 5 * 11 / 10 = 5.5.
                                         ZoomStepCase{10, 5, 1, 11, 6},
                                         ZoomStepCase{64, 100, -10, 58, 90}));

// An angle, a step added to it, and the wrapped result.
struct TurnCase {
    double degrees;
    double step;
    double want;
};
void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.degrees << " by " << c.step; }

class TurningGoesOnRound : public testing::TestWithParam<TurnCase> {};

// The result stays within -180 to 180: 180 + 5 wraps to -175, and 170 + 25 = 195 wraps to -165,
// while 175 + 5 stays at 180 and -175 - 5 stays at -180.
TEST_P(TurningGoesOnRound, AndStaysWithinAHalfTurnEitherWay)
{
    const TurnCase c = GetParam();
    const double turned = TurnedBy(c.degrees, c.step);
    EXPECT_DOUBLE_EQ(turned, c.want);
    // 5 - 5 must give +0, not -0.
    EXPECT_FALSE(std::signbit(turned) && turned == 0) << "no -0, which would show as \"-0\"";
}

INSTANTIATE_TEST_SUITE_P(Table, TurningGoesOnRound,
                         testing::Values(TurnCase{0, 5, 5}, TurnCase{0, -5, -5}, TurnCase{175, 5, 180},
                                         TurnCase{180, 5, -175}, TurnCase{-180, -5, 175}, TurnCase{-175, -5, -180},
                                         TurnCase{5, -5, 0}, TurnCase{-5, 5, 0}, TurnCase{170, 25, -165},
                                         // A typed angle kept as it is, 180 and -180 alike.
                                         TurnCase{180, 0, 180}, TurnCase{-180, 0, -180}, TurnCase{37.5, 0, 37.5}));

// One notch is 120: a positive delta turns a negative number of steps, so 240 gives -2 and -360
// gives 3, and any part of a notch counts as a whole step.
TEST(WheelTurning, TakesOneStepANotchAndTurnsClockwiseTowardsTheUser)
{
    const std::pair<int, int> table[] = {{0, 0}, {120, -1}, {-120, 1}, {240, -2}, {-360, 3},
                                         // A fine wheel's part of a notch still turns one step.
                                         {15, -1}, {-40, 1}};
    for (const auto& [delta, steps] : table)
        EXPECT_EQ(WheelTurnSteps(delta), steps) << delta;
}

// The region is exactly the pixels that differ from the key in any channel: (0, 0, 1) is inside
// and pure black is outside.
TEST(KeyedRegion, HoldsExactlyThePixelsThatAreNotTheKeyColour)
{
    QImage image(6, 3, QImage::Format_RGB32);
    image.fill(qRgb(0, 0, 0));
    image.setPixel(1, 0, qRgb(255, 255, 255));
    image.setPixel(2, 0, qRgb(255, 128, 0));
    image.setPixel(5, 1, qRgb(0, 0, 1)); // one step from the key is not the key
    image.setPixel(0, 2, qRgb(128, 128, 128));
    const QRegion region = KeyedRegion(image, qRgb(0, 0, 0));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            EXPECT_EQ(region.contains(QPoint(x, y)), image.pixel(x, y) != qRgb(0, 0, 0)) << x << "," << y;
}

// The pixel at (3, 0) was never written; the only pixel the test expects in the region is (2, 0),
// whose red differs. The key's alpha of 0 still matches the opaque pixels, because alpha is
// ignored.
TEST(KeyedRegion, IgnoresAlphaAndTakesAnyKeyColour)
{
    QImage image(4, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(10, 20, 30, 255));
    image.setPixel(1, 0, qRgba(10, 20, 30, 255));
    image.setPixel(2, 0, qRgba(200, 20, 30, 255));
    image.setPixel(3, 0, qRgba(10, 20, 30, 255));
    const QRegion region = KeyedRegion(image, qRgba(10, 20, 30, 0));
    EXPECT_EQ(region, QRegion(2, 0, 1, 1));
}

// An image all in the key colour gives an empty region, with no pixels at all.
TEST(KeyedRegion, OfAnImageAllInTheKeyColourIsEmpty)
{
    QImage image(5, 5, QImage::Format_RGB32);
    image.fill(qRgb(1, 2, 3));
    EXPECT_TRUE(KeyedRegion(image, qRgb(1, 2, 3)).isEmpty());
}

// Program and data folders, whether the program folder can be written, the paths to try in order,
// and where Save as default writes.
struct CandidateCase {
    const char* name;
    TMarkFolders folders;
    bool programWritable;
    QStringList candidates;
    QString target;
};
void PrintTo(const CandidateCase& c, std::ostream* os) { *os << c.name; }

class DefaultMarkPlace : public testing::TestWithParam<CandidateCase> {};

// A writable program folder comes first; otherwise the data folder comes first. An empty data
// folder is left out, and a trailing slash does not double the separator.
TEST_P(DefaultMarkPlace, ReadsFirstWhereItWrites)
{
    const CandidateCase& c = GetParam();
    EXPECT_EQ(DefaultMarkCandidates(c.folders, c.programWritable), c.candidates);
    EXPECT_EQ(DefaultMarkTarget(c.folders, c.programWritable), c.target);
    // What "Save as default" writes is what start-up reads first.
    EXPECT_EQ(DefaultMarkCandidates(c.folders, c.programWritable).value(0), c.target);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DefaultMarkPlace,
    testing::Values(CandidateCase{"WritableProgramFolder",
                                  {"/opt/q", "/home/u/.local/share/q"},
                                  true,
                                  {"/opt/q/default.png", "/home/u/.local/share/q/default.png"},
                                  "/opt/q/default.png"},
                    CandidateCase{"ReadOnlyProgramFolder",
                                  {"/opt/q/", "/home/u/.local/share/q"},
                                  false,
                                  {"/home/u/.local/share/q/default.png", "/opt/q/default.png"},
                                  "/home/u/.local/share/q/default.png"},
                    CandidateCase{"NoDataFolder", {"/opt/q", ""}, false, {"/opt/q/default.png"}, "/opt/q/default.png"}),
    [](const testing::TestParamInfo<CandidateCase>& info) { return info.param.name; });
