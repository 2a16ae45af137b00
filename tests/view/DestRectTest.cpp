/*
 * Checks PlacePicture, which turns a picture size, zoom percent, client size, scroll offsets and
 * the centre, proportional and stretch flags into the rectangle the picture is drawn in. It also
 * checks VisiblePartOf, which maps a clip rectangle back to the source pixels it shows. Each
 * placement case carries a description that is printed when it fails.
 */
#include "view/DestRect.h"

#include <gtest/gtest.h>

struct PlacementCase {
    const char* what;
    PlacementInput in;
    TRect expected;
};

class Placement : public testing::TestWithParam<PlacementCase> {};

TEST_P(Placement, PlacesThePicture)
{
    const PlacementCase& t = GetParam();
    EXPECT_EQ(PlacePicture(t.in), t.expected) << t.what;
}

namespace {
// The client defaults to 800 x 600, with no offsets and with proportional and stretch off.
PlacementInput In(int pw, int ph, int zoom, bool center, bool proportional = false, bool stretch = false, int dx = 0,
                  int dy = 0, int cw = 800, int ch = 600)
{
    PlacementInput in;
    in.pictureWidth = pw;
    in.pictureHeight = ph;
    in.zoomPercent = zoom;
    in.clientWidth = cw;
    in.clientHeight = ch;
    in.horzOffset = dx;
    in.vertOffset = dy;
    in.center = center;
    in.proportional = proportional;
    in.stretch = stretch;
    return in;
}
} // namespace

// Zoom 101 of 597 x 550 gives 602.97 and 555.5, rounded to 603 x 556. Centred, (800 - 603) / 2 =
// 98.5 becomes 98, and (600 - 556) / 2 = 22. A width of 1001 centres at -100.5, which becomes
// -100. Offsets are added after centring: (800 - 100) / 2 + 1000 = 1350. Proportional with stretch
// gives 800 x 200 / 300 = 533.3, drawn 533 high.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, Placement,
    testing::Values(
        PlacementCase{"zoom 101 rounds 602.97 and 555.5 away from zero", In(597, 550, 101, false), {0, 0, 603, 556}},
        PlacementCase{"centred emblem at zoom 101", In(597, 550, 101, true), {98, 22, 701, 578}},
        PlacementCase{"centred at 100", In(597, 550, 100, true), {101, 25, 698, 575}},
        PlacementCase{"a width of 1001 moves by -100, not -101", In(1001, 10, 100, true), {-100, 295, 901, 305}},
        PlacementCase{"proportional tall picture: 600 x the double aspect is just below 200",
                      In(300, 900, 100, false, true), {0, 0, 199, 600}},
        PlacementCase{"proportional wide picture", In(1000, 300, 100, false, true), {0, 0, 800, 239}},
        PlacementCase{"proportional square takes the height-first branch", In(1000, 1000, 100, false, true),
                      {0, 0, 600, 600}},
        PlacementCase{"proportional keeps the zoomed size of a picture that fits", In(300, 200, 150, false, true),
                      {0, 0, 450, 300}},
        PlacementCase{"proportional and stretch enlarge to fit", In(300, 200, 100, false, true, true),
                      {0, 0, 800, 533}},
        PlacementCase{"stretch alone fills the client at any zoom, moved by the offsets",
                      In(30, 20, 7, true, false, true, 5, -3), {5, -3, 805, 597}},
        PlacementCase{"offsets are added after centring, without bound", In(100, 100, 100, true, false, false, 1000, -2000),
                      {1350, -1750, 1450, -1650}},
        PlacementCase{"no graphic: a zero-size rectangle at the centre", In(0, 0, 100, true, false, false, 3, 4),
                      {403, 304, 403, 304}},
        PlacementCase{"zoom 5 of a large picture", In(6000, 4000, 5, false), {0, 0, 300, 200}}));

// The target rectangle is 10000 wide for 1000 pixels, so 10 view pixels make one source pixel. The
// clip's left edge lies 5000 in, at source pixel 500, and its 100 pixels cover 10 source pixels.
TEST(VisiblePart, MapsTheClipToSourcePixels)
{
    // A 1000x1000 picture drawn at 10x into (-5000, -5000)-(5000, 5000); a
    // 100x100 clip at the origin shows source pixels 500..510.
    const VisiblePart part = VisiblePartOf({-5000, -5000, 5000, 5000}, 1000, 1000, {0, 0, 100, 100});
    EXPECT_EQ(part.target, (TRect{0, 0, 100, 100}));
    EXPECT_DOUBLE_EQ(part.sourceLeft, 500.0);
    EXPECT_DOUBLE_EQ(part.sourceTop, 500.0);
    EXPECT_DOUBLE_EQ(part.sourceWidth, 10.0);
    EXPECT_DOUBLE_EQ(part.sourceHeight, 10.0);
}

TEST(VisiblePart, NothingWhenThePictureLiesOutsideTheClip)
{
    // The picture spans x 900 to 1000 and the clip ends at 800, so the target is empty.
    EXPECT_TRUE(VisiblePartOf({900, 0, 1000, 100}, 10, 10, {0, 0, 800, 600}).target.IsEmpty());
}
