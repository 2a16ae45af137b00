// Mirrors of a bitmap in place: left to right, top to bottom, and both (the
// half turn), checked pixel by pixel against their definitions.
#include "RasterTestSupport.h"

#include "picture/model/Color.h"
#include "picture/raster/raster.h"

#include <gtest/gtest.h>

namespace {
// Gives the mirror's name for test messages. "?" is returned only for a value outside the three
// cases.
[[nodiscard]] const char* NameOf(TMirror mirror)
{
    switch (mirror) {
    case TMirror::Horizontal: return "Horizontal";
    case TMirror::Vertical: return "Vertical";
    case TMirror::Both: return "Both";
    }
    return "?";
}

// The mirror computed pixel by pixel from its definition.
QImage Expected(const QImage& source, TMirror mirror)
{
    // Works on a 32-bit copy, so indexed sources are compared against the 32-bit bitmap the mirror
    // produces.
    const QImage s = source.convertToFormat(QImage::Format_RGB32);
    QImage t(s.size(), QImage::Format_RGB32);
    // Both flips across both axes, so Horizontal and Both move x while Vertical and Both move y.
    // With width 5, x = 1 goes to 5 - 1 - 1 = 3 and x = 2 stays put.
    const bool acrossX = mirror != TMirror::Vertical;
    const bool acrossY = mirror != TMirror::Horizontal;
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            t.setPixel(acrossX ? s.width() - 1 - x : x, acrossY ? s.height() - 1 - y : y, s.pixel(x, y));
    return t;
}

// A picture size and a mirror. PrintTo shows a case as, for example, "5x3 Both" in failure
// messages.
struct MirrorCase {
    int width;
    int height;
    TMirror mirror;
    friend void PrintTo(const MirrorCase& c, std::ostream* out)
    {
        *out << c.width << "x" << c.height << " " << NameOf(c.mirror);
    }
};

class Mirror : public ::testing::TestWithParam<MirrorCase> {};

// Odd and even sides (the middle row or column stays in place), single rows
// and columns, and one large enough to be shared between threads.
TEST_P(Mirror, EveryPixelLandsWhereTheMirrorSends)
{
    const MirrorCase& c = GetParam();
    const QImage image = NumberedImage(c.width, c.height);
    TBitmap bitmap;
    bitmap.SetImage(image);
    MirrorBitmap(bitmap, c.mirror);
    // The mirror always leaves the bitmap in 32-bit format, whatever format the source had.
    EXPECT_EQ(bitmap.PixelFormat(), pf32bit);
    EXPECT_EQ(bitmap.Image(), Expected(image, c.mirror));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, Mirror,
    ::testing::Values(MirrorCase{1, 1, TMirror::Both}, MirrorCase{1, 7, TMirror::Horizontal},
                      MirrorCase{1, 7, TMirror::Vertical}, MirrorCase{9, 1, TMirror::Horizontal},
                      MirrorCase{9, 1, TMirror::Both}, MirrorCase{4, 4, TMirror::Vertical},
                      MirrorCase{5, 3, TMirror::Horizontal}, MirrorCase{5, 3, TMirror::Vertical},
                      MirrorCase{5, 3, TMirror::Both}, MirrorCase{6, 4, TMirror::Both},
                      MirrorCase{1031, 517, TMirror::Horizontal}, MirrorCase{1031, 517, TMirror::Vertical},
                      MirrorCase{1031, 517, TMirror::Both}));

// Each mirror is its own inverse, so applying it twice must give back the original image exactly.
TEST(MirrorBitmap, TwiceGivesThePixelsBack)
{
    const QImage image = NumberedImage(13, 6);
    for (TMirror mirror : {TMirror::Horizontal, TMirror::Vertical, TMirror::Both}) {
        TBitmap bitmap;
        bitmap.SetImage(image);
        MirrorBitmap(bitmap, mirror);
        MirrorBitmap(bitmap, mirror);
        EXPECT_EQ(bitmap.Image(), image) << NameOf(mirror);
    }
}

TEST(MirrorBitmap, PixelsSharedWithAnotherPictureStayThereUnmirrored)
{
    const QImage image = NumberedImage(7, 5);
    // Qt's implicit sharing lets kept and the bitmap start from the same pixel data. Mirroring in
    // place must detach rather than write through that shared data.
    const QImage kept = image; // shares the pixels
    TBitmap bitmap;
    bitmap.SetImage(image);
    MirrorBitmap(bitmap, TMirror::Both);
    EXPECT_EQ(kept, NumberedImage(7, 5));
    EXPECT_EQ(bitmap.Image(), Expected(kept, TMirror::Both));
}

// The mirror must keep the fixed transparent colour and mode and fire OnChange. At least one
// notification is required, not exactly one.
TEST(MirrorBitmap, KeepsTransparencyAndNotifies)
{
    const auto bitmap = Bitmap32(3, 2, {Grey(1), Grey(2), Grey(3), Grey(4), Grey(5), Grey(6)});
    bitmap->SetTransparentColor(RGBColor(2, 2, 2));
    bitmap->SetTransparent(true);
    int changes = 0;
    bitmap->OnChange = [&] { ++changes; };
    MirrorBitmap(*bitmap, TMirror::Horizontal);
    EXPECT_TRUE(bitmap->Transparent());
    EXPECT_EQ(bitmap->TransparentMode(), tmFixed);
    EXPECT_EQ(bitmap->TransparentColor(), RGBColor(2, 2, 2));
    EXPECT_GE(changes, 1);
}

TEST(MirrorBitmap, EightBitBitmapBecomes32BitAndEmptyStaysEmpty)
{
    QImage image(3, 2, QImage::Format_Indexed8);
    QList<QRgb> table(256, qRgb(0, 0, 0));
    table[1] = qRgb(255, 0, 0);
    image.setColorTable(table);
    // Every index is set to 0 (black) and one pixel to 1 (red), so the vertical mirror must move
    // the single red pixel from the top row to the bottom.
    image.fill(0);
    image.setPixel(0, 0, 1);
    TBitmap bitmap;
    bitmap.SetImage(image);
    MirrorBitmap(bitmap, TMirror::Vertical);
    EXPECT_EQ(bitmap.PixelFormat(), pf32bit);
    EXPECT_EQ(bitmap.Image(), Expected(image, TMirror::Vertical));

    // A bitmap with no pixels goes through the mirror without throwing and stays empty.
    TBitmap empty;
    MirrorBitmap(empty, TMirror::Both);
    EXPECT_TRUE(empty.Empty());
}
} // namespace
