/*
 * Checks the routines that create, fill, measure and convert bitmaps. That covers default and
 * remembered fill colours, sizes taken from rectangles, the size limits, turning any picture into
 * a 32-bit bitmap, drawing icons on a keyed white ground, and scaled target rectangles. AllPixels
 * compares every pixel with one TColor and reports the first mismatch. SquareIcon is a minimal
 * picture of the Icon kind, so the icon paths can be checked against a known red square. The
 * helpers in RasterTestSupport.h build the source bitmaps.
 */
#include "RasterTestSupport.h"

#include "picture/model/Color.h"
#include "picture/model/Error.h"
#include "picture/raster/raster.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {
// Every pixel of the bitmap has this colour.
::testing::AssertionResult AllPixels(const TBitmap& bitmap, TColor color)
{
    // Pixels are read through QImage::pixel and converted with ColorFromRgb, so the check works
    // for any pixel format. A bitmap with no pixels passes, because neither loop runs.
    const QImage& image = bitmap.Image();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (ColorFromRgb(image.pixel(x, y)) != color)
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is " << std::hex << ColorFromRgb(image.pixel(x, y));
    return ::testing::AssertionSuccess();
}

// A picture kind that the raster routines treat as an icon: a red square in
// the middle, nothing drawn around it.
class SquareIcon : public TGraphic {
public:
    // The icon's own size is 32 × 16, yet the icon paths below give square bitmaps. This shows
    // they use their own size, not the picture's.
    int Width() const override { return 32; }
    int Height() const override { return 16; }
    // Fills the middle half of dest. For a 40 × 40 dest that is x and y 10 to 29; for 64 × 64 it
    // is 16 to 47.
    void Draw(QPainter& painter, const QRect& dest) const override
    {
        painter.fillRect(QRect(dest.x() + dest.width() / 4, dest.y() + dest.height() / 4, dest.width() / 2,
                               dest.height() / 2),
                         Qt::red);
    }
    // The icon has no state, so a fresh instance is a full copy.
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<SquareIcon>(); }
    void LoadFromStream(QIODevice&) override {}
    const char* ClassName() const override { return "TIcon"; }
    // This kind, not the class name, is what the raster routines are expected to test for.
    TGraphicKind Kind() const override { return TGraphicKind::Icon; }
};
} // namespace

TEST(NewBitmap, OfSizeWithoutColourIsWhite)
{
    const auto bitmap = NewBitmapOfSize(10, 10);
    EXPECT_EQ(bitmap->Width(), 10);
    EXPECT_EQ(bitmap->Height(), 10);
    EXPECT_EQ(bitmap->PixelFormat(), pf32bit);
    EXPECT_TRUE(AllPixels(*bitmap, clWhite));
}

TEST(NewBitmap, OfSizeWithColourIsFilled)
{
    EXPECT_TRUE(AllPixels(*NewBitmapOfSize(10, 10, clWhite), clWhite));
    EXPECT_TRUE(AllPixels(*NewBitmapOfSize(7, 3, RGBColor(10, 20, 30)), RGBColor(10, 20, 30)));
}

// The colour is remembered while the bitmap has no area and is used to fill it once SetSize gives
// it one.
TEST(NewBitmap, ColourGivenBeforeSizingFillsTheLaterArea)
{
    const auto bitmap = NewBitmap32(RGBColor(200, 0, 100));
    EXPECT_TRUE(bitmap->Empty());
    EXPECT_EQ(bitmap->PixelFormat(), pf32bit);
    bitmap->SetSize(10, 10);
    EXPECT_TRUE(AllPixels(*bitmap, RGBColor(200, 0, 100)));
}

TEST(NewBitmap, ForRectTakesTheRectSize)
{
    // The size is right minus left and bottom minus top: 25 − 5 = 20 and 10 − 7 = 3.
    const auto bitmap = NewBitmapForRect(Rect(5, 7, 25, 10), clBlack);
    EXPECT_EQ(bitmap->Width(), 20);
    EXPECT_EQ(bitmap->Height(), 3);
    EXPECT_TRUE(AllPixels(*bitmap, clBlack));
}

TEST(NewBitmap, ForEmptyOrInvertedRectIsEmpty)
{
    // A bitmap may keep one side while the other is 0; it then has no pixels.
    struct Case {
        TRect rect;
        int width, height;
    };
    // The inverted rectangle (10, 10, 0, 0) gives 0 × 0 rather than negative sides. (5, 5, 5, 9)
    // keeps its height of 4 with a width of 0, and is still Empty.
    for (const Case& c : {Case{Rect(0, 0, 0, 0), 0, 0}, Case{Rect(5, 5, 5, 9), 0, 4}, Case{Rect(10, 10, 0, 0), 0, 0}}) {
        const auto bitmap = NewBitmapForRect(c.rect);
        EXPECT_TRUE(bitmap->Empty());
        EXPECT_EQ(bitmap->Width(), c.width);
        EXPECT_EQ(bitmap->Height(), c.height);
    }
}

