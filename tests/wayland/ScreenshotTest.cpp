// What the compositor shows, read with its own screenshot tool: the mark's
// pixels in the view agree with the picture "Apply mark to image" makes.
#include "WestonDesktop.h"

#include "app/AppPictures.h"
#include "app/AppTestSupport.h"
#include "common/TestSupport.h"
#include "mark/MarkWindow.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

class ScreenshotOfTheView : public ProgramFixtureBase, public testing::Test {};

TEST_F(ScreenshotOfTheView, TheMarksPixelsAgreeWithTheAppliedPicture)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("wayland"));
    ASSERT_NO_FATAL_FAILURE(ShowFullScreenAtOrigin(MainWindow()));
    TZoomer& view = *MainWindow().View;
    TBitmap photo;
    photo.SetImage(PhotoLikeImage(view.width() - 100, view.height() - 80));
    view.Picture().SetGraphic(&photo);
    WestonKeys(QStringLiteral("m"));
    ASSERT_TRUE(WaitUntil([&] { return view.MarkLayer().Shown(); }));
    // The pointer away from the mark: no handle drawn.
    WestonPointTo(view, QPointF(2, 2));
    QTest::qWait(300);
    const QImage shot = WestonScreenshot();
    ASSERT_FALSE(shot.isNull());
    const QRectF mark = view.MarkLayerInView();
    const TRect viewRect = view.ViewRect();

    WestonKeys(QStringLiteral("a"));
    ASSERT_TRUE(WaitUntil([&] { return MainWindow().UndoStore.Count() == 1; }));
    const QImage applied = view.Picture().Bitmap().Image().convertToFormat(QImage::Format_RGB32);

    // The window fills the output from its origin; the screenshot holds
    // device pixels, the applied picture one pixel a view pixel.
    const int scale = WestonScale();
    const QPoint viewInWindow = view.mapTo(&MainWindow(), QPoint(0, 0));
    long long difference = 0;
    long long compared = 0;
    int worst = 0;
    for (int y = qCeil(mark.top()) + 1; y < qFloor(mark.bottom()) - 1; ++y)
        for (int x = qCeil(mark.left()) + 1; x < qFloor(mark.right()) - 1; ++x) {
            const QRgb a = applied.pixel(x - viewRect.Left, y - viewRect.Top);
            // At scale 2 a view pixel is four device pixels: their mean.
            int r = 0, g = 0, b = 0;
            for (int j = 0; j < scale; ++j)
                for (int i = 0; i < scale; ++i) {
                    const QRgb s = shot.pixel((viewInWindow.x() + x) * scale + i, (viewInWindow.y() + y) * scale + j);
                    r += qRed(s);
                    g += qGreen(s);
                    b += qBlue(s);
                }
            const int n = scale * scale;
            const int d = std::max({std::abs(r / n - qRed(a)), std::abs(g / n - qGreen(a)), std::abs(b / n - qBlue(a))});
            worst = std::max(worst, d);
            difference += d;
            ++compared;
        }
    ASSERT_GT(compared, 10000);
    if (scale == 1)
        EXPECT_LE(worst, 2) << "one device pixel a view pixel: what was shown is what was applied";
    else
        EXPECT_LT(static_cast<double>(difference) / compared, 6.0)
            << "the screen shows the mark at twice the resolution; on average it agrees";
}
