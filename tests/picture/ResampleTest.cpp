/*
 * Checks the kernel resampler reached through StretchGraphic on small rows whose results are
 * worked out by hand. It also checks the pieces behind it: KernelValue against each kernel's
 * definition and the KernelTaps weight tables, whose weights must sum to 256 and stay inside the
 * source. PlainTwoPass rebuilds the expected bytes from those tables, with a horizontal pass,
 * rounding to bytes and a vertical pass, and wide images must match it byte for byte. The
 * remaining tests cover kept pixel formats, refused depths and filters, zero sizes, the halftone
 * path with its transparent key colour, and ResizeGraphicToRect.
 */
#include "RasterTestSupport.h"

#include "common/TestSupport.h"
#include "picture/model/Color.h"
#include "picture/model/Error.h"
#include "picture/raster/raster.h"
#include "picture/raster/ResampleKernels.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <tuple>
#include <vector>

namespace {
// One case resamples a single row of pixels to toWidth, keeping height 1, so only the horizontal
// weights shape the result; what names the case.
struct KernelRowCase {
    const char* what;
    TResampleFilter filter;
    std::vector<int> row;
    int toWidth;
    std::vector<int> expected;
};

// GoogleTest looks this overload up when it prints a parameter, so a failing case is shown by its
// description and not as raw struct bytes.
void PrintTo(const KernelRowCase& c, std::ostream* os) { *os << c.what; }

class KernelRow : public ::testing::TestWithParam<KernelRowCase> {};

// Results worked out by hand from the kernels, the scale rule
// (new - 1) / (old - 1), the widening when shrinking, and weights in 1/256.
TEST_P(KernelRow, GivesTheHandWorkedValues)
{
    const KernelRowCase& c = GetParam();
    const auto bitmap = GreyRow(c.row);
    // The width is asserted first because comparing rows of different lengths would only bury the
    // real failure.
    StretchGraphic(bitmap.get(), c.toWidth, 1, c.filter);
    ASSERT_EQ(bitmap->Width(), c.toWidth);
    EXPECT_EQ(BlueRow(bitmap->Image()), c.expected);
}

// The scale rule maps new pixel x to old position x * (old - 1) / (new - 1); for {0, 200} widened
// to 4 that is x / 3, so new pixel 1 sits at 1/3, nearer old pixel 0, and new pixel 2 sits at 2/3,
// nearer old pixel 1.
INSTANTIATE_TEST_SUITE_P(
    HandWorked, KernelRow,
    ::testing::Values(
        // Scale 2: the new pixels fall on and halfway between the old ones.
        KernelRowCase{"triangle enlarges linearly", TResampleFilter::Triangle, {0, 100, 200}, 5, {0, 50, 100, 150, 200}},
        // Scale 3: samples at 0, 1/3, 2/3, 1; the box takes the nearer pixel.
        KernelRowCase{"box enlarges to nearest", TResampleFilter::Box, {0, 200}, 4, {0, 0, 200, 200}},
        // Scale 1/2: the triangle reaches two pixels each way with weights
        // 1/4, 1/2, 1/4; at the edges the pixels beyond count for the edge one:
        // (3/4 * 0 + 1/4 * 40) = 10, (40 + 2 * 80 + 120) / 4 = 80,
        // (1/4 * 120 + 3/4 * 160) = 150.
        KernelRowCase{"triangle shrink widens the kernel", TResampleFilter::Triangle, {0, 40, 80, 120, 160}, 3, {10, 80, 150}},
        // Hermite at distance 1/2 is 1/2: halfway values like the triangle.
        KernelRowCase{"Hermite halfway", TResampleFilter::Hermite, {0, 100, 200}, 5, {0, 50, 100, 150, 200}},
        // One source pixel: every sample takes it.
        KernelRowCase{"single pixel spreads", TResampleFilter::Mitchell, {77}, 4, {77, 77, 77, 77}}));

// The weights 128, 157, -35 and 6 sum to 256, so they keep a flat colour flat even with the
// negative lobe; pixels 3 and 5 are left unchecked.
TEST(KernelResample, LanczosSamplesOnTheOldPixelsGiveThemBack)
{
    // Scale 2: every second new pixel lies on an old one, where Lanczos-3 is
    // 1 at distance 0 and 0 at every other whole distance. Halfway between
    // the first two, the weights over pixels 0..3 are (after the edge pixel
    // takes the taps beyond it) 128, 157, -35, 6 in 1/256:
    // (128 + 10 * 128 + 200 * 157 - 30 * 35 + 90 * 6) / 256 = 126.
    const auto bitmap = GreyRow({10, 200, 30, 90});
    // Widening 4 to 7 gives the scale (7 - 1) / (4 - 1) = 2, so new pixels 0, 2, 4 and 6 fall
    // exactly on old pixels 0 to 3.
    StretchGraphic(bitmap.get(), 7, 1, TResampleFilter::Lanczos3);
    const std::vector<int> row = BlueRow(bitmap->Image());
    EXPECT_EQ(row[0], 10);
    EXPECT_EQ(row[1], 126);
    EXPECT_EQ(row[2], 200);
    EXPECT_EQ(row[4], 30);
    EXPECT_EQ(row[6], 90);
}

// Widening 6 to 16 gives the scale 15 / 5 = 3. New pixels 0 to 5 map to old positions 0 to 5/3,
// before the step between old pixels 2 and 3, and new pixels from 10 on map to 10/3 and beyond.
// The overshoot must be clamped to 0 or 255: a wrapped negative would come out near 255 and fail
// the first loop.
TEST(KernelResample, RingingIsClampedNotWrapped)
{
    // A hard step enlarged by Lanczos-3 overshoots on both sides.
    const auto bitmap = GreyRow({0, 0, 0, 255, 255, 255});
    StretchGraphic(bitmap.get(), 16, 1, TResampleFilter::Lanczos3);
    const std::vector<int> row = BlueRow(bitmap->Image());
    for (size_t x = 0; x < 6; ++x)
        EXPECT_LT(row[x], 60) << "at " << x;
    for (size_t x = 10; x < row.size(); ++x)
        EXPECT_GT(row[x], 200) << "at " << x;
}

// Source and target sizes for one flat-colour case; they cover enlarging, shrinking, mixed
// directions and a one-pixel-wide source.
struct FlatCase {
    int fromWidth;
    int fromHeight;
    int toWidth;
    int toHeight;
};

class FlatColour : public ::testing::TestWithParam<std::tuple<int, FlatCase>> {};

// Every kernel's weights sum to one, so a flat colour stays exactly flat when
// enlarging, shrinking, and at the edges.
TEST_P(FlatColour, StaysFlat)
{
    // The filter arrives as a plain int from the parameter range and is cast to TResampleFilter
    // below.
    const auto [filter, c] = GetParam();
    QImage image(c.fromWidth, c.fromHeight, QImage::Format_RGB32);
    // The three channels differ, so a swapped or mixed channel would also break equality.
    image.fill(qRgb(37, 201, 99));
    TBitmap bitmap;
    bitmap.SetImage(image);
    StretchGraphic(&bitmap, c.toWidth, c.toHeight, static_cast<TResampleFilter>(filter));
    QImage expected(c.toWidth, c.toHeight, QImage::Format_RGB32);
    expected.fill(qRgb(37, 201, 99));
    EXPECT_EQ(bitmap.Image(), expected);
}

// Seven filter values (0 to 6) are combined with four size cases, giving 28 tests.
INSTANTIATE_TEST_SUITE_P(AllKernels, FlatColour,
                         ::testing::Combine(::testing::Range(0, 7),
                                            ::testing::Values(FlatCase{10, 7, 23, 3}, FlatCase{40, 30, 7, 11},
                                                              FlatCase{1, 5, 6, 1}, FlatCase{300, 200, 61, 47})));

// For every kernel and size pair, each target's taps must sum to 256 (1.0 in 1/256 units) and read
// only source indices 0 to from - 1.
TEST(KernelTaps, EveryTargetsWeightsSumTo256)
{
    for (int f = 0; f < kKernelFilterCount; ++f)
        for (const auto& [from, to] : std::vector<std::pair<int, int>>{{7, 3}, {3, 7}, {100, 33}, {1, 9}, {9, 1}}) {
            const AxisTaps<std::int32_t> taps = KernelTaps(from, to, static_cast<TResampleFilter>(f));
            ASSERT_EQ(taps.Size(), to);
            for (int i = 0; i < to; ++i) {
                int sum = 0;
                for (int k = 0; k < taps.Count(i); ++k)
                    sum += taps.Weights(i)[k];
                EXPECT_EQ(sum, 256) << "filter " << f << " " << from << "->" << to << " at " << i;
                EXPECT_GE(taps.first[static_cast<size_t>(i)], 0);
                // Keeping first + count within from is what lets the resampler index the row
                // without bounds checks; edge taps are folded into the edge pixel instead of
                // reaching past it.
                EXPECT_LE(taps.first[static_cast<size_t>(i)] + taps.Count(i), from);
            }
        }
}

// The box is 1 at +0.5 and 0 at -0.5, so a sample exactly between two pixels takes only one of
// them.
TEST(KernelValues, MatchTheirDefinitions)
{
    EXPECT_DOUBLE_EQ(KernelValue(TResampleFilter::Box, 0.5), 1.0);
    EXPECT_DOUBLE_EQ(KernelValue(TResampleFilter::Box, -0.5), 0.0);
    EXPECT_DOUBLE_EQ(KernelValue(TResampleFilter::Triangle, 0.25), 0.75);
    EXPECT_DOUBLE_EQ(KernelValue(TResampleFilter::Hermite, 0.5), 0.5);
    EXPECT_DOUBLE_EQ(KernelValue(TResampleFilter::Bell, 0.0), 0.75);
    EXPECT_DOUBLE_EQ(KernelValue(TResampleFilter::Bell, 1.0), 0.125);
    EXPECT_DOUBLE_EQ(KernelValue(TResampleFilter::Spline, 0.0), 2.0 / 3.0);
    EXPECT_DOUBLE_EQ(KernelValue(TResampleFilter::Spline, 1.0), 1.0 / 6.0);
    EXPECT_NEAR(KernelValue(TResampleFilter::Lanczos3, 0.5), 0.607927, 1e-6);
    EXPECT_NEAR(KernelValue(TResampleFilter::Lanczos3, -1.5), -0.135095, 1e-6);
    EXPECT_NEAR(KernelValue(TResampleFilter::Lanczos3, 1.0), 0.0, 1e-15);
    EXPECT_NEAR(KernelValue(TResampleFilter::Mitchell, 0.0), 8.0 / 9.0, 1e-12);
    EXPECT_NEAR(KernelValue(TResampleFilter::Mitchell, 1.0), 1.0 / 18.0, 1e-12);
    for (int f = 0; f < kKernelFilterCount; ++f) {
        const auto filter = static_cast<TResampleFilter>(f);
        // Just past each kernel's radius its value must be exactly zero, so taps beyond the radius
        // add nothing.
        EXPECT_EQ(KernelValue(filter, KernelRadius(filter) + 0.01), 0.0);
    }
}

// The 9 x 6 source becomes 4 x 11, so one call shrinks the width and enlarges the height.
TEST(KernelResample, KeepsThePixelFormat)
{
    for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_BGR888}) {
        TBitmap bitmap;
        bitmap.SetImage(NumberedImage(9, 6, format));
        const TPixelFormat before = bitmap.PixelFormat();
        StretchGraphic(&bitmap, 4, 11, TResampleFilter::Mitchell);
        EXPECT_EQ(bitmap.PixelFormat(), before);
        EXPECT_EQ(bitmap.Image().format(), format);
        EXPECT_EQ(bitmap.Width(), 4);
        EXPECT_EQ(bitmap.Height(), 11);
    }
}