TEST(NewBitmap, OversizedRequestIsRefusedBeforeAllocating)
{
    // A 70000 side is over the one-side limit. 30000 × 30000 asks for 900 million pixels. Both
    // must throw EPictureError rather than reach the allocation.
    EXPECT_THROW((void)NewBitmapOfSize(70000, 10), EPictureError);
    EXPECT_THROW((void)NewBitmapOfSize(30000, 30000), EPictureError);
}

TEST(FillBitmap, FillsEvenAfterTheBrushWasCleared)
{
    const auto bitmap = NewBitmapOfSize(4, 4);
    // A clear brush would normally make a canvas fill draw nothing; FillBitmap must fill anyway.
    bitmap->Canvas().Brush.Style = bsClear;
    FillBitmap(bitmap.get(), clBlack);
    EXPECT_TRUE(AllPixels(*bitmap, clBlack));
    FillBitmap(nullptr, clBlack); // nothing to fill, no failure
}

TEST(BitmapBounds, GivesTheSizeAndLeavesTheRectForNothing)
{
    TRect r = Rect(1, 2, 3, 4);
    // With no bitmap, the rectangle is left exactly as it was, not zeroed.
    BitmapBounds(nullptr, r);
    EXPECT_EQ(r, Rect(1, 2, 3, 4));
    const auto bitmap = NewBitmapOfSize(6, 9);
    BitmapBounds(bitmap.get(), r);
    EXPECT_EQ(r, Rect(0, 0, 6, 9));
}

TEST(GraphicToBitmap, NothingGivesNothing)
{
    // The second argument is irrelevant when there is no picture.
    EXPECT_EQ(GraphicToBitmap(nullptr, true), nullptr);
}

TEST(GraphicToBitmap, DrawOffGivesWhiteOfThePictureSize)
{
    const auto source = Bitmap32(3, 2, {Grey(1), Grey(2), Grey(3), Grey(4), Grey(5), Grey(6)});
    // With drawing off, only the picture's size is taken; its greys must not appear.
    const auto bitmap = GraphicToBitmap(source.get(), false);
    EXPECT_EQ(bitmap->Width(), 3);
    EXPECT_EQ(bitmap->Height(), 2);
    EXPECT_TRUE(AllPixels(*bitmap, clWhite));
}

