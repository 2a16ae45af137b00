// A turned picture mark: resampled once into the box around it, its
// centre where the placement put the unturned mark.
#include "compose/Compositor.h"

#include <gtest/gtest.h>

namespace {
constexpr QRgb kGround = qRgb(30, 60, 90);
constexpr QRgb kInk = qRgb(250, 250, 250);
} // namespace

TEST(TurnedMark, KeepsItsCentreAndTakesTheBoxAroundIt)
{
    QImage bar(40, 10, QImage::Format_RGB32);
    bar.fill(kInk);
    TMarkSettings mark{bar, {}, 255};
    mark.degrees = 90;
    QImage ground(200, 200, QImage::Format_RGB32);
    ground.fill(kGround);
    const QImage result = ComposedPicture(ground, mark, {80, 95, 120, 105});
    // Upright now: 10 wide, 40 high, about (100, 100).
    EXPECT_EQ(result.pixel(100, 84), kInk);
    EXPECT_EQ(result.pixel(100, 116), kInk);
    EXPECT_EQ(result.pixel(85, 100), kGround);
    EXPECT_EQ(result.pixel(115, 100), kGround);
    EXPECT_EQ(result.pixel(100, 70), kGround);
}
