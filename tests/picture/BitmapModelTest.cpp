// The picture model: size changes, copies, transparency and the holder.
#include "picture/formats/GifImage.h"
#include "picture/model/Bitmap.h"
#include "picture/model/Picture.h"

#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

namespace {
// An RGB32 bitmap of one colour, built through SetImage.
std::unique_ptr<TBitmap> MakeBitmap(int w, int h, QRgb fill)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(fill);
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetImage(image);
    return bitmap;
}
} // namespace

TEST(BitmapSize, GrowingKeepsPixelsAndFillsWithBrushColour)
{
    auto bitmapPtr = MakeBitmap(2, 2, qRgb(10, 20, 30));
    TBitmap& bitmap = *bitmapPtr;
    bitmap.Canvas().Brush.Color = RGBColor(200, 100, 50);
    // Growing 2 by 2 to 4 by 3 keeps the old pixels at (0..1, 0..1); (3, 0) and (0, 2) are new and
    // take the canvas brush colour.
    bitmap.SetSize(4, 3);
    ASSERT_EQ(bitmap.Width(), 4);
    ASSERT_EQ(bitmap.Height(), 3);
    EXPECT_EQ(bitmap.Image().pixel(1, 1), qRgb(10, 20, 30));
    EXPECT_EQ(bitmap.Image().pixel(3, 0), qRgb(200, 100, 50));
    EXPECT_EQ(bitmap.Image().pixel(0, 2), qRgb(200, 100, 50));
}

TEST(BitmapSize, NewBitmapGrowsWhiteAndInItsPixelFormat)
{
    TBitmap bitmap;
    // With no image yet, pf24bit must show up as Format_BGR888 once a size is set, and new pixels
    // are white.
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetWidth(3);
    bitmap.SetHeight(2);
    EXPECT_EQ(bitmap.PixelFormat(), pf24bit);
    EXPECT_EQ(bitmap.Image().format(), QImage::Format_BGR888);
    EXPECT_EQ(bitmap.Image().pixel(2, 1), qRgb(255, 255, 255));
}

TEST(BitmapSize, ShrinkingToZeroEmptiesTheBitmap)
{
    auto bitmapPtr = MakeBitmap(5, 5, qRgb(1, 2, 3));
    TBitmap& bitmap = *bitmapPtr;
    // A height of 0 empties the bitmap even though the width stays 5.
    bitmap.SetHeight(0);
    EXPECT_TRUE(bitmap.Empty());
}

TEST(BitmapAssign, CopiesEverythingAndStaysIndependent)
{
    QImage indexed(3, 2, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 0, 255)});
    indexed.fill(1);
    TBitmap source;
    // A table of three colours in an 8-bit indexed image; the copy's check below expects pf4bit
    // for it.
    source.SetImage(indexed);
    // Setting a transparent colour switches the mode to tmFixed, as the transparency test shows.
    source.SetTransparentColor(RGBColor(255, 0, 0));
    source.SetTransparent(true);

    TBitmap copy;
    copy.Assign(source);
    EXPECT_EQ(copy.Width(), 3);
    EXPECT_EQ(copy.Height(), 2);
    EXPECT_EQ(copy.PixelFormat(), pf4bit);
    EXPECT_EQ(copy.Palette(), source.Palette());
    EXPECT_TRUE(copy.Transparent());
    EXPECT_EQ(copy.TransparentMode(), tmFixed);
    EXPECT_EQ(copy.TransparentColor(), RGBColor(255, 0, 0));

    // Storage may be shared, but a change to one side never reaches the other.
    source.Canvas().SetPixel(0, 0, RGBColor(0, 0, 255));
    // Drawing on the source after Assign must not reach the copy, even if their pixel storage was
    // shared.
    EXPECT_EQ(copy.Canvas().Pixel(0, 0), RGBColor(255, 0, 0));
    // Index 2 is blue in the table; a write through ScanLine into the copy must not reach the
    // source either.
    copy.ScanLine(1)[2] = 2;
    EXPECT_EQ(source.Canvas().Pixel(2, 1), RGBColor(255, 0, 0));
}

TEST(BitmapTransparency, AutomaticModeTakesTheBottomLeftPixel)
{
    auto bitmapPtr = MakeBitmap(4, 4, qRgb(9, 9, 9));
    TBitmap& bitmap = *bitmapPtr;
    // The bottom-left pixel of a 4 by 4 bitmap is (0, 3); tmAuto takes its colour.
    bitmap.Canvas().SetPixel(0, 3, RGBColor(1, 2, 3));
    EXPECT_EQ(bitmap.TransparentMode(), tmAuto);
    EXPECT_EQ(bitmap.TransparentColor(), RGBColor(1, 2, 3));
    bitmap.SetTransparentColor(clWhite);
    EXPECT_EQ(bitmap.TransparentMode(), tmFixed);
    // Going back to tmAuto drops the fixed white and takes the bottom-left pixel again.
    bitmap.SetTransparentMode(tmAuto);
    EXPECT_EQ(bitmap.TransparentColor(), RGBColor(1, 2, 3)) << "the automatic mode drops a fixed colour";
}

