// The mark's rectangle on the screen, as the view shows the picture, mapped
// to the picture's own pixels.
#include "compose/MarkPlacement.h"

#include <gtest/gtest.h>

#include <QSize>
#include <optional>

// inView is the mark in view pixels and viewRect is where the whole picture is drawn in the view.
// The picture's size gives the scale, and expected is the mark in picture pixels.
struct ViewToPictureCase {
    const char* what;
    TRect inView;
    TRect viewRect;
    int pictureWidth;
    int pictureHeight;
    TRect expected;
};

void PrintTo(const ViewToPictureCase& c, std::ostream* out) { *out << c.what; }

class ViewToPicture : public testing::TestWithParam<ViewToPictureCase> {};

TEST_P(ViewToPicture, MapsEveryEdgeThroughTheViewsPlacement)
{
    const ViewToPictureCase& c = GetParam();
    EXPECT_EQ(ViewRectToPicture(c.inView, c.viewRect, c.pictureWidth, c.pictureHeight), c.expected);
}

// Traced: in the first case the picture is drawn at (50, 50) at its own size, so (100, 150) maps
// to (50, 100). In the second, 4000 / 800 gives 5, so 100 maps to 500. In the third, 1000 pixels
// over a 500-wide view rect give 2, and 0 - (-150) = 150 maps to 300. In the fourth, 597 / 603
// scales 302 to 298.99, which rounds to 299. Nothing is clamped, so edges beyond the picture stay
// negative or too large.
INSTANTIATE_TEST_SUITE_P(
    Placements, ViewToPicture,
    testing::Values(
        ViewToPictureCase{"100 %, centred: only the offset of the picture", {100, 150, 600, 350},
                          {50, 50, 750, 550}, 700, 500, {50, 100, 550, 300}},
        ViewToPictureCase{"proportional 4000x3000 fitted into 800x600: five picture pixels a view pixel",
                          {100, 100, 600, 300}, {0, 0, 800, 600}, 4000, 3000, {500, 500, 3000, 1500}},
        ViewToPictureCase{"zoom 50 % and scrolled: two picture pixels a view pixel, from the scrolled corner",
                          {0, 0, 100, 40}, {-150, -60, 350, 340}, 1000, 800, {300, 120, 500, 200}},
        ViewToPictureCase{"zoom 101 %: each edge rounds to the nearest picture pixel", {99, 23, 400, 300},
                          {98, 22, 701, 578}, 597, 550, {1, 1, 299, 275}},
        ViewToPictureCase{"proportional fit with a different scale across and down", {0, 0, 199, 600},
                          {0, 0, 199, 600}, 300, 900, {0, 0, 300, 900}},
        ViewToPictureCase{"a mark partly left of and above the picture reaches beyond it", {-20, -10, 80, 40},
                          {0, 0, 800, 600}, 4000, 3000, {-100, -50, 400, 200}},
        ViewToPictureCase{"a mark beside the picture lies wholly beyond it", {760, 10, 790, 20}, {50, 50, 750, 550},
                          700, 500, {710, -40, 740, -30}},
        ViewToPictureCase{"a view without a picture places nothing", {0, 0, 10, 10}, {400, 300, 400, 300}, 0, 0,
                          {}}));

struct PartCase {
    const char* what;
    // A rectangle in picture pixels, clipped here to a 100x80 picture.
    TRect target;
    TRect expected;
};

void PrintTo(const PartCase& c, std::ostream* out) { *out << c.what; }

class PartOnPicture100x80 : public testing::TestWithParam<PartCase> {};

TEST_P(PartOnPicture100x80, ClipsAtEveryEdge)
{
    EXPECT_EQ(PartOnPicture(GetParam().target, 100, 80), GetParam().expected);
}

// Edges are half-open, so Right 100 and Bottom 0 lie outside. A rect that only touches the picture
// clips to the default, empty rect.
INSTANTIATE_TEST_SUITE_P(Edges, PartOnPicture100x80,
                         testing::Values(PartCase{"inside", {10, 10, 20, 20}, {10, 10, 20, 20}},
                                         PartCase{"over the top-left corner", {-5, -6, 5, 6}, {0, 0, 5, 6}},
                                         PartCase{"over the bottom-right corner", {95, 70, 130, 90}, {95, 70, 100, 80}},
                                         PartCase{"larger than the picture", {-10, -10, 200, 200}, {0, 0, 100, 80}},
                                         PartCase{"touching the right edge from outside", {100, 0, 110, 10}, {}},
                                         PartCase{"above the picture", {0, -20, 10, 0}, {}}));

struct SeenCase {
    const char* what;
    TRect markInView;
    TRect viewRect; // the view's area is 800 x 600
    QSize picture;
    // Either the mark mapped into picture pixels together with its part clipped to what the view
    // shows of the picture, or nullopt when no such part exists.
    std::optional<TMarkSeen> expected;
};

void PrintTo(const SeenCase& c, std::ostream* out) { *out << c.what; }

class MarkSeenOnAView : public testing::TestWithParam<SeenCase> {};

TEST_P(MarkSeenOnAView, CountsOnlyWhatTheViewShowsOverThePicture)
{
    const SeenCase& c = GetParam();
    // The view's own area is fixed at 800x600 for every case, and only the picture's placement in
    // it changes.
    EXPECT_EQ(MarkSeenOnPicture(c.markInView, {0, 0, 800, 600}, c.viewRect, c.picture.width(), c.picture.height()),
              c.expected);
}

// Traced: across the bottom edge at scale 1 with the picture at (-400, -300), the mark maps to x
// 700..800, y 880..930. The visible part stops at y 900, where the view ends at 600, not at the
// picture's height of 1200. Below the view or beside a small picture, nothing seen lies over the
// picture, so the result is nullopt.
INSTANTIATE_TEST_SUITE_P(
    Views, MarkSeenOnAView,
    testing::Values(
        SeenCase{"wholly over a picture at 100 %", {100, 150, 200, 200}, {50, 50, 750, 550}, {700, 500},
                 TMarkSeen{{50, 100, 150, 150}, {50, 100, 150, 150}}},
        // 1600 x 1200 at 100 %, centred: the view shows its middle.
        SeenCase{"beside the view, over the picture out of view", {830, 200, 930, 250}, {-400, -300, 1200, 900},
                 {1600, 1200}, std::nullopt},
        SeenCase{"below the view, over the picture under the status line", {300, 610, 400, 660},
                 {-400, -300, 1200, 900}, {1600, 1200}, std::nullopt},
        SeenCase{"across the view's bottom edge", {300, 580, 400, 630}, {-400, -300, 1200, 900}, {1600, 1200},
                 TMarkSeen{{700, 880, 800, 930}, {700, 880, 800, 900}}},
        SeenCase{"beside a small picture, inside the view", {10, 10, 40, 40}, {50, 50, 750, 550}, {700, 500},
                 std::nullopt},
        // Fitted: five picture pixels a view pixel.
        SeenCase{"half over the corner of a fitted picture", {-20, -10, 80, 40}, {0, 0, 800, 600}, {4000, 3000},
                 TMarkSeen{{-100, -50, 400, 200}, {0, 0, 400, 200}}},
        SeenCase{"no picture", {0, 0, 10, 10}, {400, 300, 400, 300}, {0, 0}, std::nullopt}));
