// The compositor: the mark resampled, keyed, blended and clipped onto a
// picture's pixels, the picture it was given left as it was.
#include "compose/Compositor.h"

#include <gtest/gtest.h>

namespace {
// The image is filled in RGB32 and then converted, so formats such as Indexed8 or RGB16 hold the
// same colour as closely as they can represent it.
[[nodiscard]] QImage Solid(int width, int height, QRgb colour, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image.convertToFormat(format);
}

// Each pixel a colour of its own: a shifted or mirrored mark shows.
[[nodiscard]] QImage Numbered(int width, int height)
{
    // Red steps by 9 and green by 13 per pixel, modulo 256, so neighbouring pixels differ; for
    // example (1,2) is (9,26,77).
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 9 % 256, y * 13 % 256, 77));
    return image;
}

// The expected blend of one channel at an opacity of 0 to 255, rounded to nearest by adding 127.
// For example, mark 200 over 20 at opacity 180 gives (36000+1500+127)/255 = 147.
[[nodiscard]] int Blend(int mark, int below, int opacity) { return (mark * opacity + below * (255 - opacity) + 127) / 255; }

// Alpha is ignored; the tolerance absorbs rounding differences between Blend and the compositor's
// own arithmetic.
[[nodiscard]] bool Near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Each channel has a distinct value, so a swap of red and blue, for example in BGR888, would show.
constexpr QRgb kBelow = qRgb(20, 40, 60);
} // namespace

class BlendsOnPictureLayout : public testing::TestWithParam<QImage::Format> {};

TEST_P(BlendsOnPictureLayout, WithTheOpacityInsideTheTargetAndNowhereElse)
{
    const QImage picture = Solid(30, 20, kBelow, GetParam());
    const TMarkSettings mark{Solid(10, 8, qRgb(200, 100, 50)), {}, 180};
    // The 10x8 mark fills the 10x8 target at (5,4) exactly, so the test checks only blending and
    // placement, not resampling.
    const QImage result = ComposedPicture(picture, mark, {5, 4, 15, 12});
    ASSERT_EQ(result.size(), picture.size());
    EXPECT_EQ(result.format(), picture.format()) << "a 24- or 32-bit picture keeps its layout";
    const QRgb blended = qRgb(Blend(200, 20, 180), Blend(100, 40, 180), Blend(50, 60, 180));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) {
            const bool inside = x >= 5 && x < 15 && y >= 4 && y < 12;
            // Inside the target, a tolerance of 1 allows for rounding; outside it, the pixel must
            // match exactly, so nothing bleeds past the target.
            ASSERT_TRUE(Near(result.pixel(x, y), inside ? blended : kBelow, inside ? 1 : 0)) << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Layouts, BlendsOnPictureLayout,
                         testing::Values(QImage::Format_RGB32, QImage::Format_BGR888));

TEST(Compositor, LeavesKeyedPixelsOutAndWeighsOwnAlphaByTheOpacity)
{
    QImage keyedMark = Solid(4, 4, qRgb(0, 0, 0));
    keyedMark.setPixel(2, 2, qRgb(255, 255, 255));
    QImage picture = Solid(4, 4, kBelow);
    // With the key built from the mark, the black ground is left out and only the white pixel
    // blends at opacity 200.
    QImage result = ComposedPicture(picture, {keyedMark, KeyFor(keyedMark, true, false), 200}, {0, 0, 4, 4});
    EXPECT_EQ(result.pixel(0, 0), kBelow) << "a keyed pixel shows the picture";
    EXPECT_TRUE(Near(result.pixel(2, 2), qRgb(Blend(255, 20, 200), Blend(255, 40, 200), Blend(255, 60, 200)), 1));

    QImage alphaMark(4, 4, QImage::Format_ARGB32);
    alphaMark.fill(qRgba(255, 255, 255, 128));
    result = ComposedPicture(picture, {alphaMark, {}, 128}, {0, 0, 4, 4});
    // Weight 64, since 16384/255 = 64.25 truncated; the tolerance of 1 covers the compositor
    // rounding this product differently.
    const int weight = 128 * 128 / 255; // the mark's alpha times the opacity
    EXPECT_TRUE(Near(result.pixel(1, 1), qRgb(Blend(255, 20, weight), Blend(255, 40, weight), Blend(255, 60, weight)), 1));
}

// The target is in picture coordinates and may extend past the picture or lie wholly outside it.
struct ClipCase {
    const char* what;
    TRect target;
};

void PrintTo(const ClipCase& c, std::ostream* out) { *out << c.what; }

class ClipsTheMark : public testing::TestWithParam<ClipCase> {};