// The 24-bit and 32-bit paths must give the same colours; the packed result is converted back to
// RGB32 so that whole images can be compared.
TEST(KernelResample, BothFormatsGiveTheSameColours)
{
    const QImage image = PhotoLikeImage(31, 17);
    TBitmap deep;
    deep.SetImage(image);
    TBitmap packed;
    packed.SetImage(image.convertToFormat(QImage::Format_BGR888));
    StretchGraphic(&deep, 13, 40, TResampleFilter::Lanczos3);
    StretchGraphic(&packed, 13, 40, TResampleFilter::Lanczos3);
    EXPECT_EQ(packed.Image().convertToFormat(QImage::Format_RGB32), deep.Image());
}

// Both passes worked plainly from the weight tables, byte by byte: the
// resampler, however it groups its sums, must give exactly these bytes.
QImage PlainTwoPass(const QImage& source, int width, int height, TResampleFilter filter)
{
    const AxisTaps<std::int32_t> tx = KernelTaps(source.width(), width, filter);
    const AxisTaps<std::int32_t> ty = KernelTaps(source.height(), height, filter);
    // A sum is in 1/256 units, so shifting right by 8 divides by 256, and the clamp keeps
    // negative-lobe undershoot and overshoot within 0 to 255. With weights summing to 256 on the
    // value 200, the sum is 128 + 51200 = 51328, and 51328 >> 8 = 200.
    const auto toByte = [](int sum) { return static_cast<uchar>(std::clamp(sum >> 8, 0, 255)); };
    const int rowBytes = width * 4;
    // The horizontal result is rounded to bytes before the vertical pass, with width * 4 bytes per
    // row for each source row; the resampler must round at the same point to give the same bytes.
    std::vector<uchar> middle(static_cast<size_t>(rowBytes) * static_cast<size_t>(source.height()));
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c) {
                // Starting at 128, half of 256, makes the shift round to nearest instead of down.
                int sum = 128;
                for (int k = 0; k < tx.Count(x); ++k)
                    sum += tx.Weights(x)[k] * source.constScanLine(y)[(tx.first[static_cast<size_t>(x)] + k) * 4 + c];
                middle[static_cast<size_t>(y * rowBytes + x * 4 + c)] = toByte(sum);
            }
    // The target keeps the source format, and the vertical pass fills its rowBytes bytes per row
    // directly.
    QImage target(width, height, source.format());
    for (int y = 0; y < height; ++y)
        for (int i = 0; i < rowBytes; ++i) {
            int sum = 128;
            for (int k = 0; k < ty.Count(y); ++k)
                sum += ty.Weights(y)[k] * middle[static_cast<size_t>((ty.first[static_cast<size_t>(y)] + k) * rowBytes + i)];
            target.scanLine(y)[i] = toByte(sum);
        }
    return target;
}

