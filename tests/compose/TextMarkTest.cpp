// A text mark: drawn as outlines at the size it is laid at (never a small
// picture enlarged), in the font asked for or a named stand-in, its lines
// aligned, its outline and shadow where they belong.
#include "compose/TextMarkSource.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace {
constexpr QRgb kGround = qRgb(120, 130, 140);

[[nodiscard]] TTextMark WhiteWithDarkOutline(const char* text)
{
    TTextMark mark;
    mark.text = QString::fromUtf8(text);
    mark.family = QStringLiteral("DejaVu Sans");
    mark.style = QStringLiteral("Bold");
    mark.colour = Qt::white;
    mark.outline = {QColor(20, 20, 30), 0.06};
    return mark;
}

[[nodiscard]] QImage Ground(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(kGround);
    return picture;
}

// The text drawn straight onto the picture at the target's size with a
// painter of its own, from the same outlines: what the burnt-in text must
// look like.
[[nodiscard]] QImage DrawnDirectly(const QImage& picture, const TTextMark& text, const TRect& target)
{
    const TTextShape shape(text);
    QImage result = picture.copy();
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.translate(target.Left, target.Top);
    painter.scale(target.Width() / shape.Size().width(), target.Height() / shape.Size().height());
    QPainterPathStroker stroker;
    stroker.setWidth(2 * text.outline.width * shape.LineHeight());
    stroker.setJoinStyle(Qt::RoundJoin);
    stroker.setCapStyle(Qt::RoundCap);
    painter.setBrush(text.outline.colour);
    painter.drawPath(stroker.createStroke(shape.Glyphs()));
    painter.setBrush(text.colour);
    painter.drawPath(shape.Glyphs());
    return result;
}

[[nodiscard]] int LargestDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

// How sharp the edges are: the sum of the steepest step each row takes
// between neighbouring pixels in the green channel. Blur from enlarging
// spreads every step over several pixels and lowers it.
[[nodiscard]] long long EdgeSteepness(const QImage& image, const TRect& area)
{
    long long sum = 0;
    for (int y = area.Top; y < area.Bottom; ++y) {
        int steepest = 0;
        for (int x = area.Left + 1; x < area.Right; ++x)
            steepest = std::max(steepest, std::abs(qGreen(image.pixel(x, y)) - qGreen(image.pixel(x - 1, y))));
        sum += steepest;
    }
    return sum;
}

// The columns [first, last] that hold ink (anything but the ground) in the rows [top, bottom).
[[nodiscard]] std::pair<int, int> InkColumns(const QImage& layer, int top, int bottom)
{
    int first = layer.width(), last = -1;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < layer.width(); ++x)
            if (qAlpha(layer.pixel(x, y)) > 128) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}
} // namespace

TEST(TextMark, BurntInAtFullSizeIsTheTextDrawnAtThatSizeAsSharpAsIt)
{
    const TTextMark text = WhiteWithDarkOutline("© Alex Rivera 2026");
    const TMarkSettings mark = TextMarkSettings(text, 255);
    ASSERT_FALSE(mark.source.isNull());
    // The source is small (a 64-pixel line); the text laid on a 6000-pixel
    // photo about ten times as large.
    const QImage picture = Ground(6200, 800);
    const int width = 6000;
    const int height = static_cast<int>(std::lround(width * double(mark.source.height()) / mark.source.width()));
    const TRect target{100, 100, 100 + width, 100 + height};
    ASSERT_GT(height, 8 * mark.source.height()) << "the test enlarges the source many times";

    const QImage burnt = ComposedPicture(picture, mark, target);
    const QImage direct = DrawnDirectly(picture, text, target);
    EXPECT_LE(LargestDifference(burnt, direct), 2);
    const long long sharpBurnt = EdgeSteepness(burnt, target);
    const long long sharpDirect = EdgeSteepness(direct, target);
    EXPECT_GE(sharpBurnt * 100, sharpDirect * 97) << "edges as steep as the text drawn at that size";

    // What the test tells apart: the small source enlarged to the same size.
    TMarkSettings enlarged = mark;
    enlarged.text = {};
    const QImage blurred = ComposedPicture(picture, enlarged, target);
    EXPECT_GT(LargestDifference(blurred, direct), 40);
    EXPECT_LT(EdgeSteepness(blurred, target) * 100, sharpDirect * 60);
}

