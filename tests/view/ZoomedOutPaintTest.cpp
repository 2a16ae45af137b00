// What the view paints at the zoomed-out sizes where it draws from halved
// copies of the picture: the picture fills every pixel of ViewRect, and the
// window's colour shows nowhere inside it (a strip of it would be burnt into
// the picture by "Apply mark to image" and "Capture window").

#include "picture/model/Bitmap.h"
#include "view/Zoomer.h"

#include <gtest/gtest.h>

namespace {
constexpr QRgb kWindowColour = qRgb(0, 0, 255);
constexpr QRgb kRed = qRgb(255, 0, 0);
constexpr QRgb kGreen = qRgb(0, 255, 0);

enum class Fit { Zoom, Proportional, StretchAlone };

// Solid red, or one-pixel stripes of red and green that run across (rows)
// or down (columns): stripes show whether an axis kept its detail, since a
// halved copy mixes them into another colour.
enum class Content { Solid, RowStripes, ColumnStripes };

struct PaintCase {
    const char* label;
    QSize picture;
    Fit fit;
    int zoom = 100;
    Content content = Content::Solid;
};

void PrintTo(const PaintCase& c, std::ostream* os) { *os << c.label; }

[[nodiscard]] QImage Picture(QSize size, Content content)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(kRed);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            if ((content == Content::RowStripes && y % 2 == 1) || (content == Content::ColumnStripes && x % 2 == 1))
                image.setPixel(x, y, kGreen);
    return image;
}

class ZoomedOutPicture : public testing::TestWithParam<PaintCase> {};

TEST_P(ZoomedOutPicture, FillsEveryPixelOfItsViewRectAndNoOther)
{
    const PaintCase& c = GetParam();
    TZoomer view;
    view.resize(800, 600);
    view.SetCenter(true);
    view.SetProportional(c.fit == Fit::Proportional);
    view.SetStretch(c.fit == Fit::StretchAlone);
    TBitmap bitmap;
    bitmap.SetImage(Picture(c.picture, c.content));
    view.Picture().SetGraphic(&bitmap);
    view.SetZoomPercent(c.zoom);

    QImage painted(view.size(), QImage::Format_RGB32);
    painted.fill(kWindowColour);
    view.render(&painted, QPoint(), QRegion(), QWidget::DrawChildren);

    const QRect inside = view.ViewRect().ToQRect();
    ASSERT_TRUE(QRect(QPoint(0, 0), view.size()).contains(inside)) << "the cases fit the view";
    int wrong = 0;
    QString first;
    for (int y = 0; y < painted.height(); ++y)
        for (int x = 0; x < painted.width(); ++x) {
            const QRgb p = painted.pixel(x, y) & RGB_MASK;
            const bool ok = !inside.contains(x, y) ? p == (kWindowColour & RGB_MASK)
                            : c.content == Content::Solid
                                ? p == (kRed & RGB_MASK)
                                : p == (kRed & RGB_MASK) || p == (kGreen & RGB_MASK);
            if (!ok && wrong++ == 0)
                first = QStringLiteral("%1,%2 is %3").arg(x).arg(y).arg(p, 6, 16, QLatin1Char('0'));
        }
    EXPECT_EQ(wrong, 0) << "ViewRect " << inside.x() << "," << inside.y() << " " << inside.width() << "x"
                        << inside.height() << "; first wrong pixel " << first.toStdString();
}

// The sizes and zooms at which a strip of window colour was seen, and
// stretched pictures reduced on one axis and enlarged on the other.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ZoomedOutPicture,
    testing::Values(PaintCase{"Proportional3999x2999", {3999, 2999}, Fit::Proportional},
                    PaintCase{"Zoom20Of1599x1199", {1599, 1199}, Fit::Zoom, 20},
                    PaintCase{"Zoom24Of1599x1199", {1599, 1199}, Fit::Zoom, 24},
                    PaintCase{"Zoom12Of1023x767", {1023, 767}, Fit::Zoom, 12},
                    PaintCase{"Zoom9Of4031x3023", {4031, 3023}, Fit::Zoom, 9},
                    PaintCase{"Zoom11Of4031x3023", {4031, 3023}, Fit::Zoom, 11},
                    PaintCase{"Zoom10Of1366x768", {1366, 768}, Fit::Zoom, 10},
                    PaintCase{"StretchAlone3999x2999", {3999, 2999}, Fit::StretchAlone},
                    PaintCase{"StretchAloneRowsOf4000x100", {4000, 100}, Fit::StretchAlone, 100, Content::RowStripes},
                    PaintCase{"StretchAloneColumnsOf100x3000", {100, 3000}, Fit::StretchAlone, 100,
                              Content::ColumnStripes}),
    [](const testing::TestParamInfo<PaintCase>& info) { return std::string(info.param.label); });
} // namespace
