// Playing enhanced metafiles and Windows metafiles built here record by
// record: the pixels each kind of record draws, the picture's size, damaged
// files refused, and cut or altered copies read or refused without harm.

#include "MetafileBuilders.h"
#include "ReaderRobustness.h"
#include "common/ExpectRefused.h"
#include "common/TestSupport.h"
#include "picture/formats/Metafile.h"
#include "picture/io/loading.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QPainter>
#include <bit>
#include <gtest/gtest.h>

namespace {
// Opaque ARGB values, as pixel() returns them from a Format_RGB32 image, so probes compare whole
// words.
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kGreen = 0xFF00FF00;
constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kBlack = 0xFF000000;
// COLORREF values: red in the low byte.
constexpr std::int32_t kRefRed = 0x0000FF;
constexpr std::int32_t kRefGreen = 0x00FF00;
constexpr std::int32_t kRefBlue = 0xFF0000;
// Stock objects are named by an index with the top bit set rather than by a slot filled by a
// create record: the null pen draws no outline, the black brush fills black.
constexpr std::int32_t kNullPen = static_cast<std::int32_t>(0x80000008u);
constexpr std::int32_t kBlackBrush = static_cast<std::int32_t>(0x80000004u);

// Reads through a QBuffer on a copy because the buffer needs a non-const array; a refused file
// throws out of LoadFromStream and no object is returned.
std::unique_ptr<TMetafile> Load(const QByteArray& data)
{
    QByteArray copy = data;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    auto metafile = std::make_unique<TMetafile>();
    metafile->LoadFromStream(buffer);
    return metafile;
}

// The picture drawn at its own size over white.
QImage Render(const TMetafile& metafile)
{
    // The destination is the image's own rectangle, so a 40 x 30 metafile lands one logical pixel
    // per pixel.
    QImage image(metafile.Width(), metafile.Height(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    metafile.Draw(painter, image.rect());
    return image;
}

// A WMF brush record of a solid colour.
WmfRecordRow WmfBrush(std::int32_t colorRef)
{
    // Function 0x02FC with style 0, the colour split into low and high words, and hatch 0.
    return {0x02FC, {0, static_cast<std::int16_t>(colorRef & 0xFFFF), static_cast<std::int16_t>(colorRef >> 16), 0}, {}};
}

// Loads and plays into a fixed size, whatever size the data claims.
void LoadAndPlay(const QByteArray& data)
{
    const auto metafile = Load(data);
    // A fixed 64 x 64 target keeps a damaged size from setting how large the drawing surface is.
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    metafile->Draw(painter, image.rect());
}
const ReadFunction kLoadAndPlay = LoadAndPlay;

// Packs a point as two 16-bit halves, x low: Points16(39, 10) is 0x000A0027.
std::int32_t Points16(int x, int y) { return static_cast<std::int32_t>((x & 0xFFFF) | (y << 16)); }
// The float's bit pattern, for fields such as transform entries that hold floats.
std::int32_t FloatBits(float f) { return std::bit_cast<std::int32_t>(f); }

// A 2 x 2 DIB: red, green on top; blue, black below.
TestDib Quadrants(bool topDown = false) { return MakeDib32(2, 2, {kRed, kGreen, kBlue, kBlack}, topDown); }

// Record 39 makes a solid brush in a slot, record 37 selects a slot or a stock object, record 43
// fills and outlines a rectangle.
EmfRecordRow Brush(int slot, std::int32_t colorRef) { return {39, {slot, 0, colorRef, 0}, {}}; }
EmfRecordRow Select(std::int32_t slot) { return {37, {slot}, {}}; }
EmfRecordRow Rect(int l, int t, int r, int b) { return {43, {l, t, r, b}, {}}; }

// A one-to-one copy of a 2 x 2 DIB at (x, y): 23 fields with an identity transform fill 100 bytes
// after type and size, so the DIB header sits at offset 100 and the rows follow it.
EmfRecordRow BitBltRecord(int x, int y, const TestDib& dib)
{
    const auto infoSize = static_cast<std::int32_t>(dib.info.size());
    const std::int32_t one = FloatBits(1.0f);
    return {76,
            {x, y, x + 1, y + 1, x, y, 2, 2, 0x00CC0020, 0, 0, one, 0, 0, one, 0, 0, 0, 0, 100, infoSize,
             100 + infoSize, static_cast<std::int32_t>(dib.bits.size())},
            dib.info + dib.bits};
}

struct Probe {
    int x, y;
    QRgb color;
};

// One drawing check: build makes the file, and each probe names a pixel of the 40 x 30 rendering
// and the colour it must have.
struct DrawCase {
    const char* name;
    QByteArray (*build)();
    std::vector<Probe> probes;
};

void PrintTo(const DrawCase& c, std::ostream* os) { *os << c.name; }

// Every case draws on a 40 x 30 picture.
const DrawCase kDrawCases[] = {
    {"EmfRectangleWithSelectedBrushAndNullPen",
     [] { return BuildEmf(40, 30, {Brush(1, kRefRed), Select(1), Select(kNullPen), Rect(5, 5, 20, 15)}); },
     {{10, 10, kRed}, {25, 10, kWhite}, {2, 2, kWhite}, {10, 18, kWhite}}},
    {"EmfEllipse",
     [] { return BuildEmf(40, 30, {Brush(1, kRefGreen), Select(1), {42, {0, 0, 40, 30}, {}}}); },
     {{20, 15, kGreen}, {1, 1, kWhite}, {38, 28, kWhite}}},
    {"EmfPolygon16",
     [] {
         // A triangle on the top-left, top-right and bottom-left corners; (36, 26) lies outside,
         // beyond the long edge, which at x = 36 is near y = 2.
         return BuildEmf(40, 30, {Brush(1, kRefBlue), Select(1), Select(kNullPen),
                                  {86, {0, 0, 39, 29, 3, Points16(0, 0), Points16(39, 0), Points16(0, 29)}, {}}});
     },
     {{3, 3, kBlue}, {36, 26, kWhite}}},
    {"EmfPolyline32",
     [] {
         // Record 38 makes a solid blue pen 3 pixels wide in slot 1; the polyline runs along y =
         // 10 and then down x = 39, with a probe on each leg.
         return BuildEmf(40, 30, {{38, {1, 0, 3, 0, kRefBlue}, {}}, Select(1),
                                  {4, {0, 0, 39, 29, 3, 0, 10, 39, 10, 39, 29}, {}}});
     },
     {{20, 10, kBlue}, {39, 20, kBlue}, {20, 20, kWhite}}},
    {"EmfHorizontalPolyline16",
     [] {
         // Record 87 takes its two points as packed 16-bit pairs.
         return BuildEmf(40, 30, {{38, {1, 0, 3, 0, kRefBlue}, {}}, Select(1),
                                  {87, {0, 0, 39, 29, 2, Points16(0, 10), Points16(39, 10)}, {}}});
     },
     {{20, 10, kBlue}, {20, 20, kWhite}}},
    {"EmfPenLineFromMoveTo",
     [] { return BuildEmf(40, 30, {{38, {1, 0, 3, 0, kRefBlue}, {}}, Select(1), {27, {0, 10}, {}}, {54, {39, 10}, {}}}); },
     {{20, 10, kBlue}, {20, 20, kWhite}}},
    {"EmfStretchDiBitsBottomUpRowsLandTopFirst",
     [] { return BuildEmf(40, 30, {StretchDiBitsRecord(0, 0, 40, 30, Quadrants())}); },
     {{5, 5, kRed}, {35, 5, kGreen}, {5, 25, kBlue}, {35, 25, kBlack}}},
    {"EmfStretchDiBitsTopDownRows",
     [] { return BuildEmf(40, 30, {StretchDiBitsRecord(0, 0, 40, 30, Quadrants(true))}); },
     {{5, 5, kRed}, {35, 5, kGreen}, {5, 25, kBlue}, {35, 25, kBlack}}},
    {"EmfStretchDiBitsIntoPartOfThePicture",
     [] { return BuildEmf(40, 30, {StretchDiBitsRecord(20, 10, 10, 10, Quadrants())}); },
     {{22, 12, kRed}, {28, 12, kGreen}, {22, 18, kBlue}, {10, 5, kWhite}, {35, 25, kWhite}}},
    {"EmfBitBltCopiesOneToOne",
     [] { return BuildEmf(40, 30, {BitBltRecord(10, 10, Quadrants())}); },
     {{10, 10, kRed}, {11, 10, kGreen}, {10, 11, kBlue}, {11, 11, kBlack}, {12, 12, kWhite}}},
    {"EmfBitBltWithoutBitmapFillsWithTheBrush",
     [] {
         const std::int32_t one = FloatBits(1.0f);
         // Record 76 with the PATCOPY operation and every bitmap offset and size zero fills its 10
         // x 10 destination with the selected brush.
         return BuildEmf(40, 30, {Brush(1, kRefRed), Select(1),
                                  {76, {0, 0, 9, 9, 0, 0, 10, 10, 0x00F00021, 0, 0, one, 0, 0, one, 0, 0, 0, 0, 0, 0, 0, 0}, {}}});
     },
     {{5, 5, kRed}, {15, 15, kWhite}}},
    {"EmfSetDiBitsToDevice",
     [] {
         const TestDib dib = Quadrants();
         const auto infoSize = static_cast<std::int32_t>(dib.info.size());
         // Record 80 copies the DIB one to one at (30, 20): 17 fields put the DIB header at offset
         // 76, and the last field is the number of scan lines.
         return BuildEmf(40, 30, {{80, {30, 20, 31, 21, 30, 20, 0, 0, 2, 2, 76, infoSize, 76 + infoSize,
                                        static_cast<std::int32_t>(dib.bits.size()), 0, 0, 2},
                                   dib.info + dib.bits}});
     },
     {{30, 20, kRed}, {31, 20, kGreen}, {30, 21, kBlue}, {29, 20, kWhite}}},
    {"EmfWindowAndViewportMapLogicalUnits",
     [] {
         // Map mode 8 (anisotropic), window origin 100 and extent 200, viewport 40 x 30: logical
         // 100 to 200 becomes x 0 to 20 and y 0 to 15, which the probes check.
         return BuildEmf(40, 30, {{17, {8}, {}}, {10, {100, 100}, {}}, {9, {200, 200}, {}}, {12, {0, 0}, {}},
                                  {11, {40, 30}, {}}, Brush(1, kRefRed), Select(1), Select(kNullPen),
                                  Rect(100, 100, 200, 200)});
     },
     {{10, 7, kRed}, {30, 7, kWhite}, {10, 22, kWhite}}},
    {"EmfWorldTransformScales",
     [] {
         // Record 35 sets a world transform of scale 2, so the 10 x 10 rectangle covers 0 to 20
         // and (25, 15) stays white.
         return BuildEmf(40, 30, {{35, {FloatBits(2), 0, 0, FloatBits(2), 0, 0}, {}}, Brush(1, kRefRed), Select(1),
                                  Select(kNullPen), Rect(0, 0, 10, 10)});
     },
     {{15, 15, kRed}, {25, 15, kWhite}}},
    {"EmfBackgroundFarLargerThanThePictureStillFills",
     [] {
         // Coordinates of a hundred million still fill the whole picture.
         return BuildEmf(40, 30, {Brush(1, kRefRed), Select(1), Select(kNullPen),
                                  Rect(-100'000'000, -100'000'000, 100'000'000, 100'000'000)});
     },
     {{0, 0, kRed}, {39, 29, kRed}}},
    {"EmfShapesFarOutsideAreSkipped",
     [] {
         // An ellipse and a polyline with coordinates near two billion; the white probes show the
         // ellipse, which would cover the picture, draws nothing.
         return BuildEmf(40, 30, {Brush(1, kRefRed), Select(1), {42, {-2'000'000'000, -2'000'000'000, 2'000'000'000, 2'000'000'000}, {}},
                                  {4, {0, 0, 1, 1, 2, -2'000'000'000, 5, 2'000'000'000, 5}, {}}});
     },
     {{0, 0, kWhite}, {20, 15, kWhite}}},
    {"EmfMetricModeCountsUpFromTheViewportOrigin",
     [] {
         // 50 tenths of a millimetre are 18.9 pixels at 96 per inch; y grows upward.
         return BuildEmf(40, 30, {{17, {2}, {}}, {12, {0, 30}, {}}, Brush(1, kRefRed), Select(1), Select(kNullPen),
                                  Rect(0, 0, 50, 50)});
     },
     {{5, 25, kRed}, {5, 5, kWhite}, {25, 25, kWhite}}},
    {"EmfSourceAndKeepsOnlyWhatBothHave",
     [] {
         EmfRecordRow blt = StretchDiBitsRecord(0, 0, 40, 30, MakeDib32(2, 1, {kWhite, kGreen}));
         // Index 15 is the raster operation. ANDing red with white keeps red, and red with green
         // leaves black, as the right-hand probe expects.
         blt.fields[15] = 0x008800C6; // SRCAND
         return BuildEmf(40, 30, {Brush(1, kRefRed), Select(1), Select(kNullPen), Rect(0, 0, 40, 30), blt});
     },
     {{5, 15, kRed}, {35, 15, kBlack}}},
    {"EmfOpaqueTextBoxFillsWithTheBackground",
     [] {
         // Record 25 sets a green background; record 84 holds no characters, option 2 (opaque) and
         // a 20 x 15 rectangle, so only that rectangle is filled.
         return BuildEmf(40, 30, {{25, {kRefGreen}, {}}, {84, {0, 0, 19, 14, 1, 0, 0, 0, 0, 0, 76, 2, 0, 0, 20, 15, 0}, {}}});
     },
     {{10, 7, kGreen}, {30, 20, kWhite}}},
    {"EmfPathFilledWithTheBrush",
     [] {
         // Record 59 begins a path, 27 and 54 trace a triangle, 61 closes it, 60 ends the path and
         // 62 fills it with the red brush.
         return BuildEmf(40, 30, {Brush(1, kRefRed), Select(1), Select(kNullPen), {59, {}, {}}, {27, {0, 0}, {}},
                                  {54, {39, 0}, {}}, {54, {0, 29}, {}}, {61, {}, {}}, {60, {}, {}},
                                  {62, {0, 0, 39, 29}, {}}});
     },
     {{3, 3, kRed}, {36, 26, kWhite}}},
    {"EmfPathFiguresAreCollectedNotDrawn",
     [] {
         // A rectangle between begin and end path only adds to the path; with no fill or stroke
         // record nothing shows.
         return BuildEmf(40, 30, {Brush(1, kRefRed), Select(1), {59, {}, {}}, Rect(0, 0, 40, 30), {60, {}, {}}});
     },
     {{20, 15, kWhite}, {0, 0, kWhite}}},
    {"EmfPathStrokedWithThePen",
     [] {
         // The path is one line along y = 10, record 89 adding one packed point, and record 64
         // strokes it with the 3-pixel pen; (20, 5) stays white, so the red brush fills nothing.
         return BuildEmf(40, 30, {{38, {1, 0, 3, 0, kRefBlue}, {}}, Select(1), Brush(2, kRefRed), Select(2),
                                  {59, {}, {}}, {27, {0, 10}, {}}, {89, {0, 0, 1, 1, 1, Points16(39, 10)}, {}},
                                  {60, {}, {}}, {64, {0, 0, 39, 29}, {}}});
     },
     {{20, 10, kBlue}, {20, 20, kWhite}, {20, 5, kWhite}}},
    {"EmfIntersectClipRectKeepsDrawingInside",
     [] {
         // Record 30 intersects the clip with the top-left 20 x 15, so the full-picture rectangle
         // shows only there.
         return BuildEmf(40, 30, {{30, {0, 0, 20, 15}, {}}, Brush(1, kRefRed), Select(1), Select(kNullPen),
                                  Rect(0, 0, 40, 30)});
     },
     {{10, 7, kRed}, {30, 7, kWhite}, {10, 22, kWhite}}},
    {"EmfExcludeClipRectKeepsDrawingOutside",
     [] {
         // Record 29 takes that area out of the clip instead, leaving the other three quarters
         // red.
         return BuildEmf(40, 30, {{29, {0, 0, 20, 15}, {}}, Brush(1, kRefRed), Select(1), Select(kNullPen),
                                  Rect(0, 0, 40, 30)});
     },
     {{10, 7, kWhite}, {30, 7, kRed}, {10, 22, kRed}}},
    {"EmfRestoreDcRemovesALaterClip",
     [] {
         // Record 33 saves the state and record 34 with -1 restores the last save, dropping the 5
         // x 5 clip set between them.
         return BuildEmf(40, 30, {{33, {}, {}}, {30, {0, 0, 5, 5}, {}}, {34, {-1}, {}}, Brush(1, kRefRed), Select(1),
                                  Select(kNullPen), Rect(0, 0, 40, 30)});
     },
     {{2, 2, kRed}, {30, 20, kRed}}},
    {"EmfClipRegionThenNone",
     [] {
         // A region of one rectangle (the right half), a red fill; then no clip and a green top strip.
         return BuildEmf(40, 30, {{75, {48, 5, 32, 1, 1, 16, 20, 0, 40, 30, 20, 0, 40, 30}, {}}, Brush(1, kRefRed),
                                  Select(1), Select(kNullPen), Rect(0, 0, 40, 30), {75, {0, 5}, {}},
                                  Brush(2, kRefGreen), Select(2), Rect(0, 0, 40, 5)});
     },
     {{10, 15, kWhite}, {30, 15, kRed}, {10, 2, kGreen}}},
    {"WmfIntersectClipRect",
     [] {
         // WMF stores a rectangle's words as bottom, right, top, left. At 960 units per inch in a
         // 400 x 300 box the picture is 40 x 30, ten units to a pixel, so the clip of 200 by 150
         // units is the top-left 20 x 15. Pen style 5 draws no outline.
         return BuildWmf({{0x0416, {150, 200, 0, 0}, {}}, WmfBrush(kRefRed), {0x012D, {0}, {}},
                          {0x02FA, {5, 0, 0, 0, 0}, {}}, {0x012D, {1}, {}}, {0x041B, {300, 400, 0, 0}, {}}},
                         960, 0, 0, 400, 300);
     },
     {{10, 7, kRed}, {30, 7, kWhite}, {10, 22, kWhite}}},
    {"EmfPieCountsCounterClockwiseFromStartToEnd",
     [] {
         // From three o'clock to twelve o'clock: the upper right quarter.
         return BuildEmf(40, 30, {Brush(1, kRefRed), Select(1), Select(kNullPen),
                                  {47, {0, 0, 40, 30, 40, 15, 20, 0}, {}}});
     },
     {{30, 8, kRed}, {10, 8, kWhite}, {30, 22, kWhite}, {10, 22, kWhite}}},
    {"EmfChordClosesTheCurveWithAStraightLine",
     [] {
         // From twelve o'clock round to six o'clock: the left half.
         return BuildEmf(40, 30, {Brush(1, kRefRed), Select(1), Select(kNullPen),
                                  {46, {0, 0, 40, 30, 20, 0, 20, 30}, {}}});
     },
     {{10, 15, kRed}, {30, 15, kWhite}}},
    {"EmfArcIsACurveOnly",
     [] {
         // Record 45 from twelve to six o'clock, counter-clockwise, is the left half of the
         // outline only: near (1, 15) it is blue, but the red brush fills nothing inside.
         return BuildEmf(40, 30, {{38, {1, 0, 3, 0, kRefBlue}, {}}, Select(1), Brush(2, kRefRed), Select(2),
                                  {45, {0, 0, 40, 30, 20, 0, 20, 30}, {}}});
     },
     {{1, 15, kBlue}, {10, 15, kWhite}, {39, 15, kWhite}}},
    {"WmfPie",
     [] {
         // The words run end point (200, 0), start point (400, 150), then bottom, right, top,
         // left: from three to twelve o'clock, the upper right quarter.
         return BuildWmf({WmfBrush(kRefRed), {0x012D, {0}, {}}, {0x02FA, {5, 0, 0, 0, 0}, {}}, {0x012D, {1}, {}},
                          {0x081A, {0, 200, 150, 400, 300, 400, 0, 0}, {}}},
                         960, 0, 0, 400, 300);
     },
     {{30, 8, kRed}, {10, 8, kWhite}, {30, 22, kWhite}}},
    {"EmfStockBlackBrush",
     [] { return BuildEmf(40, 30, {Select(kBlackBrush), Select(kNullPen), Rect(0, 0, 40, 30)}); },
     {{20, 15, kBlack}}},
    {"EmfSelectingADeletedObjectChangesNothing",
     [] {
         // Record 40 deletes slot 2, so selecting it afterwards leaves red in place.
         return BuildEmf(40, 30, {Brush(1, kRefRed), Select(1), Brush(2, kRefGreen), {40, {2}, {}}, Select(2),
                                  Select(kNullPen), Rect(0, 0, 40, 30)});
     },
     {{20, 15, kRed}}},
    {"EmfRestoreDcBringsBackTheSavedBrush",
     [] {
         // The save is taken with red selected; restoring it undoes the later choice of green.
         return BuildEmf(40, 30, {Brush(1, kRefRed), Brush(2, kRefGreen), Select(1), {33, {}, {}}, Select(2),
                                  {34, {-1}, {}}, Select(kNullPen), Rect(0, 0, 40, 30)});
     },
     {{20, 15, kRed}}},
    {"EmfUnknownRecordsAreSkipped",
     [] {
         // Record 200 is of no known type; its size field alone lets the reader step over the
         // junk.
         return BuildEmf(40, 30, {{200, {1, 2, 3}, QByteArray("junk")}, Brush(1, kRefRed), Select(1),
                                  Select(kNullPen), Rect(0, 0, 40, 30)});
     },
     {{20, 15, kRed}}},
    {"WmfPlaceableRectangle",
     [] {
         // Rectangle bottom 150 and right 200, a tenth of that in pixels: the top-left 20 x 15.
         return BuildWmf({WmfBrush(kRefRed), {0x012D, {0}, {}}, {0x02FA, {5, 0, 0, 0, 0}, {}},
                          {0x012D, {1}, {}}, {0x041B, {150, 200, 0, 0}, {}}},
                         960, 0, 0, 400, 300);
     },
     {{10, 7, kRed}, {30, 7, kWhite}, {10, 22, kWhite}}},
    {"WmfNewObjectsTakeTheLowestFreeSlot",
     [] {
         // Red takes slot 0 and green slot 1; deleting slot 0 frees it, so blue takes slot 0 and
         // the pen slot 2, and selecting 0 then 2 fills in blue.
         return BuildWmf({WmfBrush(kRefRed), WmfBrush(kRefGreen), {0x01F0, {0}, {}},
                          WmfBrush(kRefBlue), {0x012D, {0}, {}},
                          {0x02FA, {5, 0, 0, 0, 0}, {}}, {0x012D, {2}, {}}, {0x041B, {300, 400, 0, 0}, {}}},
                         960, 0, 0, 400, 300);
     },
     {{20, 15, kBlue}}},
    {"WmfPlainSizedByItsWindowExtent",
     [] {
         // With no placeable header the window extent, stored height 30 then width 40, gives the
         // picture its 40 x 30.
         return BuildWmf({{0x020B, {0, 0}, {}}, {0x020C, {30, 40}, {}}, WmfBrush(kRefRed),
                          {0x012D, {0}, {}}, {0x02FA, {5, 0, 0, 0, 0}, {}}, {0x012D, {1}, {}},
                          {0x041B, {15, 20, 0, 0}, {}}});
     },
     {{10, 7, kRed}, {30, 7, kWhite}, {10, 22, kWhite}}},
    {"WmfWindowRecordsMapOntoThePicture",
     [] {
         // The 400 x 300 window maps onto a 40 x 30 placeable box at 96 per inch, ten units to a
         // pixel.
         return BuildWmf({{0x020B, {0, 0}, {}}, {0x020C, {300, 400}, {}}, WmfBrush(kRefRed),
                          {0x012D, {0}, {}}, {0x02FA, {5, 0, 0, 0, 0}, {}}, {0x012D, {1}, {}},
                          {0x041B, {150, 200, 0, 0}, {}}},
                         96, 0, 0, 40, 30);
     },
     {{10, 7, kRed}, {30, 7, kWhite}, {10, 22, kWhite}}},
    {"WmfPolygon",
     [] {
         // Point arrays keep x before y: a count of 3, then (0, 0), (400, 0) and (0, 300).
         return BuildWmf({WmfBrush(kRefBlue), {0x012D, {0}, {}},
                          {0x02FA, {5, 0, 0, 0, 0}, {}}, {0x012D, {1}, {}},
                          {0x0324, {3, 0, 0, 400, 0, 0, 300}, {}}},
                         960, 0, 0, 400, 300);
     },
     {{3, 3, kBlue}, {36, 26, kWhite}}},
    {"WmfStretchDib",
     [] {
         std::vector<std::int16_t> words = Split32(0x00CC0020);
         // After the operation come usage 0, source height and width 2, source y and x 0,
         // destination height 300 and width 400, and destination y and x 0.
         for (std::int16_t w : {0, 2, 2, 0, 0, 300, 400, 0, 0})
             words.push_back(w);
         return BuildWmf({{0x0F43, words, Quadrants().Packed()}}, 960, 0, 0, 400, 300);
     },
     {{5, 5, kRed}, {35, 5, kGreen}, {5, 25, kBlue}, {35, 25, kBlack}}},
    {"WmfDibStretchBlt",
     [] {
         std::vector<std::int16_t> words = Split32(0x00CC0020);
         // These are the same words without the usage, and the DIB has top-down rows.
         for (std::int16_t w : {2, 2, 0, 0, 300, 400, 0, 0})
             words.push_back(w);
         return BuildWmf({{0x0B41, words, Quadrants(true).Packed()}}, 960, 0, 0, 400, 300);
     },
     {{5, 5, kRed}, {35, 5, kGreen}, {5, 25, kBlue}, {35, 25, kBlack}}},
    {"WmfDibBitBlt",
     [] {
         std::vector<std::int16_t> words = Split32(0x00CC0020);
         // Source y and x 0, height and width 2, destination y 12 and x 22; on a 40 x 30 box at 96
         // per inch that is (22, 12) in pixels, copied one to one.
         for (std::int16_t w : {0, 0, 2, 2, 12, 22})
             words.push_back(w);
         return BuildWmf({{0x0940, words, Quadrants().Packed()}}, 96, 0, 0, 40, 30);
     },
     {{22, 12, kRed}, {23, 12, kGreen}, {22, 13, kBlue}, {23, 13, kBlack}, {10, 5, kWhite}}},
    {"WmfSetDibToDev",
     [] {
         // Usage 0, 2 scan lines from scan 0, source y and x 0, height and width 2, destination y
         // and x 0.
         std::vector<std::int16_t> words{0, 2, 0, 0, 0, 2, 2, 0, 0};
         return BuildWmf({{0x020B, {0, 0}, {}}, {0x020C, {30, 40}, {}}, {0x0D33, words, Quadrants().Packed()}});
     },
     {{0, 0, kRed}, {1, 0, kGreen}, {0, 1, kBlue}, {2, 2, kWhite}}},
};

class MetafileDraws : public testing::TestWithParam<DrawCase> {};

TEST_P(MetafileDraws, WhatItsRecordsSay)
{
    const DrawCase& c = GetParam();
    const auto metafile = Load(c.build());
    // The size is asserted first because every probe assumes a 40 x 30 rendering.
    ASSERT_EQ(metafile->Width(), 40);
    ASSERT_EQ(metafile->Height(), 30);
    const QImage image = Render(*metafile);
    for (const Probe& p : c.probes)
        EXPECT_EQ(image.pixel(p.x, p.y), p.color) << "at " << p.x << "," << p.y;
}

// Test names come from the case names.
INSTANTIATE_TEST_SUITE_P(Records, MetafileDraws, testing::ValuesIn(kDrawCases),
                         [](const testing::TestParamInfo<DrawCase>& info) { return std::string(info.param.name); });

TEST(MetafileReader, DrawsStretchedIntoALargerRectangle)
{
    const auto metafile = Load(BuildEmf(40, 30, {StretchDiBitsRecord(0, 0, 40, 30, Quadrants())}));
    QImage image(80, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Drawn into 80 x 60, each quadrant fills a 40 x 30 corner.
    metafile->Draw(painter, QRect(0, 0, 80, 60));
    painter.end();
    EXPECT_EQ(image.pixel(75, 5), kGreen);
    EXPECT_EQ(image.pixel(75, 55), kBlack);
}

TEST(MetafileReader, FollowsThePaintersOwnTransform)
{
    const auto metafile =
        Load(BuildEmf(20, 20, {Brush(1, kRefRed), Select(1), Select(kNullPen), Rect(0, 0, 10, 10)}));
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The translation moves the whole drawing: the 10 x 10 red rectangle lands at 10 to 20,
    // leaving (5, 5) and (25, 25) white.
    painter.translate(10, 10);
    metafile->Draw(painter, QRect(0, 0, 20, 20));
    painter.end();
    EXPECT_EQ(image.pixel(15, 15), kRed);
    EXPECT_EQ(image.pixel(5, 5), kWhite);
    EXPECT_EQ(image.pixel(25, 25), kWhite);
}

TEST(MetafileReader, StaysInsideTheDestination)
{
    // The rectangle covers far more than the frame.
    const auto metafile =
        Load(BuildEmf(20, 20, {Brush(1, kRefRed), Select(1), Select(kNullPen), Rect(-100, -100, 100, 100)}));
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Drawing stays within the 20 x 20 destination at (10, 10), though the rectangle reaches far
    // past it.
    metafile->Draw(painter, QRect(10, 10, 20, 20));
    painter.end();
    EXPECT_EQ(image.pixel(15, 15), kRed);
    EXPECT_EQ(image.pixel(5, 5), kWhite);
    EXPECT_EQ(image.pixel(35, 35), kWhite);
}

QByteArray EmfText()
{
    QByteArray text;
    // The string is UTF-16 little-endian, two bytes per letter.
    for (const char c : {'H', 'H', 'H', 'H'})
        text.append(c).append('\0');
    // Font -20 high, then text at (2, 2) from the top-left, transparent background.
    const QByteArray face(64, '\0');
    // Record 82 makes a font in slot 1, 20 high and of weight 700 with an empty 64-byte face name;
    // 24 sets blue text, 18 a transparent background, and 84 writes four letters at (2, 2) from
    // offset 76.
    return BuildEmf(60, 30,
                    {{82, {1, -20, 0, 0, 0, 700, 0, 0}, face}, Select(1), {24, {kRefBlue}, {}}, {18, {1}, {}},
                     {84, {0, 0, 59, 29, 1, 0, 0, 2, 2, 4, 76, 0, 0, 0, 0, 0, 0}, text}});
}

std::vector<WmfRecordRow> WmfTextSetup()
{
    std::vector<std::int16_t> blue = Split32(static_cast<std::uint32_t>(kRefBlue));
    // A window of height 30 and width 60, a font 20 high and of weight 700 in slot 0, blue text
    // and a transparent background.
    return {{0x020B, {0, 0}, {}},
            {0x020C, {30, 60}, {}},
            {0x02FB, {-20, 0, 0, 0, 700, 0, 0, 0, 0}, QByteArray(32, '\0')},
            {0x012D, {0}, {}},
            {0x0209, blue, {}},
            {0x0102, {1}, {}}};
}

QByteArray WmfTextOut()
{
    std::vector<WmfRecordRow> records = WmfTextSetup();
    // 0x0521 takes the count, the string, then y and x, each 2.
    records.push_back({0x0521, {4}, QByteArray("HHHH") + QByteArray::fromHex("0200" "0200")});
    return BuildWmf(records);
}

QByteArray WmfExtTextOut()
{
    std::vector<WmfRecordRow> records = WmfTextSetup();
    // 0x0A32 puts y, x, the count and options before the string.
    records.push_back({0x0A32, {2, 2, 4, 0}, QByteArray("HHHH")});
    return BuildWmf(records);
}

// The parameter builds the file, so the same checks run over one EMF and two WMF text records.
class MetafileText : public testing::TestWithParam<QByteArray (*)()> {};

TEST_P(MetafileText, IsWrittenInTheTextColour)
{
    const QImage image = Render(*Load(GetParam()()));
    ASSERT_EQ(image.size(), QSize(60, 30));
    // Antialiased edges of blue on white keep full blue and lose red, so they fall in neither
    // count; only a pixel with more red than blue counts as other.
    int blue = 0, other = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (p == kBlue)
                ++blue;
            else if (p != kWhite && qBlue(p) < qRed(p))
                ++other;
        }
    // More than 20 exact blue pixels show the letters were drawn at all.
    EXPECT_GT(blue, 20);
    EXPECT_EQ(other, 0);
}

TEST_P(MetafileText, CutOrAlteredIsReadOrRefusedCleanly)
{
    const QByteArray data = GetParam()();
    // The same text files, cut short and with bytes changed, go through the fixed 64 x 64 play.
    ExpectTruncationsHandled(data, kLoadAndPlay);
    ExpectFlippedBytesHandled(data, kLoadAndPlay);
}

INSTANTIATE_TEST_SUITE_P(Records, MetafileText, testing::Values(EmfText, WmfTextOut, WmfExtTextOut));

TEST(MetafileReader, ClonesShareTheDrawing)
{
    const auto metafile = Load(BuildEmf(40, 30, {StretchDiBitsRecord(0, 0, 40, 30, Quadrants())}));
    // Clone returns the base type; the cast lets the copy be rendered and compared image to image.
    const std::unique_ptr<TGraphic> copy = metafile->Clone();
    EXPECT_STREQ(copy->ClassName(), "TMetafile");
    EXPECT_TRUE(IsMetafileGraphic(*copy));
    EXPECT_TRUE(copy->Transparent()) << "a metafile leaves what it does not draw";
    EXPECT_EQ(Render(static_cast<const TMetafile&>(*copy)), Render(*metafile));
}

// A file name whose extension is in another case or after a name in another script, and the bytes
// written under it.
struct FileCase {
    const char* name;
    const char* fileName;
    QByteArray (*build)();
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class MetafileFile : public testing::TestWithParam<FileCase> {};

TEST_P(MetafileFile, LoadsIntoABitmapOfItsSize)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QString::fromUtf8(GetParam().fileName));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(GetParam().build());
    file.close();
    // Each case writes the same 40 x 30 quadrant picture under its name and loads it by that name.
    const std::unique_ptr<TBitmap> bitmap = LoadBitmapFromFile(name);
    ASSERT_EQ(bitmap->Width(), 40);
    ASSERT_EQ(bitmap->Height(), 30);
    EXPECT_EQ(bitmap->Image().pixel(5, 5), kRed);
    EXPECT_EQ(bitmap->Image().pixel(35, 25), kBlack);
}

QByteArray QuadrantsEmf() { return BuildEmf(40, 30, {StretchDiBitsRecord(0, 0, 40, 30, Quadrants())}); }
QByteArray QuadrantsWmf()
{
    std::vector<std::int16_t> words = Split32(0x00CC0020);
    for (std::int16_t w : {0, 2, 2, 0, 0, 300, 400, 0, 0})
        words.push_back(w);
    // 400 x 300 units at 960 per inch make 40 x 30 pixels, the size the file test asserts.
    return BuildWmf({{0x0F43, words, Quadrants().Packed()}}, 960, 0, 0, 400, 300);
}

INSTANTIATE_TEST_SUITE_P(Names, MetafileFile,
                         testing::Values(FileCase{"Emf", "картинка.emf", QuadrantsEmf},
                                         FileCase{"EmfUpperCase", "PICTURE.EMF", QuadrantsEmf},
                                         FileCase{"Wmf", "picture.wmf", QuadrantsWmf},
                                         FileCase{"WmfUpperCase", "PICTURE.WMF", QuadrantsWmf}),
                         [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

// Damaged files, each refused with a message.
QByteArray WithWord(QByteArray data, qsizetype at, std::uint32_t value)
{
    // Overwrites a 32-bit field in place, low byte first; at + 4 must lie within the data.
    for (int i = 0; i < 4; ++i)
        data[at + i] = static_cast<char>(value >> (8 * i));
    return data;
}

// The EMF header is 108 bytes, so the rectangle record starts at 108 and its size field is at 108
// + 4.
QByteArray EmfWithRect() { return BuildEmf(40, 30, {Rect(0, 0, 10, 10)}); }

struct BuiltRefusalCase {
    const char* name;
    QByteArray (*build)();
};

void PrintTo(const BuiltRefusalCase& c, std::ostream* os) { *os << c.name; }

// Offset 4 is the EMF header's own size and 32 the right edge of its frame; record sizes of 4
// (under the 8-byte head) or 22 (not whole words) are bad. For WMF, 22 + 18 is the first record's
// size field after both headers, 2 words is under a record's head of 3, and offset 14 is the units
// per inch.
const BuiltRefusalCase kRefusals[] = {
    {"Empty", [] { return QByteArray(); }},
    {"NotAMetafile", [] { return QByteArray("this is plain text, not a picture"); }},
    {"EmfRecordLongerThanTheFile", [] { return WithWord(EmfWithRect(), 108 + 4, 4000); }},
    {"EmfRecordShorterThanItsOwnHead", [] { return WithWord(EmfWithRect(), 108 + 4, 4); }},
    {"EmfRecordSizeNotWholeWords", [] { return WithWord(EmfWithRect(), 108 + 4, 22); }},
    {"EmfHeaderSizePastTheEnd", [] { return WithWord(EmfWithRect(), 4, 100000); }},
    {"EmfFrameWiderThanAnyPicture", [] { return WithWord(EmfWithRect(), 32, 200'000'000); }},
    {"EmfPolylineCountPastTheRecord",
     [] { return BuildEmf(40, 30, {{4, {0, 0, 1, 1, 1'000'000'000, 0, 0, 5, 5}, {}}}); }},
    {"EmfBitmapOutsideItsRecord",
     [] {
         EmfRecordRow r = StretchDiBitsRecord(0, 0, 40, 30, Quadrants());
         r.fields[12] = 100000; // bits offset
         return BuildEmf(40, 30, {r});
     }},
    {"EmfBitmapShorterThanItsHeaderSays",
     [] {
         TestDib dib = Quadrants();
         dib.bits.chop(4);
         return BuildEmf(40, 30, {StretchDiBitsRecord(0, 0, 40, 30, dib)});
     }},
    {"EmfTextPastItsRecord",
     [] { return BuildEmf(40, 30, {{84, {0, 0, 1, 1, 1, 0, 0, 2, 2, 1000, 76, 0, 0, 0, 0, 0, 0}, {}}}); }},
    {"WmfPlaceableWithoutUnitsPerInch", [] { return BuildWmf({{0x041B, {1, 1, 0, 0}, {}}}, 1, 0, 0, 10, 10).replace(14, 2, QByteArray(2, '\0')); }},
    {"WmfPlainWithoutWindowExtent", [] { return BuildWmf({{0x041B, {10, 10, 0, 0}, {}}}); }},
    {"WmfRecordLongerThanTheFile",
     [] { return WithWord(BuildWmf({{0x041B, {10, 10, 0, 0}, {}}}, 96, 0, 0, 10, 10), 22 + 18, 5000); }},
    {"WmfRecordShorterThanItsOwnHead",
     [] { return WithWord(BuildWmf({{0x041B, {10, 10, 0, 0}, {}}}, 96, 0, 0, 10, 10), 22 + 18, 2); }},
    {"WmfPolygonCountPastTheRecord", [] { return BuildWmf({{0x0324, {30000, 0, 0}, {}}}, 96, 0, 0, 10, 10); }},
    {"WmfPlaceableBoxTooLarge", [] { return BuildWmf({}, 1, -32000, 0, 32000, 10); }},
};

class MetafileRefusal : public testing::TestWithParam<BuiltRefusalCase> {};

TEST_P(MetafileRefusal, IsRefusedWithAMessage)
{
    // The lambda loads and returns the size an accepted file would report.
    ExpectRefused(GetParam().build(), [](const QByteArray& d) {
        const auto metafile = Load(d);
        return QSize(metafile->Width(), metafile->Height());
    });
}

INSTANTIATE_TEST_SUITE_P(Damage, MetafileRefusal, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<BuiltRefusalCase>& info) { return std::string(info.param.name); });

// A file found by fuzzing: a damaged header and a text record, whose text
// is laid out with the application's fonts.
TEST(MetafileReader, ADamagedTextRecordPlays)
{
    const QByteArray data = ReadFixture(TestData(QStringLiteral("emf/damaged-text-record.emf")));
    // Asserting the bytes are there keeps a missing fixture from passing as a file that plays.
    ASSERT_FALSE(data.isEmpty());
    EXPECT_NO_THROW(kLoadAndPlay(data));
}

TEST(MetafileReader, AFailedLoadKeepsThePictureThatWasThere)
{
    auto metafile = Load(BuildEmf(40, 30, {StretchDiBitsRecord(0, 0, 40, 30, Quadrants())}));
    // The first record here claims 4000 bytes in a much shorter file.
    QByteArray bad = WithWord(EmfWithRect(), 108 + 4, 4000);
    QBuffer buffer(&bad);
    buffer.open(QIODevice::ReadOnly);
    EXPECT_THROW(metafile->LoadFromStream(buffer), EInvalidGraphic);
    // Width and pixels still come from the earlier quadrant picture.
    EXPECT_EQ(metafile->Width(), 40);
    EXPECT_EQ(Render(*metafile).pixel(35, 25), kBlack);
}

// Cut and altered copies of every drawing case: read and played (into a
// fixed size, whatever size the damage gives), or refused.
class MetafileDamage : public testing::TestWithParam<DrawCase> {};

TEST_P(MetafileDamage, CopiesCutShortOrAlteredAreReadOrRefusedCleanly)
{
    // Every drawing case, cut short and with bytes changed, must load and play into 64 x 64 or be
    // refused.
    const QByteArray data = GetParam().build();
    ExpectTruncationsHandled(data, kLoadAndPlay);
    ExpectFlippedBytesHandled(data, kLoadAndPlay);
}

INSTANTIATE_TEST_SUITE_P(Records, MetafileDamage, testing::ValuesIn(kDrawCases),
                         [](const testing::TestParamInfo<DrawCase>& info) { return std::string(info.param.name); });
} // namespace