struct WideCase {
    int width;
    int height;
};

class KernelSumsOfWideRows : public ::testing::TestWithParam<std::tuple<int, WideCase>> {};

// Rows wide enough for the vector paths, with hard edges in every byte (the
// fourth too) so that rounding, negative lobes and clamping all show.
TEST_P(KernelSumsOfWideRows, MatchThePlainTwoPassSums)
{
    const auto [filter, size] = GetParam();
    // The source is always 53 x 29, so the target sizes below widen, narrow or shorten it.
    QImage image(53, 29, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width() * 4; ++x)
            image.scanLine(y)[x] = static_cast<uchar>(((x * 37 + y * 91) ^ (x * y)) % 7 < 3 ? 255 : (x * 13 + y) % 40);
    TBitmap bitmap;
    bitmap.SetImage(image);
    StretchGraphic(&bitmap, size.width, size.height, static_cast<TResampleFilter>(filter));
    const QImage expected = PlainTwoPass(image, size.width, size.height, static_cast<TResampleFilter>(filter));
    ASSERT_EQ(bitmap.Image().size(), expected.size());
    for (int y = 0; y < expected.height(); ++y) // every byte, the fourth included
        for (int i = 0; i < expected.width() * 4; ++i)
            ASSERT_EQ(bitmap.Image().constScanLine(y)[i], expected.constScanLine(y)[i]) << "row " << y << " byte " << i;
}