struct FontCase {
    const char* what;
    const char* family;
    const char* style;
    bool asAsked;
    const char* usedFamily; // nullptr: any but the one asked for
};

void PrintTo(const FontCase& c, std::ostream* out) { *out << c.what; }

class FontOfATextMark : public testing::TestWithParam<FontCase> {};

TEST_P(FontOfATextMark, IsTheOneAskedForOrSaysWhichStandsIn)
{
    const FontCase& c = GetParam();
    const TFontChoice choice = ChosenFont(QString::fromUtf8(c.family), QString::fromUtf8(c.style));
    EXPECT_EQ(choice.asAsked, c.asAsked);
    EXPECT_FALSE(choice.family.isEmpty()) << "a stand-in is named";
    if (c.usedFamily) {
        EXPECT_EQ(choice.family, QString::fromUtf8(c.usedFamily));
    } else {
        EXPECT_NE(choice.family.toLower(), QString::fromUtf8(c.family).toLower());
    }
    if (c.asAsked && *c.style) {
        EXPECT_EQ(choice.style.toLower(), QString::fromUtf8(c.style).toLower());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FontOfATextMark,
    testing::Values(FontCase{"family and style known", "DejaVu Sans", "Bold", true, "DejaVu Sans"},
                    FontCase{"family in other capitals", "dejavu serif", "", true, "DejaVu Serif"},
                    FontCase{"family unknown", "No Such Family Anywhere", "", false, nullptr},
                    FontCase{"style unknown in a known family", "DejaVu Sans", "Ultra Wobbly", false,
                             "DejaVu Sans"}));

TEST(TextMark, BoldLettersAreWiderThanTheRegularOnes)
{
    TTextMark text = WhiteWithDarkOutline("Wide words");
    text.outline.width = 0;
    const QImage bold = TextPicture(text, 64);
    text.style = QStringLiteral("Book");
    const QImage book = TextPicture(text, 64);
    ASSERT_FALSE(bold.isNull());
    ASSERT_FALSE(book.isNull());
    EXPECT_GT(bold.width(), book.width() + 10) << "the style asked for is the one drawn";
}

struct AlignCase {
    TTextAlignment alignment;
    const char* what;
};

void PrintTo(const AlignCase& c, std::ostream* out) { *out << c.what; }

class LinesOfATextMark : public testing::TestWithParam<AlignCase> {};

TEST_P(LinesOfATextMark, AreAlignedAsAsked)
{
    TTextMark text = WhiteWithDarkOutline("MMMMMMMM\nII");
    text.outline.width = 0;
    text.alignment = GetParam().alignment;
    const QImage drawn = TextPicture(text, 64);
    ASSERT_FALSE(drawn.isNull());
    const auto [longFirst, longLast] = InkColumns(drawn, 0, drawn.height() / 2);
    const auto [shortFirst, shortLast] = InkColumns(drawn, drawn.height() / 2, drawn.height());
    ASSERT_LT(shortLast - shortFirst, (longLast - longFirst) / 2) << "two lines, one short";
    switch (GetParam().alignment) {
    case TTextAlignment::Left: EXPECT_NEAR(shortFirst, longFirst, 6); break;
    case TTextAlignment::Right: EXPECT_NEAR(shortLast, longLast, 6); break;
    case TTextAlignment::Centre: EXPECT_NEAR(shortFirst + shortLast, longFirst + longLast, 6); break;
    }
}

INSTANTIATE_TEST_SUITE_P(Alignments, LinesOfATextMark,
                         testing::Values(AlignCase{TTextAlignment::Left, "left"},
                                         AlignCase{TTextAlignment::Centre, "centre"},
                                         AlignCase{TTextAlignment::Right, "right"}));

TEST(TextMark, OutlineIsAsWideAsItsShareOfTheLineAtEverySize)
{
    TTextMark text = WhiteWithDarkOutline("I");
    text.family = QStringLiteral("DejaVu Sans");
    text.style = QStringLiteral("Book");
    text.outline = {QColor(0, 0, 0), 0.1};
    for (const double line : {40.0, 160.0}) {
        SCOPED_TRACE(line);
        const QImage drawn = TextPicture(text, line);
        // Across the middle row of the bar: dark, white, dark.
        const int y = drawn.height() / 2;
        int dark = 0;
        int white = 0;
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb p = drawn.pixel(x, y);
            if (qAlpha(p) > 200 && qRed(p) < 60)
                ++dark;
            if (qAlpha(p) > 200 && qRed(p) > 200)
                ++white;
        }
        EXPECT_NEAR(dark, 2 * 0.1 * line, 3) << "the band on both sides of the bar";
        EXPECT_GT(white, 0);
    }
    text.outline.width = 0;
    const QImage plain = TextPicture(text, 80);
    for (int x = 0; x < plain.width(); ++x) {
        const QRgb p = plain.pixel(x, plain.height() / 2);
        ASSERT_FALSE(qAlpha(p) > 200 && qRed(p) < 60) << "no outline asked, none drawn";
    }
}

