// The zooming view's operations, on a real widget (offscreen platform).
#include "view/Zoomer.h"

#include "picture/formats/GifImage.h"
#include "picture/model/Error.h"

#include <gtest/gtest.h>

namespace {
// A solid bitmap of the given size, owned by the caller.
std::unique_ptr<TBitmap> Plain(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(qRgb(40, 80, 120));
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetImage(image);
    return bitmap;
}

class ZoomerFixture : public testing::Test {
protected:
    void SetUp() override
    {
        view.resize(800, 600);
        view.SetCenter(true);
        // Each callback only counts how often it fires, so tests can reset a counter and check the
        // events of a few calls.
        view.OnZoomImage = [this](TZoomer&) { ++zoomEvents; };
        view.OnScrollImage = [this](TZoomer&) { ++scrollEvents; };
        view.OnResize = [this](TZoomer&) { ++resizeEvents; };
    }
    void Show(int w, int h)
    {
        view.Picture().SetGraphic(Plain(w, h).get());
    }

    TZoomer view;
    int zoomEvents = 0;
    int scrollEvents = 0;
    int resizeEvents = 0;
};
} // namespace

TEST_F(ZoomerFixture, ZoomOfZeroOrLessBecomesFiveAndSmallZoomsStay)
{
    Show(100, 100);
    // ZoomBy(-1) from 1 gives 0, which becomes 5; zooms above zero, such as 3, stay.
    view.SetZoomPercent(1);
    view.ZoomBy(-1);
    EXPECT_EQ(view.ZoomPercent(), 5);
    view.SetZoomPercent(-20);
    EXPECT_EQ(view.ZoomPercent(), 5);
    view.SetZoomPercent(3);
    EXPECT_EQ(view.ZoomPercent(), 3);
    // 100 picture pixels at 3 percent are 3 view pixels wide.
    EXPECT_EQ(view.ViewWidth(), 3);
}

TEST_F(ZoomerFixture, SettingTheSameZoomStillUpdatesAndReports)
{
    Show(100, 100);
    view.SetZoomPercent(100);
    view.SetZoomPercent(100);
    // Two events, although the second call does not change the zoom.
    EXPECT_EQ(zoomEvents, 2);
}

TEST_F(ZoomerFixture, ResetZoomGoesToHundredWithoutAZoomEvent)
{
    Show(200, 100);
    view.SetZoomPercent(120);
    zoomEvents = 0;
    view.ResetZoom();
    EXPECT_EQ(view.ZoomPercent(), 100);
    EXPECT_EQ(view.ViewWidth(), 200);
    EXPECT_EQ(zoomEvents, 0);
}

TEST_F(ZoomerFixture, ScrollingMovesTheKeptRectangleAndReportsEachTime)
{
    Show(100, 100);
    const TRect before = view.ViewRect();
    view.ScrollHorz(10);
    view.ScrollHorz(10);
    // Each ScrollHorz moves the rectangle by its amount, so two scrolls of 10 add up to 20.
    EXPECT_EQ(view.ViewRect(), OffsetRect(before, 20, 0));
    EXPECT_EQ(scrollEvents, 2);
    view.SetHorzOffset(100);
    EXPECT_EQ(view.ViewRect(), OffsetRect(before, 20, 0)) << "the property alone moves nothing";
    view.ResetView();
    EXPECT_EQ(view.ViewRect(), before);
    EXPECT_EQ(view.HorzOffset(), 0);
    // ResetView counts as the third scroll.
    EXPECT_EQ(scrollEvents, 3);
}

TEST_F(ZoomerFixture, OpaqueOnlyWhileAnOpaquePictureCoversTheView)
{
    // At 100 percent, an 800x600 picture covers the 800x600 view exactly; a one-pixel scroll
    // uncovers a column.
    Show(800, 600);
    EXPECT_TRUE(view.IsOpaque());
    view.ScrollHorz(1);
    EXPECT_FALSE(view.IsOpaque());
    view.Picture().SetGraphic(nullptr);
    EXPECT_FALSE(view.IsOpaque());
}

TEST_F(ZoomerFixture, EveryUpdateOfAPictureFiresOnResize)
{
    Show(10, 10);
    resizeEvents = 0;
    view.ZoomBy(1);
    view.ScrollVert(1);
    view.ResetOffsets();
    // ZoomBy, ScrollVert and ResetOffsets each fire OnResize once.
    EXPECT_EQ(resizeEvents, 3);
}

TEST_F(ZoomerFixture, WithoutAGraphicTheKeptRectangleWaitsForThePaint)
{
    Show(100, 100);
    const TRect kept = view.ViewRect();
    view.Picture().SetGraphic(nullptr);
    EXPECT_EQ(view.ViewRect(), kept);
    view.ScrollHorz(4);
    EXPECT_EQ(view.ViewRect(), kept);
    // The destination is a zero-size rectangle at the centre of the view (400,300), moved right by
    // the 4-pixel scroll.
    EXPECT_EQ(view.DestRect(), (TRect{404, 300, 404, 300}));
}

TEST_F(ZoomerFixture, ChangesOfThePictureBitmapReachTheView)
{
    Show(100, 100);
    // Resizing the bitmap in place, without a new SetGraphic, still widens the view.
    view.Picture().Bitmap().SetSize(300, 100);
    EXPECT_EQ(view.ViewWidth(), 300);
}

TEST_F(ZoomerFixture, GetCanvasOfAnEmptyPictureMakesABitmapOfTheViewSize)
{
    TCanvas& canvas = view.GetCanvas();
    (void)canvas;
    // The new bitmap takes the 800x600 size set in SetUp.
    ASSERT_NE(view.Picture().Graphic(), nullptr);
    EXPECT_EQ(view.Picture().Width(), 800);
    EXPECT_EQ(view.Picture().Height(), 600);
}

TEST_F(ZoomerFixture, GetCanvasRefusesAPictureOfAnotherKind)
{
    TGIFImage gif;
    QImage image(4, 4, QImage::Format_Indexed8);
    // One colour and a fill with index 0 make every pixel that colour.
    image.setColorTable({qRgb(0, 0, 0)});
    image.fill(0);
    gif.SetImage(image, std::nullopt);
    view.Picture().SetGraphic(&gif);
    try {
        (void)view.GetCanvas();
        FAIL() << "expected EInvalidOperation";
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Can only modify an image if it contains a bitmap"));
    }
    // After the refusal the picture still holds the GIF.
    EXPECT_EQ(view.Picture().Graphic()->ClassName(), std::string("TGIFImage"));
}

TEST_F(ZoomerFixture, TransparentSettingPassesToTheGraphic)
{
    Show(10, 10);
    view.SetTransparent(true);
    EXPECT_TRUE(view.Picture().Graphic()->Transparent());
    view.SetTransparent(false);
    EXPECT_FALSE(view.Picture().Graphic()->Transparent());
}