// Every kernel is run against each of the three target sizes.
INSTANTIATE_TEST_SUITE_P(AllKernels, KernelSumsOfWideRows,
                         ::testing::Combine(::testing::Range(0, kKernelFilterCount),
                                            ::testing::Values(WideCase{20, 11}, WideCase{97, 40}, WideCase{53, 7})));

TEST(KernelResample, OtherDepthsAreRefusedAndKept)
{
    QImage image(4, 4, QImage::Format_Indexed8);
    image.setColorTable(QList<QRgb>(256, qRgb(1, 2, 3)));
    image.fill(0);
    TBitmap bitmap;
    bitmap.SetImage(image);
    // The 8-bit bitmap must throw; reaching FAIL means it was resampled.
    try {
        StretchGraphic(&bitmap, 2, 2, TResampleFilter::Triangle);
        FAIL() << "an 8-bit bitmap was resampled";
    } catch (const EPictureError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Bitmap must have 24 or 32 bpp!"));
    }
    // A refused bitmap keeps its size and its 8-bit format.
    EXPECT_EQ(bitmap.Width(), 4);
    EXPECT_EQ(bitmap.PixelFormat(), pf8bit);
    // The halftone path takes any depth.
    StretchGraphic(&bitmap, 2, 2, TResampleFilter::Halftone);
    // The halftone result is 24-bit, and since every table entry is (1, 2, 3), every pixel must
    // read that colour.
    EXPECT_EQ(bitmap.PixelFormat(), pf24bit);
    EXPECT_EQ(bitmap.Image().pixel(1, 1), qRgb(1, 2, 3));
}

