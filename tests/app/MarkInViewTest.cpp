// "Mark inside the view" on X11 with a compositor: the layer agrees with the
// floating window's screen apply, stays on its spot of the picture whatever
// the view does, is taken by the pointer where it lies and nowhere else, and
// the choice is remembered. The floating apply refuses a screen read that
// does not show the view.
#include "AppPictures.h"
#include "AppTestSupport.h"
#include "common/PixelDifference.h"
#include "common/TestSupport.h"
#include "common/XInput.h"

#include "compose/MarkPlacement.h"
#include "compose/MarkedCopy.h"
#include "mark/MarkImage.h"
#include "mark/MarkWindow.h"

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <QApplication>
#include <functional>
#include <utility>
#include <gtest/gtest.h>

// Fixture for the in-view mark tests: each test starts with the main window active and showing a
// 700x500 photo-like picture, and `original` keeps that picture so a test can check that a refused
// apply left it untouched.
class MarkInView : public ProgramFixtureBase, public testing::Test {
protected:
    void SetUp() override
    {
        ShowActive();
        original = PhotoLikeImage(700, 500);
        ShowInView(original);
    }
    // Shows the floating mark with its corner at a point of the view, and
    // waits until the compositor shows it there.
    void PlaceWindow(QPoint inView)
    {
        // ShowOrHideMark toggles, so calling it on a window that is already shown would hide it;
        // the check makes PlaceWindow safe to call either way.
        if (!Mark().isVisible())
            MainWindow().ShowOrHideMark();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Mark()));
        // The corner is given in view coordinates and mapped to the screen, so the mark lands on
        // the same pixel of the view wherever the main window is.
        const QPoint at = View().mapToGlobal(inView);
        Mark().move(at);
        // `move` only asks the window manager; the test waits until the position reported for the
        // window really equals the target.
        ASSERT_TRUE(WaitUntil([&] { return ScreenPositionOf(Mark()) == at; }));
        QTest::qWait(300);
    }
    QImage original;
};

// One row per way of viewing the picture; `name` names the test instance through PrintTo and the
// instantiation's name generator.
struct AgreeCase {
    const char* name;
    bool fitted; // the picture fitted into the view (P) at twice the size
};
void PrintTo(const AgreeCase& c, std::ostream* out) { *out << c.name; }

class BothWaysOfSeeing : public MarkInView, public testing::WithParamInterface<AgreeCase> {};

TEST_P(BothWaysOfSeeing, ApplyFromTheViewAgreesWithTheScreenRead)
{
    // For the fitted case, a 1400x1000 picture replaces the 700x500 one and the proportional view
    // scales it down, so screen pixels and picture pixels no longer match one to one.
    if (GetParam().fitted) {
        TBitmap large;
        large.SetImage(PhotoLikeImage(1400, 1000));
        View().Picture().SetGraphic(&large);
        MainWindow().ToggleProportionalView();
    }
    // PlaceWindow fails through ASSERT, which only leaves the helper; ASSERT_NO_FATAL_FAILURE
    // stops the test as well.
    ASSERT_NO_FATAL_FAILURE(PlaceWindow({120, 160}));
    // The floating apply reads the screen; its result is kept and undone so the in-view apply
    // starts from the same picture.
    MainWindow().ApplyMarkToImage();
    ASSERT_TRUE(messages->errors.isEmpty()) << messages->errors.join(u'\n').toStdString();
    const QImage fromScreen = Result();
    MainWindow().Undo();

    // Switching to the in-view mode hides the floating window and shows the layer at the window's
    // place.
    MainWindow().MarkInsideTheViewItem->trigger();
    ASSERT_EQ(MainWindow().MarkMode(), TMarkMode::InView);
    EXPECT_FALSE(Mark().isVisible()) << "the window gives way to the layer";
    ASSERT_TRUE(View().MarkLayer().Shown());
    // Where and as large as the window showed it, but for the fitted view's
    // axes, whose scales differ by the rounding of the picture's shown size.
    const QRectF layer = View().MarkLayerInView();
    // The window was placed at view point (120,160), and the expected 500x200 size is the size the
    // window showed the mark at; 0.5 allows for the fitted view's rounding.
    EXPECT_NEAR(layer.left(), 120, 0.5);
    EXPECT_NEAR(layer.top(), 160, 0.5);
    EXPECT_NEAR(layer.width(), 500, 0.5);
    EXPECT_NEAR(layer.height(), 200, 0.5);
    MainWindow().ApplyMarkToImage();
    const QImage fromView = Result();
    ASSERT_EQ(fromView.size(), fromScreen.size());
    // Two ways of drawing the same mark may round differently, so up to 2 per channel is accepted.
    EXPECT_LE(WorstChannelDifference(fromView, fromScreen), 2);
}