TEST(TextMark, ShadowFallsByItsOffsetAndIsSoftened)
{
    TTextMark text = WhiteWithDarkOutline("I");
    text.outline.width = 0;
    text.shadow = {true, QColor(0, 0, 0), 0.2, 0.0, 0.05};
    const QImage drawn = TextPicture(text, 100);
    const int y = drawn.height() / 2;
    const auto [first, last] = InkColumns(drawn, y, y + 1);
    // The bar is white; right of it lies the shadow, left of it nothing.
    int shadowRight = 0;
    for (int x = last; x >= 0 && !(qRed(drawn.pixel(x, y)) > 200 && qAlpha(drawn.pixel(x, y)) > 200); --x)
        ++shadowRight;
    EXPECT_GT(shadowRight, 10) << "about 20 pixels of shadow right of the bar";
    int whiteFirst = first;
    while (whiteFirst < drawn.width() && qRed(drawn.pixel(whiteFirst, y)) < 200)
        ++whiteFirst;
    EXPECT_LE(whiteFirst - first, 3) << "no shadow left of the bar";
    // Softened: the shadow's alpha fades over several pixels at its far edge.
    int fading = 0;
    for (int x = last; x > last - 30 && x >= 0; --x) {
        const int a = qAlpha(drawn.pixel(x, y));
        if (a > 10 && a < 245)
            ++fading;
    }
    EXPECT_GE(fading, 3);
}

TEST(TextMark, TurnedKeepsItsCentreAndIsDrawnTurnedNotResampled)
{
    const TTextMark text = WhiteWithDarkOutline("Proof");
    TMarkSettings mark = TextMarkSettings(text, 255);
    mark.degrees = 90;
    const TRect target{200, 100, 600, 100 + 400 * mark.source.height() / mark.source.width()};
    const TRect drawn = DrawnRect(mark, target);
    EXPECT_EQ(drawn.Width(), target.Height());
    EXPECT_EQ(drawn.Height(), target.Width());
    EXPECT_NEAR((drawn.Left + drawn.Right) / 2.0, (target.Left + target.Right) / 2.0, 1);
    EXPECT_NEAR((drawn.Top + drawn.Bottom) / 2.0, (target.Top + target.Bottom) / 2.0, 1);
    // A quarter turn of the unturned layer, pixel for pixel near enough: the
    // outlines were turned, the pixels not blurred.
    TMarkSettings straight = mark;
    straight.degrees = 0;
    const QImage turned = MarkLayer(mark, target.Width(), target.Height());
    const QImage quarter = MarkLayer(straight, target.Width(), target.Height()).transformed(QTransform().rotate(90));
    ASSERT_EQ(turned.size(), quarter.size());
    EXPECT_LE(LargestDifference(turned, quarter), 8);
}
