// The soft key on logos as they come: a JPEG on a black ground, whose ground
// is not quite black, and an antialiased logo flattened onto black, whose
// edges hold the ground's colour. The exact key on the same pictures shows
// what the soft key mends.
#include "LogoPictures.h"

#include "compose/Compositor.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <vector>

namespace {
constexpr int kWidth = 500;
constexpr int kHeight = 200;

[[nodiscard]] int Difference(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// The ground of a logo: pixels at least one JPEG block (8 pixels) away from
// any pixel of the drawing. Nearer ones share a block with an edge, and the
// JPEG's ringing there belongs to the edge.
[[nodiscard]] std::vector<QPoint> GroundOf(const QImage& logo)
{
    std::vector<bool> near(static_cast<std::size_t>(logo.width() * logo.height()), false);
    for (int y = 0; y < logo.height(); ++y)
        for (int x = 0; x < logo.width(); ++x)
            if (qAlpha(logo.pixel(x, y)) != 0)
                for (int j = std::max(0, y - 7); j <= std::min(logo.height() - 1, y + 7); ++j)
                    for (int i = std::max(0, x - 7); i <= std::min(logo.width() - 1, x + 7); ++i)
                        near[static_cast<std::size_t>(j * logo.width() + i)] = true;
    std::vector<QPoint> ground;
    for (int y = 0; y < logo.height(); ++y)
        for (int x = 0; x < logo.width(); ++x)
            if (!near[static_cast<std::size_t>(y * logo.width() + x)])
                ground.emplace_back(x, y);
    return ground;
}

[[nodiscard]] double VisibleShare(const QImage& keyed, const std::vector<QPoint>& ground)
{
    int visible = 0;
    for (const QPoint& p : ground)
        if (qAlpha(keyed.pixel(p)) != 0)
            ++visible;
    return static_cast<double>(visible) / static_cast<double>(ground.size());
}

[[nodiscard]] QImage White()
{
    QImage white(kWidth, kHeight, QImage::Format_RGB32);
    white.fill(Qt::white);
    return white;
}

// The worst difference, over the logo's antialiased edge pixels, between the
// mark composed over white and the true-alpha logo composed over white.
[[nodiscard]] int WorstEdge(const QImage& logo, const TMarkSettings& mark)
{
    const TRect all{0, 0, kWidth, kHeight};
    const QImage ours = ComposedPicture(White(), mark, all);
    const QImage truth = ComposedPicture(White(), {logo, {}, 255}, all);
    int worst = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (const int a = qAlpha(logo.pixel(x, y)); a != 0 && a != 255)
                worst = std::max(worst, Difference(ours.pixel(x, y), truth.pixel(x, y)));
    return worst;
}
} // namespace

TEST(SoftKey, LeavesTheNoisyGroundOfAJpegLogoOut)
{
    const QImage logo = TrueAlphaLogo(kWidth, kHeight);
    const QImage jpeg = ThroughJpeg(OnGround(logo, Qt::black), 75);
    const std::vector<QPoint> ground = GroundOf(logo);
    ASSERT_GT(ground.size(), 20000u);

    const TMarkKey soft = KeyFor(jpeg, true, true);
    ASSERT_EQ(soft.mode, TKeyMode::Soft);
    EXPECT_EQ(soft.colour & RGB_MASK, 0u) << "keyed by the black ground";
    EXPECT_LT(VisibleShare(KeyedMark(jpeg, soft), ground), 0.001);
    EXPECT_GT(VisibleShare(KeyedMark(jpeg, KeyFor(jpeg, true, false)), ground), 0.01)
        << "the exact key leaves the JPEG's noise on the ground";
}

TEST(SoftKey, UnblendsEdgesFromTheGroundSoTheyShowNoFringe)
{
    const QImage logo = TrueAlphaLogo(kWidth, kHeight);
    const QImage flat = OnGround(logo, Qt::black);
    EXPECT_LE(WorstEdge(logo, {flat, KeyFor(flat, true, true), 255}), 8);
    EXPECT_GT(WorstEdge(logo, {flat, KeyFor(flat, true, false), 255}), 60)
        << "the exact key keeps the black in the edges: a dark fringe over white";
}

TEST(SoftKey, KeepsSolidColoursAndUnblendsFromAGroundThatIsNotBlack)
{
    // A grey bar and an orange bar with antialiased ends on a light blue
    // ground: the solid parts keep their colour and full alpha, the ground goes.
    const QColor ground(170, 200, 230);
    QImage logo(60, 20, QImage::Format_ARGB32_Premultiplied);
    logo.fill(Qt::transparent);
    {
        QPainter painter(&logo);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(QRectF(5.5, 4, 20, 12), QColor(128, 128, 128));
        painter.fillRect(QRectF(32.5, 4, 20, 12), QColor(255, 128, 0));
    }
    const QImage truth = logo.convertToFormat(QImage::Format_ARGB32);
    const QImage flat = OnGround(truth, ground);
    const QImage keyed = KeyedMark(flat, KeyFor(flat, true, true));
    EXPECT_EQ(keyed.pixel(1, 1), 0u) << "ground";
    EXPECT_EQ(keyed.pixel(15, 10), qRgb(128, 128, 128)) << "solid grey stays opaque grey";
    EXPECT_EQ(keyed.pixel(40, 10), qRgb(255, 128, 0)) << "solid orange stays opaque orange";
    for (const int x : {5, 25, 32, 52}) {
        const QRgb edge = keyed.pixel(x, 10);
        EXPECT_NEAR(qAlpha(edge), 128, 3) << "the half-covered column " << x << " keeps half";
        EXPECT_LE(Difference(qUnpremultiply(edge), truth.pixel(x + (x == 5 || x == 32 ? 1 : -1), 10)), 3)
            << "and the bar's own colour, without the ground's, at column " << x;
    }
}