TEST(GraphicToBitmap, DrawOnCopiesThePixelsInto32Bits)
{
    QImage image = NumberedImage(5, 4, QImage::Format_BGR888);
    TBitmap source;
    source.SetImage(image);
    const auto bitmap = GraphicToBitmap(&source, true);
    EXPECT_EQ(bitmap->PixelFormat(), pf32bit);
    // The source is 24-bit and the result 32-bit, so both are converted to RGB32 before the pixels
    // are compared.
    EXPECT_EQ(bitmap->Image().convertToFormat(QImage::Format_RGB32), image.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(bitmap->TransparentMode(), tmAuto);
}

// The bitmap of an opaque 32-bit picture holds the picture's pixels; drawing
// on either afterwards must not show through on the other.
TEST(GraphicToBitmap, OpaquePictureAndItsBitmapStayApartWhenEitherChanges)
{
    TBitmap source;
    source.SetImage(NumberedImage(6, 5));
    // copy() makes a snapshot that does not share data with source, so later changes to source
    // cannot alter the expected image.
    const QImage original = source.Image().copy();
    const auto bitmap = GraphicToBitmap(&source, true);
    EXPECT_EQ(bitmap->Image(), original);
    EXPECT_EQ(bitmap->PixelFormat(), pf32bit);
    EXPECT_FALSE(bitmap->Transparent());
    EXPECT_EQ(bitmap->TransparentMode(), tmAuto);

    // The fill checks one direction, bitmap to source. The SetPixel on source then checks the
    // other direction.
    FillBitmap(bitmap.get(), RGBColor(255, 0, 0));
    EXPECT_EQ(source.Image(), original);
    source.Canvas().SetPixel(0, 0, RGBColor(0, 0, 255));
    EXPECT_TRUE(AllPixels(*bitmap, RGBColor(255, 0, 0)));
}

TEST(GraphicToBitmap, TransparentPictureShowsWhiteWhereItsKeyColourWas)
{
    const auto source = Bitmap32(2, 1, {qRgb(255, 0, 0), qRgb(0, 0, 255)});
    source->SetTransparentColor(RGBColor(255, 0, 0));
    source->SetTransparent(true);
    // The red key pixel becomes white in the result, the blue one stays, and the result stays
    // transparent.
    const auto bitmap = GraphicToBitmap(source.get(), true);
    EXPECT_TRUE(bitmap->Transparent());
    EXPECT_EQ(ColorFromRgb(bitmap->Image().pixel(0, 0)), clWhite);
    EXPECT_EQ(ColorFromRgb(bitmap->Image().pixel(1, 0)), RGBColor(0, 0, 255));
}

TEST(IconToBitmap, IconIsDrawnStretchedOnWhiteKeyedWhite)
{
    const SquareIcon icon;
    // Drawn into 40 × 40, the square covers 10 to 29. So (10, 10) is the first red pixel and (9,
    // 9) the last white one. The white ground doubles as the fixed transparent colour.
    const auto bitmap = IconToBitmap(icon, 40);
    EXPECT_EQ(bitmap->Width(), 40);
    EXPECT_EQ(bitmap->Height(), 40);
    EXPECT_EQ(bitmap->PixelFormat(), pf32bit);
    EXPECT_TRUE(bitmap->Transparent());
    EXPECT_EQ(bitmap->TransparentMode(), tmFixed);
    EXPECT_EQ(bitmap->TransparentColor(), clWhite);
    EXPECT_EQ(ColorFromRgb(bitmap->Image().pixel(0, 0)), clWhite);
    EXPECT_EQ(ColorFromRgb(bitmap->Image().pixel(20, 20)), RGBColor(255, 0, 0));
    EXPECT_EQ(ColorFromRgb(bitmap->Image().pixel(10, 10)), RGBColor(255, 0, 0)); // stretched to 40 x 40
    EXPECT_EQ(ColorFromRgb(bitmap->Image().pixel(9, 9)), clWhite);
}

TEST(GraphicToBitmap, IconGives64Square)
{
    const SquareIcon icon;
    // Even with drawing off, an icon is drawn into a 64 × 64 bitmap. Its middle half, 16 to 47,
    // contains (32, 32).
    for (bool draw : {true, false}) {
        const auto bitmap = GraphicToBitmap(&icon, draw);
        EXPECT_EQ(bitmap->Width(), 64);
        EXPECT_EQ(bitmap->Height(), 64);
        EXPECT_EQ(ColorFromRgb(bitmap->Image().pixel(32, 32)), RGBColor(255, 0, 0));
    }
}

// value is a pixel length for Height and Width, the target for the longer side in LongerSide, and
// a percentage in Percent.
struct ScaledRectCase {
    int width;
    int height;
    TScaleMode mode;
    int value;
    TRect expected;
};

class ScaledBitmapRectTest : public ::testing::TestWithParam<ScaledRectCase> {};

TEST_P(ScaledBitmapRectTest, GivesTheModesRectangle)
{
    const ScaledRectCase& c = GetParam();
    TBitmap bitmap;
    bitmap.SetSize(c.width, c.height);
    // The rectangle starts as (7, 7, 7, 7), so an unknown mode that leaves it untouched can be
    // told apart from one that writes (0, 0, 0, 0).
    TRect r = Rect(7, 7, 7, 7);
    ScaledBitmapRect(bitmap, c.mode, c.value, r);
    EXPECT_EQ(r, c.expected);
}

// Height 100 on 400 × 200 gives a width of 400 × 100 / 200 = 200. Percent 50 on 301 gives 150.5,
// rounded up to 151. Width 2 on 5 × 3 gives a height of 3 × 2 / 5 = 1.2, rounded down to 1. Modes
// 4 and 255 are outside the enumerators and must leave the rectangle alone.
INSTANTIATE_TEST_SUITE_P(
    Modes, ScaledBitmapRectTest,
    ::testing::Values(ScaledRectCase{400, 200, TScaleMode::Height, 100, Rect(0, 0, 200, 100)},
                      ScaledRectCase{400, 200, TScaleMode::Width, 100, Rect(0, 0, 100, 50)},
                      ScaledRectCase{400, 200, TScaleMode::LongerSide, 100, Rect(0, 0, 100, 50)},  // landscape: width set
                      ScaledRectCase{200, 400, TScaleMode::LongerSide, 100, Rect(0, 0, 50, 100)},  // portrait: height set
                      ScaledRectCase{300, 300, TScaleMode::LongerSide, 100, Rect(0, 0, 100, 100)}, // square
                      ScaledRectCase{301, 201, TScaleMode::Percent, 50, Rect(0, 0, 151, 101)},  // halves go up
                      ScaledRectCase{3, 1, TScaleMode::Height, 1, Rect(0, 0, 3, 1)},
                      ScaledRectCase{5, 3, TScaleMode::Width, 2, Rect(0, 0, 2, 1)}, // 1.2 rounds down
                      ScaledRectCase{0, 0, TScaleMode::Height, 50, Rect(0, 0, -1, 50)}, // no height: MulDiv gives -1
                      ScaledRectCase{400, 200, TScaleMode{4}, 100, Rect(7, 7, 7, 7)},
                      ScaledRectCase{400, 200, TScaleMode{255}, 100, Rect(7, 7, 7, 7)}));