TEST_P(ClipsTheMark, AndPutsEachMarkPixelWhereTheTargetSays)
{
    const TRect t = GetParam().target;
    // The mark has the target's size, so each mark pixel maps one to one and only clipping is
    // tested.
    const QImage mark = Numbered(t.Width(), t.Height());
    const QImage picture = Solid(40, 30, kBelow);
    const QImage result = ComposedPicture(picture, {mark, {}, 255}, t);
    ASSERT_EQ(result.size(), QSize(40, 30)) << "the picture keeps its size";
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            // Right and Bottom are exclusive, so the target's width is Right minus Left.
            const bool inside = x >= t.Left && x < t.Right && y >= t.Top && y < t.Bottom;
            const QRgb expected = inside ? mark.pixel(x - t.Left, y - t.Top) : kBelow;
            ASSERT_EQ(result.pixel(x, y), expected) << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Targets, ClipsTheMark,
                         testing::Values(ClipCase{"inside", {10, 5, 22, 14}}, ClipCase{"over the left and top", {-6, -4, 8, 9}},
                                         ClipCase{"over the right and bottom", {33, 25, 47, 36}},
                                         ClipCase{"larger than the picture", {-3, -2, 45, 33}},
                                         ClipCase{"beside the picture", {40, 0, 52, 10}}));

TEST(Compositor, LeavesThePictureItWasGivenAsItWas)
{
    const QImage picture = Solid(64, 48, kBelow);
    // If the compositor wrote into these shared pixels, undoEntry would change too; comparing it
    // with a freshly made Solid shows that it did not.
    const QImage undoEntry = picture; // shares the pixels, as the undo store does
    const QImage result = ComposedPicture(picture, {Solid(10, 10, qRgb(255, 0, 0)), {}, 255}, {5, 5, 15, 15});
    EXPECT_EQ(result.pixel(6, 6), qRgb(255, 0, 0));
    EXPECT_EQ(undoEntry, Solid(64, 48, kBelow));
    EXPECT_EQ(picture.pixel(6, 6), kBelow);
}

TEST(Compositor, GivesAPaletteOrSixteenBitPictureBackIn32Bits)
{
    // Neither format is a 24- or 32-bit layout, so the result comes back as RGB32; pure red and
    // pure blue survive both formats exactly.
    for (const QImage::Format format : {QImage::Format_Indexed8, QImage::Format_RGB16}) {
        const QImage picture = Solid(20, 20, qRgb(0, 0, 255), format);
        const QImage result = ComposedPicture(picture, {Solid(4, 4, qRgb(255, 0, 0)), {}, 255}, {2, 2, 6, 6});
        EXPECT_EQ(result.format(), QImage::Format_RGB32);
        EXPECT_EQ(result.pixel(3, 3), qRgb(255, 0, 0));
        EXPECT_EQ(result.pixel(10, 10), qRgb(0, 0, 255));
    }
}

TEST(MarkLayerAtOtherSizes, KeepsAFlatMarkFlatToItsEdges)
{
    const QImage flat = Solid(15, 15, qRgb(200, 30, 90));
    // Larger sizes, a smaller one and another aspect ratio check that resampling keeps the colour
    // all the way to the edges, where a filter reaches past the mark's border.
    for (const QSize size : {QSize(37, 23), QSize(6, 9), QSize(15, 40)}) {
        const QImage layer = MarkLayer({flat, {}, 255}, size.width(), size.height());
        ASSERT_EQ(layer.size(), size);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                ASSERT_EQ(layer.pixel(x, y), qRgb(200, 30, 90)) << size.width() << "x" << size.height() << " at " << x << "," << y;
    }
}

TEST(MarkLayerAtOtherSizes, GrowsAKeyedDrawingWithoutADarkFringe)
{
    // A white square on a black, keyed ground, grown 3.5 times over a grey
    // picture: the square's edges fade into the picture and never darken it.
    QImage mark = Solid(20, 20, qRgb(0, 0, 0));
    for (int y = 7; y < 13; ++y)
        for (int x = 7; x < 13; ++x)
            mark.setPixel(x, y, qRgb(255, 255, 255));
    const QImage picture = Solid(70, 70, qRgb(100, 100, 100));
    // The 70x70 target grows the 20x20 mark 3.5 times, so the square's pixels 7 to 12 cover about
    // 24.5 to 45.5, and (35,35) lies well inside.
    const QImage result = ComposedPicture(picture, {mark, KeyFor(mark, true, false), 255}, {0, 0, 70, 70});
    EXPECT_EQ(result.pixel(35, 35), qRgb(255, 255, 255));
    EXPECT_EQ(result.pixel(5, 5), qRgb(100, 100, 100)) << "the ground stays keyed out";
    // Every red value must stay at or above the grey's 100; any fringe mixed from the keyed black
    // would fall below it.
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 70; ++x)
            ASSERT_GE(qRed(result.pixel(x, y)), 100) << x << "," << y;
}

TEST(MarkLayerAtItsOwnSize, IsTheKeyedMarkUnresampled)
{
    const QImage mark = Numbered(23, 17);
    // At the mark's own size, the layer must equal the keyed mark pixel for pixel, so resampling
    // changes nothing.
    EXPECT_EQ(MarkLayer({mark, {}, 255}, 23, 17), KeyedMark(mark, {}));
}