INSTANTIATE_TEST_SUITE_P(Views, BothWaysOfSeeing,
                         testing::Values(AgreeCase{"AtOneHundred", false}, AgreeCase{"Fitted", true}),
                         [](const testing::TestParamInfo<AgreeCase>& info) { return info.param.name; });

TEST_F(MarkInView, StaysOnItsSpotOfThePictureWhateverTheViewDoes)
{
    MainWindow().MarkInsideTheViewItem->trigger();
    MainWindow().ShowOrHideMark();
    ASSERT_TRUE(View().MarkLayer().Shown());
    // The picture's pixel under the mark's corner, as the view maps it.
    const auto underCorner = [&] {
        const QSize picture(View().Picture().Width(), View().Picture().Height());
        return ViewToPicture(View().MarkLayerInView().topLeft(), View().ViewRect(), picture);
    };
    const QPointF spot = underCorner();
    const QSizeF size = View().MarkLayer().OnPicture().size();
    // The changes run in order, each starting from the view the previous one left.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"zoom", [&] { View().SetZoomPercent(150); }},
        {"pan", [&] { View().ScrollHorz(-30); }},
        {"fit", [&] { MainWindow().ToggleProportionalView(); }},
        {"resize", [&] { MainWindow().resize(MainWindow().width() + 60, MainWindow().height() + 40); }},
    };
    for (const auto& [what, change] : changes) {
        const QRectF inViewBefore = View().MarkLayerInView();
        change();
        // Lets queued events, such as the resize, reach the view before it is read.
        QTest::qWait(50);
        const QPointF now = underCorner();
        EXPECT_NEAR(now.x(), spot.x(), 1e-6) << what;
        EXPECT_NEAR(now.y(), spot.y(), 1e-6) << what;
        EXPECT_EQ(View().MarkLayer().OnPicture().size(), size) << what;
        // Without this check an unchanged view would pass the spot checks trivially; the mark must
        // move in the view while staying on the picture.
        EXPECT_NE(View().MarkLayerInView(), inViewBefore) << what << ": the mark moved with the picture in the view";
    }
}

TEST_F(MarkInView, FullSizeAppliesTakeTheMarksPictureRectangleExactly)
{
    // A 90x40 red block mark, an odd zoom, a pan and a fractional move leave the mark's picture
    // rectangle at non-integer coordinates.
    UseRedBlockMark({90, 40});
    MainWindow().MarkInsideTheViewItem->trigger();
    View().SetZoomPercent(137);
    View().ScrollHorz(-25);
    MainWindow().ShowOrHideMark();
    View().MoveMarkLayer({-123.4, 37.9});
    const QRectF exact = View().MarkLayer().OnPicture();
    MainWindow().ApplyMarkAtFullSize();
    ASSERT_EQ(Result().size(), QSize(700, 500));
    // After the conversion to RGB32, pixel values compare exactly with qRgb; `box` grows to the
    // union of all pure red pixels.
    const QImage result = Result().convertToFormat(QImage::Format_RGB32);
    QRect box;
    for (int y = 0; y < result.height(); ++y)
        for (int x = 0; x < result.width(); ++x)
            if (result.pixel(x, y) == qRgb(255, 0, 0))
                box |= QRect(x, y, 1, 1);
    // The red area must equal the exact picture rectangle rounded, with no trace of screen
    // coordinates.
    EXPECT_EQ(TRect::FromQRect(box), RoundedRect(exact)) << "no screen mapping: the rectangle rounded";
}

