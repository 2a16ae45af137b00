// "Apply mark to image" reads the screen where the picture is displayed;
// "Capture window" takes the view's own drawing.
#include "AppPictures.h"
#include "AppTestSupport.h"
#include "common/TestSupport.h"

#include "app/ScreenGrab.h"

#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

class Capture : public ProgramFixtureBase, public testing::Test {
protected:
    // The main window is shown and active before any test, so the screen and the view's drawing
    // agree.
    void SetUp() override { ShowActive(); }
    void Show(const QImage& image)
    {
        TBitmap bitmap;
        bitmap.SetImage(image);
        View().Picture().SetGraphic(&bitmap);
        // Gives the view time to repaint before the screen is read.
        QTest::qWait(100);
    }
    [[nodiscard]] QSize Shown() { return {View().Picture().Width(), View().Picture().Height()}; }
    [[nodiscard]] QImage ShownImage() { return View().Picture().Bitmap().Image(); }
    [[nodiscard]] QPoint ScreenOf(QPoint inView) { return View().mapToGlobal(inView); }
};

TEST_F(Capture, ScreenGrabReadsWhatTheScreenShows)
{
    const QImage picture = PhotoLikeImage(300, 200);
    Show(picture);
    const TRect r = View().ViewRect();
    // At 100 % a 300 x 200 picture is centred in the 800 x 600 view: (800 - 300) / 2 = 250 and
    // (600 - 200) / 2 = 200.
    ASSERT_EQ(r, (TRect{250, 200, 550, 400}));
    TBitmap grabbed;
    GrabScreenRect(ClientRectToScreen(View(), r), grabbed);
    EXPECT_EQ(grabbed.Image(), picture) << "the picture at 100 % is on the screen pixel for pixel";
    // A rectangle with no width gives an empty-width bitmap that still keeps the height of 4.
    GrabScreenRect(TRect{5, 5, 5, 9}, grabbed);
    EXPECT_EQ(grabbed.Width(), 0);
    EXPECT_EQ(grabbed.Height(), 4);
}

TEST_F(Capture, ApplyAtFullSizeBurnsInWhatLiesAboveThePicture)
{
    const QImage picture = PhotoLikeImage(300, 200);
    Show(picture);
    // The cover is placed at view (300, 250), which is picture (50, 50); it is 40 x 30, so (70,
    // 65) lies inside it.
    const Cover cover(QRect(ScreenOf({300, 250}), QSize(40, 30)), Qt::magenta);
    MainWindow().ApplyMarkToImage();
    ASSERT_EQ(Shown(), QSize(300, 200));
    const QImage result = ShownImage();
    EXPECT_EQ(result.pixelColor(50 + 20, 50 + 15), QColor(Qt::magenta));
    EXPECT_EQ(result.pixel(10, 10), picture.pixel(10, 10));
    EXPECT_EQ(result.pixel(299, 199), picture.pixel(299, 199));
    EXPECT_EQ(result.pixel(49, 49), picture.pixel(49, 49)) << "the cover starts at (50, 50) of the picture";
    EXPECT_EQ(MainWindow().UndoStore.Count(), 1);
    MainWindow().Undo();
    EXPECT_EQ(ShownImage(), picture) << "UNDO brings the unmarked picture back";
}

TEST_F(Capture, ApplyOnAScrolledPictureGrabsOnlyTheVisiblePart)
{
    const QImage picture = PhotoLikeImage(1200, 900);
    Show(picture);
    View().SetHorzOffset(-100);
    View().SetVertOffset(-50);
    View().PictureChanged();
    QTest::qWait(100);
    // Centred: (800 - 1200) / 2 - 100 and (600 - 900) / 2 - 50.
    const TRect r = View().ViewRect();
    // The grab covers only the part on the screen, view (0, 0) to (800, 600), which is picture
    // (300, 200) onward.
    ASSERT_EQ(r, (TRect{-300, -200, 900, 700}));
    const Cover cover(QRect(ScreenOf({10, 10}), QSize(20, 20)), Qt::magenta);
    MainWindow().ApplyMarkToImage();
    ASSERT_EQ(Shown(), QSize(1200, 900));
    const QImage result = ShownImage();
    // The cover at view (10, 10) is picture (310, 210), so picture (320, 220) is inside it and
    // (309, 209) is just outside.
    EXPECT_EQ(result.pixelColor(300 + 20, 200 + 20), QColor(Qt::magenta)) << "the grab lands at (-DX, -DY)";
    EXPECT_EQ(result.pixel(300 + 9, 200 + 9), picture.pixel(309, 209));
    EXPECT_EQ(result.pixel(5, 5), picture.pixel(5, 5)) << "out of view: the resized former picture";
    EXPECT_EQ(result.pixel(1199, 899), picture.pixel(1199, 899));
    EXPECT_EQ(result.pixel(700, 400), picture.pixel(700, 400)) << "in view: the screen, equal to the picture";
    EXPECT_EQ(View().ZoomPercent(), 100);
}

