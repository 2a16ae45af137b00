/*
 * Checks the quarter turns RotateBitmapLeft and RotateBitmapRight against Expected, which builds
 * each turn pixel by pixel from its definition. Apply picks the turn, and the size cases include
 * single rows and columns, squares, odd sizes and one large image. Further tests check that turns
 * undo each other, that 8-bit input comes out 32-bit, that the transparent colour is fixed before
 * the turn, that an empty bitmap stays empty, and that a change is signalled.
 */
#include "RasterTestSupport.h"

#include "picture/model/Color.h"
#include "picture/raster/raster.h"

#include <gtest/gtest.h>

namespace {
enum class Turn { Left, Right };

// The turn computed pixel by pixel from its definition.
QImage Expected(const QImage& source, Turn turn)
{
    // The source is converted to RGB32 first, so 8-bit sources are compared in the 32-bit format
    // the turns produce.
    const QImage s = source.convertToFormat(QImage::Format_RGB32);
    // A quarter turn swaps the sides: the result is source height wide and source width high.
    QImage t(s.height(), s.width(), QImage::Format_RGB32);
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) {
            // A left turn sends (x, y) to (y, w - 1 - x); in a 5 x 3 source, (0, 0) lands at (0,
            // 4), the bottom-left of the 3 x 5 result. A right turn sends (x, y) to (h - 1 - y,
            // x), so (0, 0) lands at (2, 0).
            if (turn == Turn::Left)
                t.setPixel(y, s.width() - 1 - x, s.pixel(x, y));
            else
                t.setPixel(s.height() - 1 - y, x, s.pixel(x, y));
        }
    return t;
}

void Apply(TBitmap& bitmap, Turn turn)
{
    if (turn == Turn::Left)
        RotateBitmapLeft(bitmap);
    else
        RotateBitmapRight(bitmap);
}

struct TurnCase {
    int width;
    int height;
    Turn turn;
};

class QuarterTurn : public ::testing::TestWithParam<TurnCase> {};

// Sizes that are not multiples of the block and tile sizes, single rows and
// columns, and one large enough to be shared between threads.
TEST_P(QuarterTurn, EveryPixelLandsWhereTheTurnSends)
{
    const TurnCase& c = GetParam();
    const QImage image = NumberedImage(c.width, c.height);
    TBitmap bitmap;
    bitmap.SetImage(image);
    Apply(bitmap, c.turn);
    EXPECT_EQ(bitmap.Width(), c.height);
    EXPECT_EQ(bitmap.Height(), c.width);
    EXPECT_EQ(bitmap.PixelFormat(), pf32bit);
    EXPECT_EQ(bitmap.Image(), Expected(image, c.turn));
}

// Each size is tried with both turns, except 1 x 1, where both give the same image.
INSTANTIATE_TEST_SUITE_P(Sizes, QuarterTurn,
                         ::testing::Values(TurnCase{1, 1, Turn::Left}, TurnCase{1, 7, Turn::Left},
                                           TurnCase{1, 7, Turn::Right}, TurnCase{9, 1, Turn::Left},
                                           TurnCase{9, 1, Turn::Right}, TurnCase{4, 4, Turn::Left},
                                           TurnCase{4, 4, Turn::Right}, TurnCase{5, 3, Turn::Left},
                                           TurnCase{5, 3, Turn::Right}, TurnCase{8, 8, Turn::Left},
                                           TurnCase{8, 8, Turn::Right}, TurnCase{17, 9, Turn::Left},
                                           TurnCase{17, 9, Turn::Right}, TurnCase{67, 130, Turn::Left},
                                           TurnCase{67, 130, Turn::Right}, TurnCase{1031, 517, Turn::Left},
                                           TurnCase{1031, 517, Turn::Right}));