TEST(BitmapChange, EveryKindOfChangeNotifies)
{
    auto bitmapPtr = MakeBitmap(2, 2, qRgb(0, 0, 0));
    TBitmap& bitmap = *bitmapPtr;
    int changes = 0;
    bitmap.OnChange = [&] { ++changes; };
    bitmap.Canvas().FillRect({0, 0, 1, 1});
    bitmap.SetSize(3, 3);
    bitmap.SetPixelFormat(pf24bit);
    bitmap.Assign(*MakeBitmap(1, 1, qRgb(1, 1, 1)));
    // Drawing, resizing, changing the pixel format and assigning each notify exactly once, four in
    // all.
    EXPECT_EQ(changes, 4);
}

TEST(CanvasOnPaletteBitmap, DrawingKeepsThePixelFormatAndPalette)
{
    QImage indexed(4, 4, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    indexed.fill(0);
    TBitmap bitmap;
    bitmap.SetImage(indexed);
    bitmap.Canvas().Brush.Color = clWhite;
    // Filling an indexed bitmap writes the palette index of white (1) in place and keeps
    // Format_Indexed8; (2, 2) lies in the rectangle and (0, 0) outside it.
    bitmap.Canvas().FillRect({1, 1, 3, 3});
    EXPECT_EQ(bitmap.Image().format(), QImage::Format_Indexed8);
    EXPECT_EQ(bitmap.Image().pixelIndex(2, 2), 1);
    EXPECT_EQ(bitmap.Image().pixelIndex(0, 0), 0);
}

TEST(PictureHolder, StoresACopyOfTheGraphic)
{
    auto bitmapPtr = MakeBitmap(3, 3, qRgb(5, 5, 5));
    TBitmap& bitmap = *bitmapPtr;
    TPicture picture;
    // SetGraphic stores a copy, so drawing on the bitmap afterwards leaves the held picture at its
    // old colour.
    picture.SetGraphic(&bitmap);
    bitmap.Canvas().SetPixel(0, 0, clWhite);
    EXPECT_EQ(picture.Bitmap().Canvas().Pixel(0, 0), RGBColor(5, 5, 5));
}

TEST(PictureHolder, BitmapAccessorReplacesAnotherKindWithAnEmptyBitmapAndNotifies)
{
    // The GIF resource at QPX_SOURCE_DIR, 597 by 550, gives the holder a graphic that is not a
    // bitmap.
    QFile resource(QStringLiteral(QPX_SOURCE_DIR "/resources/IMG_1"));
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    TGIFImage gif;
    gif.LoadFromStream(resource);
    ASSERT_EQ(gif.Width(), 597);
    ASSERT_EQ(gif.Height(), 550);

    TPicture picture;
    picture.SetGraphic(&gif);
    int changes = 0;
    picture.OnChange = [&] { ++changes; };
    // Asking a holder of a GIF for its bitmap swaps in an empty bitmap, which becomes the held
    // graphic and notifies once.
    TBitmap& bitmap = picture.Bitmap();
    EXPECT_TRUE(bitmap.Empty());
    EXPECT_EQ(picture.Graphic(), &bitmap);
    EXPECT_EQ(changes, 1);
    (void)picture.Bitmap();
    EXPECT_EQ(changes, 1) << "a bitmap is handed out as it is";
}

TEST(PictureHolder, ChangesOfTheHeldBitmapReachTheHolder)
{
    TPicture picture;
    TBitmap& bitmap = picture.Bitmap();
    int changes = 0;
    picture.OnChange = [&] { ++changes; };
    // The holder forwards its bitmap's own changes: one resize and one fill give two
    // notifications.
    bitmap.SetSize(10, 10);
    bitmap.Canvas().FillRect({0, 0, 5, 5});
    EXPECT_EQ(changes, 2);
}

TEST(DefaultPicture, IsATwoColourGifWithABlackTransparentGround)
{
    QFile resource(QStringLiteral(QPX_SOURCE_DIR "/resources/IMG_1"));
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    const DecodedGif gif = ReadGif(resource.readAll());
    ASSERT_TRUE(gif.transparentColor.has_value());
    EXPECT_EQ(*gif.transparentColor, clBlack);
    QSet<QRgb> colours;
    for (int y = 0; y < gif.image.height(); ++y)
        for (int x = 0; x < gif.image.width(); ++x)
            colours.insert(gif.image.pixel(x, y) | 0xFF000000u);
    EXPECT_EQ(colours, (QSet<QRgb>{qRgb(0, 0, 0), qRgb(128, 128, 128)}));
}
