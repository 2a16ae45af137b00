// What the screen shows of the mark window, and dragging it by the mark with
// the real mouse, on the private X server with openbox and xcompmgr.
#include "MarkTestSupport.h"
#include "common/TestSupport.h"

#include <QMouseEvent>
#include <QPalette>
#include <QWindow>
#include <QTest>
#include <gtest/gtest.h>

namespace {
constexpr QRgb kBackdrop = qRgb(40, 200, 90);

// A point of the built-in mark's white letter "T".
constexpr QPoint kOnTheDrawing(250, 55);

bool Near(QRgb got, int r, int g, int b, int tolerance = 2)
{
    return std::abs(qRed(got) - r) <= tolerance && std::abs(qGreen(got) - g) <= tolerance &&
           std::abs(qBlue(got) - b) <= tolerance;
}

int Blend(int mark, int below, int alpha) { return (mark * alpha + below * (255 - alpha) + 127) / 255; }

// A window of one colour beneath the mark that counts the presses reaching it.
class Backdrop : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        ++presses;
        QWidget::mousePressEvent(event);
    }
};
} // namespace

class MarkOnScreen : public MarkWindowFixture, public testing::Test {
protected:
    void SetUp() override { Create(); }
    void ShowBackdrop() { ShowBackdropWindow(backdrop, kBackdrop); }
    Backdrop backdrop;
};

TEST_F(MarkOnScreen, ShowsWhatLiesBelowAtKeyedPixelsAndBlendsTheDrawing)
{
    ShowBackdrop();
    ShowActive();
    const QImage mark = Image().Picture().Bitmap().Image().convertToFormat(QImage::Format_RGB32);
    const QRect where = Window().geometry();
    ASSERT_EQ(where.size(), QSize(500, 200));
    // Every pixel as the compositor should show it: the backdrop where the
    // mark is black, the mark at 180 of 255 over the backdrop elsewhere.
    const auto matches = [&](QString* report) {
        const QImage screen = ScreenPixels(where);
        int wrong = 0;
        for (int y = 0; y < mark.height(); y += 2)
            for (int x = 0; x < mark.width(); x += 2) {
                const QRgb m = mark.pixel(x, y);
                const QRgb s = screen.pixel(x, y);
                const bool ok = m == qRgb(0, 0, 0)
                                    ? Near(s, qRed(kBackdrop), qGreen(kBackdrop), qBlue(kBackdrop))
                                    : Near(s, Blend(qRed(m), qRed(kBackdrop), 180),
                                           Blend(qGreen(m), qGreen(kBackdrop), 180),
                                           Blend(qBlue(m), qBlue(kBackdrop), 180));
                if (!ok && wrong++ == 0 && report)
                    *report = QStringLiteral("at %1,%2 mark %3 screen %4")
                                  .arg(x)
                                  .arg(y)
                                  .arg(m, 6, 16)
                                  .arg(s & RGB_MASK, 6, 16);
            }
        return wrong == 0;
    };
    QString report;
    EXPECT_TRUE(WaitUntil([&] { return matches(nullptr); })) << (matches(&report), report.toStdString());
}

TEST_F(MarkOnScreen, RealMouseDragByTheMarkMovesTheWindow)
{
    ShowBackdrop();
    ShowActive();
    // Which way the window moved: the window manager's move, or following
    // the mouse because the window manager refused.
    std::string movedBy = "nothing";
    Image().SetSystemMove([&](QWindow& window) {
        const bool taken = window.startSystemMove();
        movedBy = taken ? "the window manager" : "following the mouse";
        return taken;
    });
    const QPoint start = Window().pos();
    const QPoint grip = Window().mapToGlobal(kOnTheDrawing);
    XDrag(grip, grip + QPoint(150, 100));
    // The move begins at the drag's first step, (15, 10), beyond the few
    // pixels that tell a drag from a click; from there the window follows.
    EXPECT_TRUE(WaitUntil([&] { return Window().pos() == start + QPoint(135, 90); }))
        << "from " << start.x() << "," << start.y() << " to " << Window().pos().x() << ","
        << Window().pos().y();
    EXPECT_EQ(movedBy, "the window manager");
}

TEST_F(MarkOnScreen, AClickOnTheMarkLeavesItWhereItIsAndKeysKeepWorking)
{
    ShowBackdrop();
    ShowActive();
    int asked = 0;
    Image().SetSystemMove([&](QWindow& window) {
        ++asked;
        return window.startSystemMove();
    });
    const QPoint start = Window().pos();
    const QPoint grip = Window().mapToGlobal(kOnTheDrawing);
    XClick(grip, 1);
    // The pointer then moves away with no button held: the window stays.
    Xdotool({QStringLiteral("mousemove"), QString::number(grip.x() + 90), QString::number(grip.y() + 70)});
    const QSize shown = ShownSize();
    XKeys(QStringLiteral("alt+Up"));
    ASSERT_TRUE(WaitUntil([&] { return ShownSize() != shown; })) << "the key reached the mark window";
    EXPECT_EQ(asked, 0) << "a click is no drag";
    EXPECT_EQ(Window().pos(), start);
    EXPECT_EQ(ScreenPositionOf(Window()), start);
}

TEST_F(MarkOnScreen, FollowsTheMouseWhenTheWindowManagerRefusesToMoveIt)
{
    ShowBackdrop();
    ShowActive();
    int asked = 0;
    Image().SetSystemMove([&](QWindow&) {
        ++asked;
        return false;
    });
    const QPoint start = Window().pos();
    const QPoint grip = Window().mapToGlobal(kOnTheDrawing);
    XDrag(grip, grip + QPoint(-120, 80));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(WaitUntil([&] { return Window().pos() == start + QPoint(-120, 80); }))
        << "from " << start.x() << "," << start.y() << " to " << Window().pos().x() << ","
        << Window().pos().y();
    EXPECT_TRUE(WaitUntil([&] { return !Image().FollowingMouse(); }));
}

TEST_F(MarkOnScreen, PressOnAKeyedPixelGoesThroughToTheWindowBelow)
{
    ShowBackdrop();
    ShowActive();
    int pressed = 0;
    Image().OnMouseDown = [&](Qt::MouseButton, Qt::KeyboardModifiers, int, int) { ++pressed; };
    const QPoint start = Window().pos();
    const QPoint keyed = Window().mapToGlobal(QPoint(185, 120)); // black ground inside the frame
    ASSERT_EQ(Image().Picture().Bitmap().Image().pixel(185, 120) & RGB_MASK, 0u);
    XDrag(keyed, keyed + QPoint(60, 60));
    EXPECT_TRUE(WaitUntil([&] { return backdrop.presses == 1; })) << backdrop.presses << " presses beneath";
    EXPECT_EQ(pressed, 0);
    EXPECT_EQ(Window().pos(), start);
}