// A left turn sends (0, y) to (y, 0), so the column read from top to bottom becomes the row read
// from left to right.
TEST(QuarterTurn, SingleColumnBecomesSingleRowReadTopToBottom)
{
    const auto bitmap = Bitmap32(1, 4, {Grey(10), Grey(20), Grey(30), Grey(40)});
    RotateBitmapLeft(*bitmap);
    ASSERT_EQ(bitmap->Width(), 4);
    ASSERT_EQ(bitmap->Height(), 1);
    EXPECT_EQ(BlueRow(bitmap->Image()), (std::vector<int>{10, 20, 30, 40}));
}

// A right turn undoes a left one, and the transparent flag set before the turns ends up off.
TEST(QuarterTurn, LeftThenRightGivesThePixelsBackWithTransparentOff)
{
    const QImage image = NumberedImage(13, 6);
    TBitmap bitmap;
    bitmap.SetImage(image);
    bitmap.SetTransparent(true);
    RotateBitmapLeft(bitmap);
    RotateBitmapRight(bitmap);
    EXPECT_EQ(bitmap.Image(), image);
    EXPECT_FALSE(bitmap.Transparent());
}

// Four left turns make a full circle, so the image must match exactly.
TEST(QuarterTurn, FourLeftTurnsGiveThePixelsBack)
{
    const QImage image = NumberedImage(11, 5);
    TBitmap bitmap;
    bitmap.SetImage(image);
    for (int i = 0; i < 4; ++i)
        RotateBitmapLeft(bitmap);
    EXPECT_EQ(bitmap.Image(), image);
}

// Index 2 sits only at (0, 0) and index 1 fills the rest, so the green pixel's landing place shows
// that the right turn was applied.
TEST(QuarterTurn, EightBitBitmapBecomes32Bit)
{
    QImage image(3, 2, QImage::Format_Indexed8);
    QList<QRgb> table(256, qRgb(0, 0, 0));
    table[1] = qRgb(255, 0, 0);
    table[2] = qRgb(0, 255, 0);
    image.setColorTable(table);
    image.fill(1);
    image.setPixel(0, 0, 2);
    TBitmap bitmap;
    bitmap.SetImage(image);
    ASSERT_EQ(bitmap.PixelFormat(), pf8bit);
    RotateBitmapRight(bitmap);
    EXPECT_EQ(bitmap.PixelFormat(), pf32bit);
    EXPECT_EQ(bitmap.Image().format(), QImage::Format_RGB32);
    EXPECT_EQ(bitmap.Image(), Expected(image, Turn::Right));
}

// Without fixing, the left turn would put the old top-left Grey(1) in the new bottom-left corner.
TEST(QuarterTurn, TransparentColourIsFixedToTheOneBeforeTheTurn)
{
    // Automatic mode: the bottom-left pixel's colour, which the turn moves away.
    const auto bitmap = Bitmap32(2, 2, {Grey(1), Grey(2), qRgb(9, 8, 7), Grey(4)});
    ASSERT_EQ(bitmap->TransparentMode(), tmAuto);
    RotateBitmapLeft(*bitmap);
    EXPECT_EQ(bitmap->TransparentMode(), tmFixed);
    EXPECT_EQ(bitmap->TransparentColor(), RGBColor(9, 8, 7));

    // A colour that is already fixed passes through a turn unchanged.
    const auto fixed = Bitmap32(2, 1, {Grey(1), Grey(2)});
    fixed->SetTransparentColor(RGBColor(1, 2, 3));
    RotateBitmapRight(*fixed);
    EXPECT_EQ(fixed->TransparentColor(), RGBColor(1, 2, 3));
}

TEST(QuarterTurn, EmptyBitmapStaysEmpty)
{
    TBitmap bitmap;
    RotateBitmapLeft(bitmap);
    EXPECT_TRUE(bitmap.Empty());
    EXPECT_EQ(bitmap.PixelFormat(), pf32bit);
}

// The turn may signal more than once; only at least one notification is required.
TEST(QuarterTurn, NotifiesItsChange)
{
    const auto bitmap = Bitmap32(2, 1, {Grey(1), Grey(2)});
    int changes = 0;
    bitmap->OnChange = [&] { ++changes; };
    RotateBitmapRight(*bitmap);
    EXPECT_GE(changes, 1);
}
} // namespace