// A zero width leaves the bitmap empty instead of throwing.
TEST(KernelResample, ZeroSizeResamplesNothing)
{
    const auto bitmap = GreyRow({1, 2, 3});
    StretchGraphic(bitmap.get(), 0, 4, TResampleFilter::Triangle);
    EXPECT_TRUE(bitmap->Empty());
}

TEST(StretchGraphic, NothingIsANoOpAndUnknownFiltersAreRefused)
{
    // A null bitmap returns without throwing. TResampleFilter{8} lies outside the known filters,
    // so it throws and leaves the width at 3.
    StretchGraphic(nullptr, 5, 5, TResampleFilter::Triangle);
    const auto bitmap = GreyRow({1, 2, 3});
    EXPECT_THROW(StretchGraphic(bitmap.get(), 5, 5, TResampleFilter{8}), EPictureError);
    EXPECT_EQ(bitmap->Width(), 3);
}

// Black is the key colour, so the two 0 pixels count as white: the pairs (255, 255) and (100, 100)
// average to 255 and 100, and the result is no longer transparent.
TEST(StretchGraphic, HalftoneOfTransparentBitmapShowsWhiteForTheKeyColour)
{
    const auto bitmap = GreyRow({0, 0, 100, 100});
    bitmap->SetTransparentColor(RGBColor(0, 0, 0));
    bitmap->SetTransparent(true);
    StretchGraphic(bitmap.get(), 2, 1, TResampleFilter::Halftone);
    EXPECT_EQ(BlueRow(bitmap->Image()), (std::vector<int>{255, 100}));
    EXPECT_FALSE(bitmap->Transparent());
}

TEST(ResizeGraphicToRect, EmptyPictureIsLeftAlone)
{
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf32bit);
    ResizeGraphicToRect(bitmap, Rect(0, 0, 10, 10), TResampleFilter::Halftone);
    EXPECT_TRUE(bitmap.Empty());
    EXPECT_EQ(bitmap.PixelFormat(), pf32bit);
}

// Rect(5, 5, 25, 20) gives 25 - 5 = 20 by 20 - 5 = 15, and the halftone path turns the 32-bit
// source into 24-bit.
TEST(ResizeGraphicToRect, HalftoneGives24BitOfTheRectSize)
{
    TBitmap bitmap;
    bitmap.SetImage(PhotoLikeImage(40, 30));
    ASSERT_EQ(bitmap.PixelFormat(), pf32bit);
    ResizeGraphicToRect(bitmap, Rect(5, 5, 25, 20), TResampleFilter::Halftone);
    EXPECT_EQ(bitmap.Width(), 20);
    EXPECT_EQ(bitmap.Height(), 15);
    EXPECT_EQ(bitmap.PixelFormat(), pf24bit);
}
} // namespace
