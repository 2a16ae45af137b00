// What the mark window leaves out of a mark and what the compositor leaves
// out when the mark is burnt in come from one key decision.
#include "MarkTestSupport.h"

#include "compose/Compositor.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {
constexpr QRgb kGround = qRgb(255, 0, 255);

// 200 x 100: a dark blue block on white, in a grey frame two pixels wide.
// Shown at half size the frame is one pixel, and the shown copy's pixel
// (1, 1), where the window takes its key colour, is white; the source's own
// pixel (1, 1) is grey.
[[nodiscard]] QImage FramedLogo()
{
    QImage logo(200, 100, QImage::Format_RGB32);
    logo.fill(Qt::white);
    QPainter painter(&logo);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(128, 128, 128));
    painter.drawRect(0, 0, 200, 2);
    painter.drawRect(0, 98, 200, 2);
    painter.drawRect(0, 0, 2, 100);
    painter.drawRect(198, 0, 2, 100);
    painter.setBrush(QColor(20, 30, 120));
    painter.drawRect(40, 30, 120, 40);
    painter.end();
    return logo;
}

[[nodiscard]] bool Shows(QRgb composed)
{
    return std::max({std::abs(qRed(composed) - qRed(kGround)), std::abs(qGreen(composed) - qGreen(kGround)),
                     std::abs(qBlue(composed) - qBlue(kGround))}) > 64;
}

struct DepthCase {
    const char* what;
    bool reducedDepth;
};
void PrintTo(const DepthCase& c, std::ostream* out) { *out << c.what; }
} // namespace

class KeySeenAndBurnt : public MarkWindowFixture, public testing::TestWithParam<DepthCase> {};

TEST_P(KeySeenAndBurnt, LeaveOutTheSamePixelsOfAFramedLogoShownAtHalfSize)
{
    Create();
    TBitmap logo;
    logo.SetImage(FramedLogo());
    Window().SetMarkBitmap(logo);
    if (GetParam().reducedDepth)
        Window().ReducedDepthItem->trigger();
    Image().ZoomBy(-100);
    ASSERT_EQ(ShownSize(), QSize(100, 50));
    ASSERT_TRUE(Window().TransparentColor()) << "the window keys its mark";
    const QRgb windowKey = ToQRgb(Window().TransparentColorValue()) & RGB_MASK;
    const QImage shown = Image().Picture().Bitmap().Image().convertToFormat(QImage::Format_RGB32);

    TMarkSettings mark = Window().MarkForComposing();
    mark.opacity = 255;
    QImage ground(100, 50, QImage::Format_RGB32);
    ground.fill(kGround);
    const QImage burnt = ComposedPicture(ground, mark, {0, 0, 100, 50}).convertToFormat(QImage::Format_RGB32);

    int disagreements = 0;
    int leftOut = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x) {
            const bool windowShows = (shown.pixel(x, y) & RGB_MASK) != windowKey;
            leftOut += windowShows ? 0 : 1;
            if (windowShows != Shows(burnt.pixel(x, y))) {
                ADD_FAILURE() << "at " << x << "," << y << " the window " << (windowShows ? "shows" : "leaves out")
                              << " the pixel, the burnt-in mark does not";
                if (++disagreements == 10)
                    return;
            }
        }
    EXPECT_GT(leftOut, 1000) << "the white inside the frame is left out";
}

INSTANTIATE_TEST_SUITE_P(Depths, KeySeenAndBurnt,
                         testing::Values(DepthCase{"full colour", false}, DepthCase{"reduced colour depth", true}),
                         [](const testing::TestParamInfo<DepthCase>& info) {
                             return info.param.reducedDepth ? "ReducedColourDepth" : "FullColour";
                         });