TEST_F(Capture, ApplyOnAPictureScrolledWhollyOutOnlyResizesIt)
{
    Show(PhotoLikeImage(400, 300));
    // At 50 % the 400 x 300 picture is shown at 200 x 150, and the offset of -5000 puts it wholly
    // out of view.
    View().SetZoomPercent(50);
    View().SetHorzOffset(-5000);
    View().PictureChanged();
    MainWindow().ApplyMarkToImage();
    // The picture keeps the shown size of 200 x 150 and the zoom goes back to 100 %.
    EXPECT_EQ(Shown(), QSize(200, 150));
    EXPECT_EQ(View().ZoomPercent(), 100);
}

TEST_F(Capture, ApplyInTheProportionalViewKeepsTheZoomAndTheCaption)
{
    Show(PhotoLikeImage(1600, 1200));
    MainWindow().ToggleProportionalView();
    View().SetZoomPercent(150);
    View().PictureChanged();
    QTest::qWait(100);
    const TRect r = View().ViewRect();
    const QString caption = MainWindow().windowTitle();
    // The expected result is the view's own drawing of the picture's rectangle, converted to the
    // bitmap's RGB32 format.
    const QImage onScreen = View().grab(r.ToQRect()).toImage().convertToFormat(QImage::Format_RGB32);
    MainWindow().ApplyMarkToImage();
    EXPECT_EQ(Shown(), QSize(r.Width(), r.Height()));
    EXPECT_EQ(ShownImage(), onScreen);
    EXPECT_EQ(View().ZoomPercent(), 150);
    EXPECT_EQ(MainWindow().windowTitle(), caption);
}

TEST_F(Capture, CaptureWindowTakesTheViewWithTheWindowColourAround)
{
    Show(SolidImage(300, 200, Qt::darkRed));
    // The user has zoomed and panned: 450 x 300, centred at (175, 150), moved by -20.
    View().SetZoomPercent(150);
    View().SetHorzOffset(-20);
    View().SetVertOffset(-20);
    View().PictureChanged();
    // At 150 % the picture is 450 x 300, centred at (175, 150), and moved by -20 in each
    // direction, giving (155, 130) to (605, 430).
    ASSERT_EQ(View().ViewRect(), (TRect{155, 130, 605, 430}));
    MainWindow().CaptureWindow();
    EXPECT_EQ(Shown(), QSize(800, 600));
    // The view is taken as it was drawn, zoomed and panned; then the view is
    // reset and shows the new picture unscrolled at 100 %.
    const QImage result = ShownImage();
    // Around the picture the capture holds the window colour; the checks fall on both sides of
    // each edge of the picture's rectangle.
    EXPECT_EQ(result.pixelColor(5, 5), ToQColor(clBtnHighlight));
    EXPECT_EQ(result.pixelColor(154, 129), ToQColor(clBtnHighlight));
    EXPECT_EQ(result.pixelColor(155, 130), QColor(Qt::darkRed));
    EXPECT_EQ(result.pixelColor(604, 429), QColor(Qt::darkRed));
    EXPECT_EQ(result.pixelColor(605, 430), ToQColor(clBtnHighlight));
    EXPECT_EQ(View().ZoomPercent(), 100);
    EXPECT_EQ(View().HorzOffset(), 0);
    EXPECT_EQ(View().VertOffset(), 0);
    EXPECT_EQ(View().ViewRect(), (TRect{0, 0, 800, 600}));
    EXPECT_EQ(MainWindow().UndoStore.Count(), 1);
    // The caption names the new 800 x 600 picture, which comes from no file.
    EXPECT_EQ(MainWindow().windowTitle(), QStringLiteral("800x600 [800x600] "));
}
