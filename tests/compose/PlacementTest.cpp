// A placement taken from a mark over one picture and laid on others: the
// anchor from the edge the mark keeps to, or its centre, margins and width
// relative to the shorter side, the mark's proportions kept.
#include "compose/MarkPlacement.h"
#include "compose/Placement.h"

#include <gtest/gtest.h>

#include <ostream>

struct AnchorCase {
    const char* what;
    TRect mark; // on a 900 x 600 picture: thirds at 300 / 600 across, 200 / 400 down
    TAnchor anchor;
};

void PrintTo(const AnchorCase& c, std::ostream* out) { *out << c.what; }

class AnchorOfAMark : public testing::TestWithParam<AnchorCase> {};

TEST_P(AnchorOfAMark, IsTheEdgeItLiesClearlyNearerToElseTheThirdOfItsCentre)
{
    EXPECT_EQ(PlacementOf(GetParam().mark, {900, 600}).anchor, GetParam().anchor);
}

INSTANTIATE_TEST_SUITE_P(
    Thirds, AnchorOfAMark,
    testing::Values(AnchorCase{"top left", {10, 10, 110, 60}, TAnchor::TopLeft},
                    AnchorCase{"top middle", {400, 10, 500, 60}, TAnchor::Top},
                    AnchorCase{"top right", {790, 10, 890, 60}, TAnchor::TopRight},
                    AnchorCase{"left middle", {10, 275, 110, 325}, TAnchor::Left},
                    AnchorCase{"centre", {400, 275, 500, 325}, TAnchor::Centre},
                    AnchorCase{"right middle", {790, 275, 890, 325}, TAnchor::Right},
                    AnchorCase{"bottom left", {10, 540, 110, 590}, TAnchor::BottomLeft},
                    AnchorCase{"bottom middle", {400, 540, 500, 590}, TAnchor::Bottom},
                    AnchorCase{"bottom right", {790, 540, 890, 590}, TAnchor::BottomRight},
                    // 266 from the left and 534 from the right is at most half as
                    // far; 267 and 533 is not, and the centre lies in the middle third.
                    AnchorCase{"clearly nearer the left edge", {266, 10, 366, 60}, TAnchor::TopLeft},
                    AnchorCase{"not clearly nearer the left edge", {267, 10, 367, 60}, TAnchor::Top},
                    // Its centre lies in the middle third, but it keeps 20 from
                    // the right edge and 10 from the bottom.
                    AnchorCase{"a wide mark near the bottom-right corner", {200, 540, 880, 590}, TAnchor::BottomRight},
                    AnchorCase{"a tall mark near the left edge", {10, 100, 60, 500}, TAnchor::Left},
                    AnchorCase{"a mark mostly off the right edge", {850, 550, 1050, 650}, TAnchor::BottomRight},
                    AnchorCase{"a mark past both edges", {-100, 250, 1100, 350}, TAnchor::Centre}),
    [](const testing::TestParamInfo<AnchorCase>& info) { return "Case" + std::to_string(info.index); });

struct CarryCase {
    const char* what;
    TRect mark;      // where the mark was placed by eye
    QSize from;      // on this picture
    QSize to;        // carried over to this one
    TRect expected;  // where it lands there
};

void PrintTo(const CarryCase& c, std::ostream* out) { *out << c.what; }

class PlacementCarriedOver : public testing::TestWithParam<CarryCase> {};

