// The mark control on a plain layered window: picture changes drive the
// owner's border, size and colour key; zoom steps resample the source.
#include "MarkTestSupport.h"
#include "common/TestSupport.h"

#include "picture/formats/PngImage.h"
#include "picture/model/Error.h"
#include "picture/raster/raster.h"

#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// A 500x200 mark: black ground, a white bar and an orange block.
std::unique_ptr<TBitmap> SampleMark(int width = 500, int height = 200)
{
    // At 500 x 200 the white bar covers x 50 to 299 and y 50 to 99, and the orange block x 350 to
    // 449 and y 100 to 165; the rest is black, including (1, 1).
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(0, 0, 0));
    QPainter painter(&image);
    painter.fillRect(QRect(width / 10, height / 4, width / 2, height / 4), QColor(255, 255, 255));
    painter.fillRect(QRect(width * 7 / 10, height / 2, width / 5, height / 3), QColor(255, 128, 0));
    painter.end();
    // Returned by unique_ptr; tests pass *SampleMark() straight to SetMark, and such a temporary
    // lives until the end of that full expression.
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetImage(image);
    return bitmap;
}

// A picture kind that cannot be drawn: converting it fails.
class UndrawableGraphic : public TGraphic {
public:
    [[nodiscard]] int Width() const override { return 40; }
    [[nodiscard]] int Height() const override { return 30; }
    void Draw(QPainter&, const QRect&) const override { throw EPictureError(QStringLiteral("cannot draw")); }
    [[nodiscard]] std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<UndrawableGraphic>(); }
    void LoadFromStream(QIODevice&) override { }
    [[nodiscard]] const char* ClassName() const override { return "TUndrawable"; }
};
} // namespace

class MarkControlOnPlainOwner : public testing::Test {
protected:
    // Members are built in their order of declaration, so messages and owner exist before the
    // TMarkImage is built with them.
    MarkControlOnPlainOwner() : owner(Qt::Tool | Qt::FramelessWindowHint), image(new TMarkImage(owner, messages))
    {
        image->SetAutoSize(true);
        // Counts each picture change and checks that the control passes itself as the sender.
        image->OnPicChange = [this](TMarkImage& sender) {
            EXPECT_EQ(&sender, image);
            ++picChanges;
        };
    }
    // Every test sets the mark through this one call on the control's picture.
    void SetMark(const TGraphic& graphic) { image->Picture().SetGraphic(&graphic); }

    // Records what the control reports; the UndrawableGraphic test reads its text.
    RecordingMessages messages;
    TLayeredWindow owner;
    TMarkImage* image;
    int picChanges = 0;
};