TEST_F(MarkInView, TheChoiceIsRememberedBetweenRuns)
{
    EXPECT_EQ(MainWindow().MarkMode(), TMarkMode::Floating) << "X11 starts with the floating window";
    MainWindow().PrepareMenu();
    EXPECT_TRUE(MainWindow().MarkInsideTheViewItem->isEnabled());
    EXPECT_FALSE(MainWindow().MarkInsideTheViewItem->isChecked());
    MainWindow().MarkInsideTheViewItem->trigger();
    // The settings path is read while the first program still exists; the second program is built
    // from that same file.
    const QString settings = SettingsFile();
    program.reset();
    // The old recorder belonged to the destroyed program, so `messages` is pointed at the new one.
    auto recorder = std::make_unique<RecordingMessages>();
    messages = recorder.get();
    program = std::make_unique<TProgram>(std::move(recorder), DefaultMarkFolders(), settings);
    EXPECT_EQ(MainWindow().MarkMode(), TMarkMode::InView);
    MainWindow().PrepareMenu();
    EXPECT_TRUE(MainWindow().MarkInsideTheViewItem->isChecked());
}

TEST_F(MarkInView, APressOnTheMarkMovesItAndElsewherePansAndTheMenusFollow)
{
    MainWindow().MarkInsideTheViewItem->trigger();
    View().SetZoomPercent(150);
    MainWindow().ShowOrHideMark();
    const QRectF start = View().MarkLayerInView();
    const TRect viewRect = View().ViewRect();
    // The drag starts on the layer's centre, so it moves the mark by (40,30) and leaves the
    // picture where it was.
    XDrag(View().mapToGlobal(start.center().toPoint()), View().mapToGlobal(start.center().toPoint() + QPoint(40, 30)));
    ASSERT_TRUE(WaitUntil([&] { return View().MarkLayerInView() == start.translated(40, 30); }));
    EXPECT_EQ(View().ViewRect(), viewRect) << "the picture stays";

    const QRectF moved = View().MarkLayerInView();
    // This drag starts at (30,30), beside the moved mark, and goes by (-20,-10): the view pans,
    // and the view rectangle and the mark shift by that same amount.
    XDrag(View().mapToGlobal(QPoint(30, 30)), View().mapToGlobal(QPoint(10, 20)));
    ASSERT_TRUE(WaitUntil([&] { return View().ViewRect() != viewRect; })) << "a drag beside the mark pans";
    EXPECT_EQ(View().ViewRect(), OffsetRect(viewRect, -20, -10));
    EXPECT_EQ(View().MarkLayerInView(), moved.translated(-20, -10)) << "the mark goes with the picture";

    // Button 3 is the right button; Escape closes each menu before the next click.
    RealClick(&View(), View().MarkLayerInView().center().toPoint(), 3);
    ASSERT_TRUE(WaitUntil([&] { return Mark().CommandMenu->isVisible(); })) << "the mark's menu on the mark";
    XKeys(QStringLiteral("Escape"));
    ASSERT_TRUE(WaitUntil([&] { return !Mark().CommandMenu->isVisible(); }));
    RealClick(&View(), QPoint(15, 15), 3);
    ASSERT_TRUE(WaitUntil([&] { return MainWindow().CommandMenu->isVisible(); })) << "the picture's menu elsewhere";
    XKeys(QStringLiteral("Escape"));
}

