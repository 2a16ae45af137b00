// What a full-size apply lays of a mark that a window showed: the seen part
// of an upright mark's box, the turned box's corners where the view showed
// them, and the whole picture under a tiled mark.
#include "compose/SeenDrawing.h"

#include <gtest/gtest.h>

#include <ostream>

struct DrawingSeenCase {
    const char* what;
    double degrees;
    bool tiled;
    TRect target;
    TRect seen;
    TRect shown; // the part of the picture the view shows
    TRect want;
};
void PrintTo(const DrawingSeenCase& c, std::ostream* out) { *out << c.what; }

class SeenDrawingOfAMark : public testing::TestWithParam<DrawingSeenCase> {};

TEST_P(SeenDrawingOfAMark, IsWhatTheWindowShowedOverThePicture)
{
    const DrawingSeenCase& c = GetParam();
    TMarkSettings mark;
    mark.degrees = c.degrees;
    mark.tiling.shown = c.tiled;
    EXPECT_EQ(SeenDrawing(mark, c.target, c.seen, c.shown, QSize(1000, 800)), c.want);
}

INSTANTIATE_TEST_SUITE_P(
    Marks, SeenDrawingOfAMark,
    testing::Values(
        DrawingSeenCase{"upright: the box as seen", 0, false, {100, 100, 300, 200}, {100, 150, 300, 200},
                 {0, 150, 1000, 800}, {100, 150, 300, 200}},
        // A quarter turn: 100 x 200 about the centre (200, 150), with what
        // was seen of the box itself.
        DrawingSeenCase{"a quarter turn: the box around it", 90, false, {100, 100, 300, 200}, {100, 100, 300, 200},
                 {0, 0, 1000, 800}, {100, 50, 300, 250}},
        DrawingSeenCase{"a quarter turn where the view ends", 90, false, {100, 100, 300, 200}, {100, 120, 300, 200},
                 {0, 120, 1000, 800}, {100, 120, 300, 250}},
        DrawingSeenCase{"turned at the picture's edge", 45, false, {0, 0, 100, 100}, {0, 0, 100, 100}, {0, 0, 1000, 800},
                 {0, 0, 121, 121}},
        DrawingSeenCase{"tiled: the whole picture", 0, true, {100, 100, 300, 200}, {100, 150, 300, 200},
                 {0, 150, 500, 800}, {0, 0, 1000, 800}},
        DrawingSeenCase{"tiled and turned: the whole picture", 30, true, {100, 100, 300, 200}, {100, 100, 300, 200},
                 {0, 0, 1000, 800}, {0, 0, 1000, 800}}),
    [](const testing::TestParamInfo<DrawingSeenCase>& info) { return "Case" + std::to_string(info.index); });
