// Where the mark lies as a layer of the view: picture pixels to view pixels
// and back through ViewRect, device pixels by the device pixel ratio, the
// parts a pointer takes hold of, growing, nudging and the part seen.
#include "view/MarkLayerGeometry.h"

#include <gtest/gtest.h>

namespace {
// Tolerance for cases whose numbers are exact in floating point.
constexpr double kExact = 1e-9;

// Compares left, top, width and height, each within the tolerance.
void ExpectRectNear(const QRectF& actual, const QRectF& expected, double tolerance = kExact)
{
    EXPECT_NEAR(actual.left(), expected.left(), tolerance);
    EXPECT_NEAR(actual.top(), expected.top(), tolerance);
    EXPECT_NEAR(actual.width(), expected.width(), tolerance);
    EXPECT_NEAR(actual.height(), expected.height(), tolerance);
}
} // namespace

// viewRect is where the whole picture is drawn, in view pixels; inPicture must map onto inView.
struct MappingCase {
    const char* name;
    TRect viewRect;
    QSize picture;
    QRectF inPicture;
    QRectF inView;
};
void PrintTo(const MappingCase& c, std::ostream* out) { *out << c.name; }

class LayerMapping : public testing::TestWithParam<MappingCase> {};

TEST_P(LayerMapping, PictureToViewAndBack)
{
    const MappingCase& c = GetParam();
    ExpectRectNear(PictureToView(c.inPicture, c.viewRect, c.picture), c.inView);
    // Only the top-left corner is mapped back to the picture.
    const QPointF back = ViewToPicture(c.inView.topLeft(), c.viewRect, c.picture);
    EXPECT_NEAR(back.x(), c.inPicture.left(), kExact);
    EXPECT_NEAR(back.y(), c.inPicture.top(), kExact);
}

// The scale is the view rectangle's size over the picture's. OneToOne is 700 over 700, so 50,100
// moves by the 50,50 corner to 100,150. HalfSize gives 100 x 0.5 + 50 = 100. DoubleSizePanned has
// 700 / 350 = 2, so x is -100 + 10.5 x 2 = -79 and y is -40 + 20 x 2 = 0. StretchedApart scales
// 800 / 400 = 2 across and 600 / 600 = 1 down.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayerMapping,
    testing::Values(
        // 700 x 500 at 100 % centred in 800 x 600.
        MappingCase{"OneToOne", TRect{50, 50, 750, 550}, QSize(700, 500), QRectF(50, 100, 500, 200),
                    QRectF(100, 150, 500, 200)},
        // 1400 x 1000 fitted into 700 x 500: two picture pixels a view pixel.
        MappingCase{"HalfSize", TRect{50, 50, 750, 550}, QSize(1400, 1000), QRectF(100, 200, 1000, 400),
                    QRectF(100, 150, 500, 200)},
        // 350 x 250 at 200 %, panned left and up beyond the view.
        MappingCase{"DoubleSizePanned", TRect{-100, -40, 600, 460}, QSize(350, 250), QRectF(10.5, 20, 50, 25),
                    QRectF(-79, 0, 100, 50)},
        // Stretched: across and down scale apart.
        MappingCase{"StretchedApart", TRect{0, 0, 800, 600}, QSize(400, 600), QRectF(100, 60, 100, 60),
                    QRectF(200, 60, 200, 60)}),
    [](const testing::TestParamInfo<MappingCase>& info) { return info.param.name; });

TEST(LayerMapping, NothingWhereNothingIsShown)
{
    // An empty view rectangle or an empty picture gives an empty rectangle, and ViewToPicture
    // gives the origin.
    EXPECT_TRUE(PictureToView(QRectF(0, 0, 10, 10), TRect{}, QSize(100, 100)).isEmpty());
    EXPECT_TRUE(PictureToView(QRectF(0, 0, 10, 10), TRect{0, 0, 50, 50}, QSize()).isEmpty());
    EXPECT_EQ(ViewToPicture(QPointF(5, 5), TRect{}, QSize(100, 100)), QPointF());
}