TEST_F(MarkInView, AltAndTheWheelOverTheMarkGrowAndShrinkItKeepingItsCorner)
{
    MainWindow().MarkInsideTheViewItem->trigger();
    MainWindow().ShowOrHideMark();
    const QRectF start = View().MarkLayerInView();
    // Builds a vertical wheel event of 120 units per notch, the usual step of one wheel notch, at
    // the layer's centre and sends it straight to the view.
    const auto turn = [&](int notch, Qt::KeyboardModifiers modifiers) {
        const QPointF at = View().MarkLayerInView().center();
        QWheelEvent wheel(at, View().mapToGlobal(at), QPoint(), QPoint(0, 120 * notch), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&View(), &wheel);
    };
    turn(1, Qt::AltModifier);
    const QRectF grown = View().MarkLayerInView();
    // The mark is wider than high, so the width is its longer side and grows by 10 view pixels for
    // one notch.
    EXPECT_NEAR(grown.width(), start.width() + 10, 0.5) << "10 view pixels on the longer side a notch";
    EXPECT_NEAR(grown.height() / grown.width(), start.height() / start.width(), 1e-3) << "proportions kept";
    EXPECT_NEAR(grown.left(), start.left(), 1e-6);
    EXPECT_NEAR(grown.top(), start.top(), 1e-6);
    turn(-1, Qt::AltModifier);
    EXPECT_NEAR(View().MarkLayerInView().width(), start.width(), 0.5);
    // Without Alt the wheel goes to the view, so the mark keeps its size.
    turn(1, Qt::NoModifier);
    EXPECT_NEAR(View().MarkLayerInView().width(), start.width(), 0.5) << "a plain turn is the window's";
}

TEST_F(MarkInView, TheFloatingApplyRefusesAReadThatDoesNotShowTheView)
{
    // Another window over the whole picture: what the screen shows there
    // is not the view.
    ASSERT_NO_FATAL_FAILURE(PlaceWindow({100, 150}));
    // A magenta 720x520 cover from view point (40,40) lies over the picture and stays while
    // `cover` is in scope, so the screen read sees it and not the view.
    const Cover cover(QRect(View().mapToGlobal(QPoint(40, 40)), QSize(720, 520)), Qt::magenta);
    MainWindow().ApplyMarkToImageItem->trigger();
    // Exactly one error is reported, and a zero difference shows that nothing was drawn into the
    // picture.
    ASSERT_EQ(messages->errors.size(), 1);
    EXPECT_TRUE(messages->errors.first().contains(QStringLiteral("does not show the picture")));
    EXPECT_EQ(WorstChannelDifference(Result(), original), 0) << "the picture stays";
}

// "Keep the mark's place" inside the view: after Page Down to a portrait the
// layer lies on the batch's rectangle for that picture, and Shift+A there
// gives the batch's copy.
TEST_F(MarkInView, AfterPageDownToAPortraitTheLayerLiesWhereTheBatchPutsIt)
{
    QTemporaryDir dir;
    // A 600x400 landscape and a 300x450 portrait are dropped together, so Page Down goes from the
    // first to the second.
    const QString landscape = WritePictureFile(dir.filePath(QStringLiteral("a.png")), PhotoLikeImage(600, 400));
    const QString portrait = WritePictureFile(dir.filePath(QStringLiteral("b.png")), PhotoLikeImage(300, 450));
    ASSERT_TRUE(DropFiles(MainWindow(), {landscape, portrait}));
    ASSERT_TRUE(WaitUntil([&] { return MainWindow().CurrentFileName() == landscape; }));
    UseRedBlockMark({100, 50});
    MainWindow().MarkInsideTheViewItem->trigger();
    MainWindow().ShowOrHideMark();
    // 30 pixels from the right edge and 20 from the bottom of the landscape.
    View().PlaceMarkLayerOnPicture({470, 330, 570, 380});
    const TPlacement placement = PlacementOf({470, 330, 570, 380}, {600, 400});
    ASSERT_EQ(placement.anchor, TAnchor::BottomRight);

    QTest::keyClick(&MainWindow(), Qt::Key_PageDown);
    ASSERT_TRUE(WaitUntil([&] { return MainWindow().CurrentFileName() == portrait; }));
    // The batch's rectangle for the 100x50 mark on the 300x450 portrait, computed from the same
    // placement.
    const TRect expected = PlacedRect(placement, {100, 50}, {300, 450});
    EXPECT_EQ(RoundedRect(View().MarkLayer().OnPicture()), expected);

    MainWindow().ApplyMarkAtFullSize();
    // WriteMarkedCopy returns no value when it fails; otherwise it gives the copy's path, and the
    // copy must match the in-view apply within 2 per channel.
    const std::optional<QString> copy = WriteMarkedCopy(portrait, TMarkJob{Mark().MarkForComposing(), placement, {}});
    ASSERT_TRUE(copy);
    EXPECT_LE(WorstChannelDifference(Result(), QImage(*copy)), 2);
}