// Checks the control's starting values, then shows that the first picture becomes the source,
// removes the owner's border and sizes the owner to it.
TEST_F(MarkControlOnPlainOwner, FirstPictureBecomesSourceAndSizesBorderlessOwner)
{
    EXPECT_EQ(image->Zoom(), 100);
    EXPECT_EQ(image->Shape(), rsRectangle);
    EXPECT_EQ(image->ColorDepth(), pfDevice);
    EXPECT_FALSE(image->Transparent());
    EXPECT_FALSE(image->Moveable());
    EXPECT_TRUE(image->SourceBitmap().Empty());
    EXPECT_EQ(image->SourceBitmap().PixelFormat(), pf32bit);

    owner.SetBorderStyle(bsSizeable);
    SetMark(*SampleMark());
    EXPECT_EQ(picChanges, 1);
    EXPECT_EQ(owner.BorderStyle(), bsNone);
    EXPECT_TRUE(owner.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(owner.AutoSize());
    EXPECT_EQ(image->geometry(), QRect(0, 0, 500, 200));
    EXPECT_EQ(owner.size(), QSize(500, 200));
    EXPECT_EQ(image->SourceBitmap().Width(), 500);

    // A later picture is shown but does not replace the source.
    SetMark(*SampleMark(100, 50));
    EXPECT_EQ(owner.size(), QSize(100, 50));
    EXPECT_EQ(image->SourceBitmap().Width(), 500);
    EXPECT_EQ(picChanges, 2);
}

// Clearing the picture gives back a sizeable border and raises no picture change; a new picture
// then removes the border again.
TEST_F(MarkControlOnPlainOwner, EmptyPictureGivesSizeableBorderWithoutPicChange)
{
    SetMark(*SampleMark());
    image->Picture().SetGraphic(nullptr);
    EXPECT_EQ(owner.BorderStyle(), bsSizeable);
    EXPECT_FALSE(owner.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(picChanges, 1);
    SetMark(*SampleMark());
    EXPECT_EQ(owner.BorderStyle(), bsNone);
    EXPECT_EQ(picChanges, 2);
}

// While disabled, a new picture neither counts as a change nor resizes the owner.
TEST_F(MarkControlOnPlainOwner, DisabledControlChangesNothing)
{
    SetMark(*SampleMark());
    image->setEnabled(false);
    SetMark(*SampleMark(100, 50));
    EXPECT_EQ(picChanges, 1);
    EXPECT_EQ(owner.size(), QSize(500, 200));
}

TEST_F(MarkControlOnPlainOwner, TransparentKeysOutThePixelAtOneOne)
{
    auto mark = SampleMark();
    // The key is read at (1, 1), not at the corner, so the white pixel at (0, 0) stays in the
    // window.
    mark->Canvas().SetPixel(0, 0, clWhite); // the corner is not the key
    SetMark(*mark);
    EXPECT_EQ(owner.Color(), clBtnFace);
    EXPECT_FALSE(owner.TransparentColor());

    image->SetTransparent(true);
    // Turning the key on counts as a picture change, and so does turning it off; setting the same
    // value again does not.
    EXPECT_EQ(picChanges, 2);
    EXPECT_EQ(owner.Color(), clBlack);
    EXPECT_EQ(owner.TransparentColorValue(), clBlack);
    EXPECT_TRUE(owner.TransparentColor());
    // The window's shape: drawn pixels in, black pixels out.
    EXPECT_TRUE(owner.mask().contains(QPoint(100, 60)));  // white bar
    EXPECT_TRUE(owner.mask().contains(QPoint(360, 110))); // orange block
    EXPECT_TRUE(owner.mask().contains(QPoint(0, 0)));     // the white corner
    EXPECT_FALSE(owner.mask().contains(QPoint(1, 1)));
    EXPECT_FALSE(owner.mask().contains(QPoint(450, 20)));

    image->SetTransparent(false);
    EXPECT_EQ(owner.Color(), clBtnFace);
    EXPECT_EQ(owner.TransparentColorValue(), clBtnFace);
    EXPECT_FALSE(owner.TransparentColor());
    // With the key off, the owner has no shape at all.
    EXPECT_TRUE(owner.mask().isEmpty());

    image->SetTransparent(false); // an equal value does nothing
    EXPECT_EQ(picChanges, 3);
}

TEST_F(MarkControlOnPlainOwner, ZoomStepsResampleFromSourceAndCount)
{
    SetMark(*SampleMark());
    // 500 x 200 with +10 is 510 x 204, since 200 * 510 / 500 = 204.
    image->ZoomBy(10);
    EXPECT_EQ(image->size(), QSize(510, 204));
    EXPECT_EQ(owner.size(), QSize(510, 204));
    image->ZoomBy(10);
    image->ZoomBy(-10);
    // The zoom counts steps: 100 + 10 + 10 - 10 = 110, and the picture is resampled from the
    // source at that zoom.
    EXPECT_EQ(image->Zoom(), 110);
    EXPECT_EQ(image->Picture().Width(), 510);
    EXPECT_EQ(image->Picture().Height(), 204);
    image->ZoomBy(-10);
    // ZoomBy(0) resamples at the current zoom without changing it.
    image->ZoomBy(0);
    EXPECT_EQ(image->Picture().Width(), 500);
    EXPECT_EQ(image->Picture().Height(), 200);
    // Back at the source's size, the pixels are the source's again, not a
    // resampling of a resampling.
    EXPECT_EQ(image->Picture().Bitmap().Image().convertToFormat(QImage::Format_RGB32),
              image->SourceBitmap().Image().convertToFormat(QImage::Format_RGB32));
}

TEST_F(MarkControlOnPlainOwner, ZoomOnEmptyPictureDoesNothing)
{
    image->ZoomBy(10);
    EXPECT_EQ(image->Zoom(), 100);
    EXPECT_TRUE(image->Picture().Bitmap().Empty());
}

TEST_F(MarkControlOnPlainOwner, ColourDepthTakesEffectAtTheNextZoom)
{
    SetMark(*SampleMark());
    image->ZoomBy(0);
    // The new depth is only stored; the picture keeps pfDevice until the next resampling.
    image->SetColorDepth(pf8bit);
    EXPECT_EQ(image->Picture().Bitmap().PixelFormat(), pfDevice);
    image->ZoomBy(0);
    EXPECT_EQ(image->Picture().Bitmap().PixelFormat(), pf8bit);
    // pf8bit shows as an indexed image, while the source stays 32-bit.
    EXPECT_EQ(image->Picture().Bitmap().Image().format(), QImage::Format_Indexed8);
    EXPECT_EQ(image->SourceBitmap().PixelFormat(), pf32bit);
}

TEST_F(MarkControlOnPlainOwner, OtherKindsOfPictureAreShownAsBitmaps)
{
    // A 32 x 32 PNG from pngsuite; the control turns it into a TBitmap, uses that as the source
    // and reports no message.
    TPNGObject png;
    QFile file(TestData(QStringLiteral("pngsuite/basn2c08.png")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    png.LoadFromStream(file);
    SetMark(png);
    ASSERT_NE(dynamic_cast<TBitmap*>(image->Picture().Graphic()), nullptr);
    EXPECT_EQ(image->Picture().Width(), 32);
    EXPECT_EQ(owner.size(), QSize(32, 32));
    EXPECT_EQ(image->SourceBitmap().Width(), 32);
    EXPECT_TRUE(messages.messages.isEmpty());
}

TEST_F(MarkControlOnPlainOwner, UnconvertiblePictureSaysNotAGoodGraphic)
{
    // A failed conversion still counts as one picture change, leaves the source empty and reports
    // the message exactly once.
    SetMark(UndrawableGraphic());
    EXPECT_EQ(messages.messages, QStringList{QStringLiteral("Not a good graphic!")});
    EXPECT_EQ(picChanges, 1);
    EXPECT_TRUE(image->SourceBitmap().Empty());
}

TEST_F(MarkControlOnPlainOwner, PressesThatDoNotDragStillReportTheButton)
{
    SetMark(*SampleMark());
    owner.move(300, 300);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    QList<Qt::MouseButton> pressed;
    // Records every press, whether or not it starts a drag.
    image->OnMouseDown = [&](Qt::MouseButton button, Qt::KeyboardModifiers, int, int) { pressed << button; };
    int moves = 0;
    // Counts requests for a system move instead of moving the window, and reports success.
    image->SetSystemMove([&](QWindow&) {
        ++moves;
        return true;
    });
    QTest::mousePress(image, Qt::LeftButton, {}, QPoint(100, 60));
    QTest::mouseRelease(image, Qt::LeftButton, {}, QPoint(100, 60));
    image->SetMoveable(true);
    // The first left press happened before SetMoveable(true), when the control was not moveable;
    // the right press comes after it, and neither may start a move.
    QTest::mousePress(image, Qt::RightButton, {}, QPoint(100, 60));
    QTest::mouseRelease(image, Qt::RightButton, {}, QPoint(100, 60));
    EXPECT_EQ(moves, 0);
    // A click, and a press that moves less than the drag distance: no move.
    QTest::mousePress(image, Qt::LeftButton, {}, QPoint(100, 60));
    QTest::mouseRelease(image, Qt::LeftButton, {}, QPoint(100, 60));
    QTest::mousePress(image, Qt::LeftButton, {}, QPoint(100, 60));
    // A move of 2 across and 1 down stays below the drag distance.
    QTest::mouseMove(image, QPoint(102, 61));
    QTest::mouseRelease(image, Qt::LeftButton, {}, QPoint(102, 61));
    EXPECT_EQ(moves, 0) << "a click leaves the window where it is";
    EXPECT_FALSE(image->FollowingMouse());
    QTest::mousePress(image, Qt::LeftButton, {}, QPoint(100, 60));
    QTest::mouseMove(image, QPoint(104, 60));
    QTest::mouseRelease(image, Qt::LeftButton, {}, QPoint(104, 60));
    EXPECT_EQ(moves, 1) << "four pixels with the button held begin the drag";
    // All five presses are reported, in order, whether or not they dragged.
    EXPECT_EQ(pressed, (QList<Qt::MouseButton>{Qt::LeftButton, Qt::RightButton, Qt::LeftButton, Qt::LeftButton,
                                               Qt::LeftButton}));
}

TEST_F(MarkControlOnPlainOwner, OwnerShowFiresOnShowWithTheControlAsSender)
{
    TMarkImage* sender = nullptr;
    // Fires when the owner is shown, with the control as the sender.
    image->OnShow = [&](TMarkImage& s) { sender = &s; };
    SetMark(*SampleMark());
    owner.show();
    EXPECT_EQ(sender, image);
}

TEST_F(MarkControlOnPlainOwner, PictureAllInTheKeyColourKeysOutTheWholeWindow)
{
    QImage black(50, 20, QImage::Format_RGB32);
    black.fill(qRgb(0, 0, 0));
    TBitmap bitmap;
    bitmap.SetImage(black);
    image->SetTransparent(true);
    SetMark(bitmap);
    EXPECT_TRUE(owner.TransparentColor());
    // A window shape, not the absence of one, and no pixel of the window in it.
    EXPECT_FALSE(owner.mask().isEmpty());
    EXPECT_TRUE((owner.mask() & QRegion(owner.rect())).isEmpty());
}

// Without a pixel at (1, 1) there is no key colour, so the owner keeps clBtnFace and has no shape.
TEST_F(MarkControlOnPlainOwner, PictureWithoutAPixelAtOneOneKeysNothingOut)
{
    QImage dot(1, 1, QImage::Format_RGB32);
    dot.fill(qRgb(255, 255, 255));
    TBitmap bitmap;
    bitmap.SetImage(dot);
    image->SetTransparent(true);
    SetMark(bitmap);
    EXPECT_FALSE(owner.TransparentColor());
    EXPECT_EQ(owner.Color(), clBtnFace);
    EXPECT_TRUE(owner.mask().isEmpty());
    // SetTransparent(true) on an empty control adds no picture change; the 1 comes from SetMark
    // alone.
    EXPECT_EQ(picChanges, 1);
}