struct DeviceCase {
    const char* name;
    QRectF inView;
    double ratio;
    QRect device;
};
void PrintTo(const DeviceCase& c, std::ostream* out) { *out << c.name; }

class DevicePixelsOf : public testing::TestWithParam<DeviceCase> {};

TEST_P(DevicePixelsOf, EachEdgeToTheNearestDevicePixel)
{
    // The edges are scaled and rounded, not the size. At 1.5, 3 gives 4.5 and 10 gives 15, so 5 to
    // 15 is 10 wide. At 2, 10.5 and 13.5 give 21 and 27, so the width is 6.
    EXPECT_EQ(DevicePixels(GetParam().inView, GetParam().ratio), GetParam().device);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DevicePixelsOf,
    testing::Values(DeviceCase{"WholeAtOne", QRectF(10, 20, 30, 40), 1, QRect(10, 20, 30, 40)},
                    DeviceCase{"WholeAtTwo", QRectF(10, 20, 30, 40), 2, QRect(20, 40, 60, 80)},
                    DeviceCase{"HalfPixelsAtTwoAreWhole", QRectF(10.5, 0.5, 3, 2), 2, QRect(21, 1, 6, 4)},
                    // 10.4 to 13.7: edges at 10 and 14, four pixels, not three.
                    DeviceCase{"EdgesRoundedApart", QRectF(10.4, 0, 3.3, 1), 1, QRect(10, 0, 4, 1)},
                    DeviceCase{"OneAndAHalf", QRectF(3, 3, 7, 7), 1.5, QRect(5, 5, 10, 10)}),
    [](const testing::TestParamInfo<DeviceCase>& info) { return info.param.name; });

struct PartCase {
    const char* name;
    QRectF mark;
    QPointF at;
    TMarkPart part;
};
void PrintTo(const PartCase& c, std::ostream* out) { *out << c.name; }

class PartUnderThePointer : public testing::TestWithParam<PartCase> {};

TEST_P(PartUnderThePointer, BodyHandleOrNothing) { EXPECT_EQ(PartAt(GetParam().at, GetParam().mark), GetParam().part); }

// For the 200 x 80 mark at 100,100, the handle starts 14 pixels in from the right and bottom, at
// 286,166, so 285.9 is body. The right edge 300 is outside, while the top-left corner is inside.
// The 30 x 12 mark's handle starts at 26,8, so 27,9 is handle and 25,6 is body.
INSTANTIATE_TEST_SUITE_P(
    Cases, PartUnderThePointer,
    testing::Values(PartCase{"Middle", QRectF(100, 100, 200, 80), QPointF(200, 140), TMarkPart::Body},
                    PartCase{"TopLeftCorner", QRectF(100, 100, 200, 80), QPointF(100, 100), TMarkPart::Body},
                    PartCase{"BottomRightPixel", QRectF(100, 100, 200, 80), QPointF(299.5, 179.5), TMarkPart::Handle},
                    PartCase{"HandleEdge", QRectF(100, 100, 200, 80), QPointF(286, 166), TMarkPart::Handle},
                    PartCase{"JustOutsideTheHandle", QRectF(100, 100, 200, 80), QPointF(285.9, 170), TMarkPart::Body},
                    PartCase{"RightEdgeIsOutside", QRectF(100, 100, 200, 80), QPointF(300, 150), TMarkPart::None},
                    PartCase{"Beside", QRectF(100, 100, 200, 80), QPointF(50, 50), TMarkPart::None},
                    // 30 x 12: the handle is a third of the shorter side, 4 pixels.
                    PartCase{"SmallMarkSmallHandle", QRectF(0, 0, 30, 12), QPointF(25, 6), TMarkPart::Body},
                    PartCase{"SmallMarksHandle", QRectF(0, 0, 30, 12), QPointF(27, 9), TMarkPart::Handle},
                    PartCase{"EmptyMark", QRectF(), QPointF(0, 0), TMarkPart::None}),
    [](const testing::TestParamInfo<PartCase>& info) { return info.param.name; });