TEST_P(PlacementCarriedOver, LandsAtTheSameDistancesAndSizeRelativeToTheShorterSide)
{
    const CarryCase& c = GetParam();
    const TPlacement placement = PlacementOf(c.mark, c.from);
    const QSize markSize(c.mark.Width(), c.mark.Height());
    EXPECT_EQ(PlacedRect(placement, markSize, c.from), c.mark) << "the picture it was taken from gives it back";
    EXPECT_EQ(PlacedRect(placement, markSize, c.to), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, PlacementCarriedOver,
    testing::Values(
        // 3 % of 4000 is 120 from the bottom-right corner, 1500 x 600 wide:
        // in the portrait 4000 x 6000 the same 120 from its bottom-right corner.
        CarryCase{"landscape to portrait, bottom right", {4380, 3280, 5880, 3880}, {6000, 4000}, {4000, 6000},
                  {2380, 5280, 3880, 5880}},
        CarryCase{"landscape to a smaller landscape scales with the shorter side", {4380, 3280, 5880, 3880},
                  {6000, 4000}, {3000, 2000}, {2190, 1640, 2940, 1940}},
        CarryCase{"top left stays at its margins", {40, 80, 440, 280}, {6000, 4000}, {4000, 6000},
                  {40, 80, 440, 280}},
        // The mark's centre 200 right of and 100 below the picture's centre.
        CarryCase{"centre keeps its offset from the centre line", {2950, 2025, 3450, 2175}, {6000, 4000},
                  {4000, 6000}, {1950, 3025, 2450, 3175}},
        CarryCase{"bottom middle of a square picture", {350, 800, 650, 950}, {1000, 1000}, {2000, 1000},
                  {850, 800, 1150, 950}},
        // 200 x 100 hanging a third of the shorter side past the right edge
        // and a sixth past the bottom: on 100 x 40 it hangs out as far, by
        // that picture's shorter side, and the compositor clips it.
        CarryCase{"a mark partly off the picture stays as far off", {300, 250, 500, 350}, {400, 300}, {100, 40},
                  {86, 34, 113, 47}},
        // 3840 wide, 120 from the right and bottom edges of 6000 x 4000: its
        // centre lies in the middle third, yet it keeps to the corner, and on
        // the portrait it lies 120 from that corner, inside the picture.
        CarryCase{"a wide mark near the corner stays inside a portrait", {2040, 3280, 5880, 3880}, {6000, 4000},
                  {4000, 6000}, {40, 5280, 3880, 5880}},
        // From a portrait: the shorter side is the width, 4000; 2 % is 80.
        CarryCase{"portrait to landscape, bottom left", {80, 5120, 1080, 5920}, {4000, 6000}, {6000, 4000},
                  {80, 3120, 1080, 3920}},
        CarryCase{"portrait to a smaller portrait, top right", {2920, 80, 3920, 480}, {4000, 6000}, {2000, 3000},
                  {1460, 40, 1960, 240}},
        CarryCase{"portrait to square, right middle", {3000, 2800, 3900, 3200}, {4000, 6000}, {1000, 1000},
                  {750, 450, 975, 550}},
        // From a square: both sides are the shorter one.
        CarryCase{"square to landscape, top left", {50, 100, 350, 250}, {1000, 1000}, {3000, 2000},
                  {100, 200, 700, 500}},
        CarryCase{"square to portrait, bottom right", {700, 850, 950, 950}, {1000, 1000}, {2000, 3000},
                  {1400, 2700, 1900, 2900}}),
    [](const testing::TestParamInfo<CarryCase>& info) { return "Case" + std::to_string(info.index); });

TEST(PlacedRect, KeepsTheMarksProportions)
{
    const TPlacement placement{TAnchor::TopLeft, 0.01, 0.01, 0.25};
    EXPECT_EQ(PlacedRect(placement, {1500, 600}, {6000, 4000}), (TRect{40, 40, 1040, 440}));
    EXPECT_EQ(PlacedRect(placement, {600, 1500}, {6000, 4000}), (TRect{40, 40, 1040, 2540}));
}

TEST(PlacedRect, AMarkWiderThanThePictureIsClippedToIt)
{
    // Three times the shorter side wide: 300 x 150 on a 200 x 100 picture.
    const TRect placed = PlacedRect({TAnchor::Centre, 0, 0, 3.0}, {2, 1}, {200, 100});
    EXPECT_EQ(placed, (TRect{-50, -25, 250, 125}));
    EXPECT_EQ(PartOnPicture(placed, 200, 100), (TRect{0, 0, 200, 100}));
}

TEST(PlacedRect, NothingForAnEmptyMarkOrPicture)
{
    const TPlacement placement{TAnchor::BottomRight, 0.03, 0.03, 0.2};
    EXPECT_TRUE(PlacedRect(placement, {}, {600, 400}).IsEmpty());
    EXPECT_TRUE(PlacedRect(placement, {10, 10}, {}).IsEmpty());
    EXPECT_TRUE(PlacedRect({TAnchor::Centre, 0, 0, 0}, {10, 10}, {600, 400}).IsEmpty());
}

TEST(PlacementAt, PutsTheMarginOnlyOnTheEdgesTheAnchorLiesOn)
{
    EXPECT_EQ(PlacementAt(TAnchor::BottomRight, 0.03, 0.2), (TPlacement{TAnchor::BottomRight, 0.03, 0.03, 0.2}));
    EXPECT_EQ(PlacementAt(TAnchor::Bottom, 0.03, 0.2), (TPlacement{TAnchor::Bottom, 0, 0.03, 0.2}));
    EXPECT_EQ(PlacementAt(TAnchor::Left, 0.03, 0.2), (TPlacement{TAnchor::Left, 0.03, 0, 0.2}));
    EXPECT_EQ(PlacementAt(TAnchor::Centre, 0.03, 0.2), (TPlacement{TAnchor::Centre, 0, 0, 0.2}));
    // 3 % of 4000 from the bottom edge, centred across: 1000 x 400 at (2500, 3480).
    EXPECT_EQ(PlacedRect(PlacementAt(TAnchor::Bottom, 0.03, 0.25), {1500, 600}, {6000, 4000}),
              (TRect{2500, 3480, 3500, 3880}));
}

TEST(AnchorNames, ReadBackAsTheirAnchorAndCenterMeansCentre)
{
    for (TAnchor anchor : {TAnchor::TopLeft, TAnchor::Top, TAnchor::TopRight, TAnchor::Left, TAnchor::Centre,
                           TAnchor::Right, TAnchor::BottomLeft, TAnchor::Bottom, TAnchor::BottomRight})
        EXPECT_EQ(AnchorFromName(AnchorName(anchor)), anchor) << AnchorName(anchor).toStdString();
    EXPECT_EQ(AnchorName(TAnchor::BottomRight), QStringLiteral("bottom-right"));
    EXPECT_EQ(AnchorFromName(u"Center"), TAnchor::Centre);
    EXPECT_EQ(AnchorFromName(u"BOTTOM-LEFT"), TAnchor::BottomLeft);
    EXPECT_EQ(AnchorFromName(u"south-east"), std::nullopt);
    EXPECT_EQ(AnchorFromName(u""), std::nullopt);
}