// viewPixels is added to the longer side of the mark as shown in the view; a negative value
// shrinks it.
struct GrowCase {
    const char* name;
    TRect viewRect;
    QSize picture;
    double viewPixels;
    QSizeF shownInView; // the mark's size in the view afterwards
};
void PrintTo(const GrowCase& c, std::ostream* out) { *out << c.name; }

class GrowingTheLayer : public testing::TestWithParam<GrowCase> {};

TEST_P(GrowingTheLayer, ByViewPixelsOnTheLongerSideKeepingProportionsAndCorner)
{
    const GrowCase& c = GetParam();
    const QSize mark(500, 200);
    // The mark is placed with its top-left at 100,150 in the view, and growing must leave that
    // corner there.
    const TLayerPlace start = PlacedInView(QPointF(100, 150), c.viewRect, c.picture);
    const TLayerPlace grown = GrownInView(start, mark, c.viewPixels, c.viewRect, c.picture);
    const QRectF inView = PictureToView(MarkOnPicture(grown, mark), c.viewRect, c.picture);
    EXPECT_NEAR(inView.left(), 100, 1e-6);
    EXPECT_NEAR(inView.top(), 150, 1e-6);
    EXPECT_NEAR(inView.width(), c.shownInView.width(), 1e-6);
    EXPECT_NEAR(inView.height(), c.shownInView.height(), 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GrowingTheLayer,
    testing::Values(GrowCase{"GrowAtOneHundred", TRect{50, 50, 750, 550}, QSize(700, 500), 10, QSizeF(510, 204)},
                    GrowCase{"ShrinkAtOneHundred", TRect{50, 50, 750, 550}, QSize(700, 500), -10, QSizeF(490, 196)},
                    GrowCase{"GrowZoomedOut", TRect{50, 50, 750, 550}, QSize(2800, 2000), 10, QSizeF(510, 204)},
                    GrowCase{"NeverBelowTheSmallestSide", TRect{50, 50, 750, 550}, QSize(700, 500), -600,
                             QSizeF(kSmallestMarkSide, kSmallestMarkSide * 0.4)}),
    [](const testing::TestParamInfo<GrowCase>& info) { return info.param.name; });

TEST(HandleDrag, TheCornerFollowsThePointerKeepingProportions)
{
    const TRect viewRect{0, 0, 800, 600};
    const QSize picture(1600, 1200); // two picture pixels a view pixel
    const QSize mark(200, 100);
    const TLayerPlace start = PlacedInView(QPointF(100, 100), viewRect, picture);
    // Taken 3 pixels inside the corner, dragged 100 right and 20 down: the
    // wider move wins, and the mark keeps 2:1.
    const QPointF held(3, 3);
    // Held 3,3 inside the corner at 300,200, the pointer starts at 297,197 and ends at 397,217, so
    // the corner goes to 400,220. That would widen the mark by 100 and heighten it by 20; keeping
    // 2:1, the wider move wins, giving 300 x 150.
    const QPointF pointer = QPointF(300, 200) - held + QPointF(100, 20);
    const TLayerPlace resized = ResizedToPointer(start, mark, 0, pointer, held, viewRect, picture);
    const QRectF inView = PictureToView(MarkOnPicture(resized, mark), viewRect, picture);
    ExpectRectNear(inView, QRectF(100, 100, 300, 150), 1e-6);
}

TEST(HandleDrag, ATurnedMarkIsHeldByTheBoxAroundItsDrawing)
{
    const TRect viewRect{0, 0, 800, 600};
    const QSize picture(1600, 1200);
    const QSize mark(200, 100);
    // Shown at 100,100 - 300,200 and turned a quarter: drawn upright in
    // 150,50 - 250,250, which is what the pointer takes and where the handle sits.
    const TLayerPlace start = PlacedInView(QPointF(100, 100), viewRect, picture);
    const QRectF inView = PictureToView(MarkOnPicture(start, mark), viewRect, picture);
    // At 90 or -90, the 200 x 100 mark centred at 200,150 is drawn as 100 x 200 about the same
    // centre, from 150,50 to 250,250. At 0, the box is the mark itself.
    ExpectRectNear(HeldBox(inView, 90), QRectF(150, 50, 100, 200), 1e-6);
    ExpectRectNear(HeldBox(inView, -90), QRectF(150, 50, 100, 200), 1e-6);
    ExpectRectNear(HeldBox(inView, 0), inView, 1e-6);
    // 160,60 lies in the box but above the unturned mark; 120,150 lies in the unturned mark but
    // left of the box.
    EXPECT_EQ(PartAt(QPointF(160, 60), HeldBox(inView, 90)), TMarkPart::Body) << "outside the upright mark, on its drawing";
    EXPECT_EQ(PartAt(QPointF(120, 150), HeldBox(inView, 90)), TMarkPart::None) << "inside the upright mark, off its drawing";
    EXPECT_EQ(PartAt(QPointF(247, 247), HeldBox(inView, 90)), TMarkPart::Handle);
    // The handle, taken 3 pixels inside the box's corner, dragged 50 right:
    // the box grows to 150 x 300 about its top-left corner, the mark with it.
    const QPointF held(3, 3);
    // The pointer ends at 297,247, so the box corner goes to 300,250: 150 wide from 150, and 300
    // high to keep 1:2. The box from 150,50 to 300,350 has its centre at 225,200. The unturned
    // mark, 300 x 150 about that centre, spans 75,125 to 375,275.
    const TLayerPlace resized =
        ResizedToPointer(start, mark, 90, QPointF(247, 247) + QPointF(50, 0), held, viewRect, picture);
    const QRectF grown = PictureToView(MarkOnPicture(resized, mark), viewRect, picture);
    ExpectRectNear(grown, QRectF(75, 125, 300, 150), 1e-6);
    ExpectRectNear(HeldBox(grown, 90), QRectF(150, 50, 150, 300), 1e-6);
}

TEST(KeptOnPicture, APictureMadeFromTheViewShowsTheMarkWhereItWas)
{
    // A 2000 x 1000 picture fitted into 800 x 400; "Apply mark to image"
    // makes an 800 x 400 picture shown at 100 % in the same place.
    const TRect viewRect{0, 100, 800, 500};
    const QSize mark(300, 120);
    const TLayerPlace place = PlacedInView(QPointF(420, 310), viewRect, QSize(2000, 1000));
    const QRectF before = PictureToView(MarkOnPicture(place, mark), viewRect, QSize(2000, 1000));
    // The 2000 x 1000 picture is drawn at 800 x 400, 2.5 picture pixels to a view pixel. The new
    // 800 x 400 picture is drawn 1:1 in the same rectangle, and the kept place must show the mark
    // at the same view rectangle.
    const TLayerPlace kept = KeptOnPicture(place, QSize(2000, 1000), QSize(800, 400));
    ExpectRectNear(PictureToView(MarkOnPicture(kept, mark), viewRect, QSize(800, 400)), before, 1e-6);
}

struct NudgeCase {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    double ratio;
    QPointF step;
};
void PrintTo(const NudgeCase& c, std::ostream* out) { *out << c.name; }

class ArrowNudge : public testing::TestWithParam<NudgeCase> {};

TEST_P(ArrowNudge, OneOrTenDevicePixels)
{
    const NudgeCase& c = GetParam();
    // The step is the device pixels over the ratio: at 2, one pixel is 0.5 and Shift's ten are 5.
    // Keypad arrows count as arrows, while Control or another key gives no step.
    EXPECT_EQ(NudgeInView(c.key, c.modifiers, c.ratio), c.step);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArrowNudge,
    testing::Values(NudgeCase{"RightAtOne", Qt::Key_Right, Qt::NoModifier, 1, QPointF(1, 0)},
                    NudgeCase{"ShiftUpAtOne", Qt::Key_Up, Qt::ShiftModifier, 1, QPointF(0, -10)},
                    NudgeCase{"LeftAtTwo", Qt::Key_Left, Qt::NoModifier, 2, QPointF(-0.5, 0)},
                    NudgeCase{"ShiftDownAtTwo", Qt::Key_Down, Qt::ShiftModifier, 2, QPointF(0, 5)},
                    NudgeCase{"KeypadArrow", Qt::Key_Down, Qt::KeypadModifier, 1, QPointF(0, 1)},
                    NudgeCase{"CtrlArrowIsNot", Qt::Key_Down, Qt::ControlModifier, 1, QPointF()},
                    NudgeCase{"OtherKeyIsNot", Qt::Key_A, Qt::NoModifier, 1, QPointF()}),
    [](const testing::TestParamInfo<NudgeCase>& info) { return info.param.name; });

// seen holds the mark's rectangle and the part of it over the shown picture, in picture pixels, or
// nothing when no part shows.
struct SeenCase {
    const char* name;
    QRectF mark; // picture pixels
    TRect viewRect;
    std::optional<TMarkSeen> seen;
};
void PrintTo(const SeenCase& c, std::ostream* out) { *out << c.name; }

class LayerSeen : public testing::TestWithParam<SeenCase> {};

TEST_P(LayerSeen, TheMarkExactlyAndOnlyThePartTheViewShowsOverThePicture)
{
    // A 1600 x 1200 picture in an 800 x 600 view.
    const SeenCase& c = GetParam();
    // The client is 0,0 to 800,600, and c.viewRect is where the whole picture lies within it.
    EXPECT_EQ(LayerSeenOnPicture(c.mark, TRect{0, 0, 800, 600}, c.viewRect, QSize(1600, 1200)), c.seen);
}

// FittedWhollySeen rounds 1000.4 to 1000 and 900.5 to 901. With the view rectangle -400,-300 to
// 1200,900, the picture is 1:1 and the client shows picture pixels 400 to 1200 across and 300 to
// 900 down, so the mark spanning 1100 to 1300 is seen only up to 1200. A mark reaching past
// 1600,1200 is cut at the picture's edge. A mark at 0,0 under that view is out of view, and one at
// negative x is off the picture, so both give nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayerSeen,
    testing::Values(
        SeenCase{"FittedWhollySeen", QRectF(1000.4, 900.5, 400, 200), TRect{0, 0, 800, 600},
                 TMarkSeen{TRect{1000, 901, 1400, 1101}, TRect{1000, 901, 1400, 1101}}},
        SeenCase{"AtFullSizeOnlyTheMiddleShows", QRectF(1100, 800, 200, 100), TRect{-400, -300, 1200, 900},
                 TMarkSeen{TRect{1100, 800, 1300, 900}, TRect{1100, 800, 1200, 900}}},
        SeenCase{"ReachingBeyondThePicture", QRectF(1500, 1150, 200, 100), TRect{0, 0, 800, 600},
                 TMarkSeen{TRect{1500, 1150, 1700, 1250}, TRect{1500, 1150, 1600, 1200}}},
        SeenCase{"ScrolledOutOfView", QRectF(0, 0, 200, 100), TRect{-400, -300, 1200, 900}, std::nullopt},
        SeenCase{"BesideThePicture", QRectF(-300, 0, 200, 100), TRect{0, 0, 800, 600}, std::nullopt}),
    [](const testing::TestParamInfo<SeenCase>& info) { return info.param.name; });
