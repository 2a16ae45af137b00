// Marks that carry their own alpha, and the soft key: how the mark window
// shows them with and without a compositing manager, what it keeps when it
// stores or reduces them, and the keys that move the window.
#include "MarkTestSupport.h"
#include "common/CompositingManager.h"
#include "common/TestSupport.h"

#include "picture/formats/PngWriter.h"
#include "picture/io/loading_alpha.h"

#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QPalette>
#include <QProcess>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Backdrop colour shown under the mark window; every expected screen colour in the blending tests
// is worked out over it with Over.
constexpr QRgb kBackdrop = qRgb(40, 200, 90);
constexpr QRgb kOrange = qRgb(255, 128, 0);
// Alpha of the orange band; the blending test scales it by the window's opacity, and the grow test
// expects it to survive resampling within 1.
constexpr int kBandAlpha = 140;

// A 300x120 mark with its own alpha: a transparent ground, an opaque white
// block, an orange band at alpha 140, a faint band at alpha 60, and an
// opaque white dot at (1, 1), where a colour key would take its colour.
[[nodiscard]] QImage AlphaMarkPixels()
{
    // Format_ARGB32 is not premultiplied, so setPixel keeps colour and alpha exactly as given; the
    // fill with alpha 0 is the transparent ground.
    QImage mark(300, 120, QImage::Format_ARGB32);
    mark.fill(qRgba(0, 0, 0, 0));
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 300; ++x) {
            // The bands do not overlap, so at most one branch paints a pixel; the last branch
            // paints a 3x3 white square in the corner, so (1, 1) is opaque white and any colour
            // key read there would be white rather than the ground.
            if (x >= 20 && x < 120 && y >= 20 && y < 100)
                mark.setPixel(x, y, qRgba(255, 255, 255, 255));
            else if (x >= 140 && x < 220 && y >= 20 && y < 100)
                mark.setPixel(x, y, (kOrange & RGB_MASK) | (uint(kBandAlpha) << 24));
            else if (x >= 240 && x < 280 && y >= 20 && y < 100)
                mark.setPixel(x, y, qRgba(0, 0, 255, 60));
            else if (x < 3 && y < 3)
                mark.setPixel(x, y, qRgba(255, 255, 255, 255));
        }
    return mark;
}

// ASSERT_TRUE needs a void function; if the open fails it returns here before WritePng runs, and
// the test goes on without the file.
void WriteAlphaPng(const QString& name, const QImage& pixels)
{
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    WritePng(pixels, {}, file);
}

// Compares only red, green and blue, each within the tolerance inclusive; alpha is ignored because
// screen grabs and shown images are compared to opaque expectations.
[[nodiscard]] bool Near(QRgb got, QRgb want, int tolerance)
{
    return std::abs(qRed(got) - qRed(want)) <= tolerance && std::abs(qGreen(got) - qGreen(want)) <= tolerance &&
           std::abs(qBlue(got) - qBlue(want)) <= tolerance;
}

// Straight alpha blend per channel with rounding to nearest: for white over the backdrop's red 40
// at alpha 180, (255 * 180 + 40 * 75 + 127) / 255 = 49027 / 255 = 192.
[[nodiscard]] QRgb Over(QRgb mark, QRgb below, int alpha)
{
    const auto one = [alpha](int m, int b) { return (m * alpha + b * (255 - alpha) + 127) / 255; };
    return qRgb(one(qRed(mark), qRed(below)), one(qGreen(mark), qGreen(below)), one(qBlue(mark), qBlue(below)));
}
} // namespace

// Every test starts from a created mark window and a PNG of AlphaMarkPixels written into the
// temporary folder, which the tests then load by path.
class MarkWithAlpha : public MarkWindowFixture, public testing::Test {
protected:
    void SetUp() override
    {
        Create();
        file = temp.filePath(QStringLiteral("logo.png"));
        WriteAlphaPng(file, AlphaMarkPixels());
    }
    // Puts a window of kBackdrop behind the mark, the colour that the blending probes expect to
    // see through it.
    void ShowBackdrop() { ShowBackdropWindow(backdrop, kBackdrop); }
    // The picture the control displays after zoom and depth reduction, not its source bitmap.
    [[nodiscard]] QImage Shown() const { return window->MarkImage->Picture().Bitmap().Image(); }

    QString file;
    QWidget backdrop;
};

TEST_F(MarkWithAlpha, LoadsWithItsAlphaAndTakesNoColourKey)
{
    Window().LoadMark(file);
    ASSERT_TRUE(Image().SourceBitmap().HasAlphaChannel());
    // 300 x 120 fits the screen, so the shown picture is the source, unscaled and with its alpha.
    EXPECT_EQ(Shown(), AlphaMarkPixels()) << "a mark that fits is shown at its own size";
    ASSERT_FALSE(Image().AlphaPixels().isNull());
    // The white dot at (1, 1) would become a colour key for a keyed mark; with per-pixel alpha,
    // the window takes its shape from the alpha instead.
    EXPECT_FALSE(Window().TransparentColor()) << "no colour key for a mark with its own alpha";
    ASSERT_TRUE(Window().AlphaShaped());
    const QRegion shape = Window().mask();
    EXPECT_TRUE(shape.contains(QPoint(1, 1))) << "the white dot at (1, 1) is not keyed out";
    EXPECT_TRUE(shape.contains(QPoint(60, 60)));
    // The faint band has alpha 60, below half; it is inside the shape here, and only the test
    // without a compositor leaves it out.
    EXPECT_TRUE(shape.contains(QPoint(250, 60))) << "with a compositor every pixel that has alpha shows";
    EXPECT_FALSE(shape.contains(QPoint(130, 60))) << "the transparent ground is not part of the window";
}

// The probes take the window's opacity as 180, so each expected alpha is the pixel's own alpha
// times 180 / 255 in integers: the orange band 140 * 180 / 255 = 98, the faint band 60 * 180 / 255
// = 42.
TEST_F(MarkWithAlpha, ShowsEachPixelWithItsAlphaTimesTheWindowsOpacity)
{
    ShowBackdrop();
    Window().LoadMark(file);
    ShowActive();
    const QRect where = Window().MarkScreenRect();
    ASSERT_EQ(where.size(), QSize(300, 120));
    // Checks every probe against a screen grab; with a report string it also writes the first
    // mismatch in hexadecimal, and while polling it is given nullptr.
    const auto shows = [&](QString* report) {
        const QImage screen = ScreenPixels(where);
        struct Probe {
            QPoint at;
            QRgb expected;
        };
        const Probe probes[] = {
            {{60, 60}, Over(qRgb(255, 255, 255), kBackdrop, 180)},
            {{180, 60}, Over(kOrange, kBackdrop, kBandAlpha * 180 / 255)},
            {{260, 60}, Over(qRgb(0, 0, 255), kBackdrop, 60 * 180 / 255)},
            {{130, 60}, kBackdrop},
            {{1, 1}, Over(qRgb(255, 255, 255), kBackdrop, 180)},
        };
        for (const Probe& p : probes)
            if (!Near(screen.pixel(p.at), p.expected, 3)) {
                if (report)
                    *report = QStringLiteral("at %1,%2: %3, expected %4")
                                  .arg(p.at.x())
                                  .arg(p.at.y())
                                  .arg(screen.pixel(p.at) & RGB_MASK, 6, 16)
                                  .arg(p.expected & RGB_MASK, 6, 16);
                return false;
            }
        return true;
    };
    QString report;
    // Polls until the compositor has painted; on failure the comma expression runs shows once more
    // to fill report and then streams it.
    EXPECT_TRUE(WaitUntil([&] { return shows(nullptr); })) << (shows(&report), report.toStdString());
    EXPECT_TRUE(messages.notices.isEmpty()) << "a desktop that composites needs no notice";
}

TEST_F(MarkWithAlpha, WithoutACompositorShowsItsHalfOpaquePixelsOpaqueAndSaysSoOnce)
{
    ShowBackdrop();
    Window().LoadMark(file);
    // Created before ShowActive, so the window is first shown while no compositing manager runs;
    // the ASSERT stops the test if the manager could not be stopped.
    const WithoutCompositor off;
    ASSERT_TRUE(off.Stopped()) << "the test display runs a compositing manager";
    ShowActive();
    // Showing the window is what raises the notice, exactly one of it.
    ASSERT_EQ(messages.notices.size(), 1);
    EXPECT_TRUE(messages.notices.first().contains(QStringLiteral("Apply mark at full size")));
    const QRegion shape = Window().mask();
    // With no compositor the shape keeps pixels of at least half alpha, which the window then
    // shows opaque.
    EXPECT_TRUE(shape.contains(QPoint(180, 60))) << "alpha 140 is at least half opaque";
    EXPECT_FALSE(shape.contains(QPoint(260, 60))) << "alpha 60 is not";
    const QRect where = Window().MarkScreenRect();
    EXPECT_TRUE(WaitUntil([&] {
        const QImage screen = ScreenPixels(where);
        return Near(screen.pixel(180, 60), kOrange, 2) && Near(screen.pixel(260, 60), kBackdrop, 2) &&
               Near(screen.pixel(60, 60), qRgb(255, 255, 255), 2);
    })) << "opaque colours inside the shape, what lies below outside it";

    // A second show in the same run must not repeat the notice.
    Window().hide();
    Window().show();
    EXPECT_EQ(messages.notices.size(), 1) << "once per run";
}

TEST_F(MarkWithAlpha, ReducedColourDepthAndSaveAsDefaultKeepTheAlpha)
{
    Window().LoadMark(file);
    // Reducing the depth keeps ARGB32, and the loop below checks on a 5-pixel grid that every
    // alpha value is unchanged.
    Window().ReducedDepthItem->trigger();
    const QImage reduced = Shown();
    ASSERT_EQ(reduced.format(), QImage::Format_ARGB32);
    const QImage original = AlphaMarkPixels();
    for (int y = 0; y < 120; y += 5)
        for (int x = 0; x < 300; x += 5)
            ASSERT_EQ(qAlpha(reduced.pixel(x, y)), qAlpha(original.pixel(x, y))) << x << "," << y;
    // Save as default writes default.png into the program folder; it is read back with its alpha
    // and must equal the reduced picture, not the source.
    Window().SaveAsDefaultItem->trigger();
    ASSERT_TRUE(messages.errors.isEmpty()) << messages.errors.join(' ').toStdString();
    const std::unique_ptr<TBitmap> stored =
        LoadBitmapKeepingAlpha(QDir(folders.program).filePath(QStringLiteral("default.png")));
    ASSERT_TRUE(stored->HasAlphaChannel());
    EXPECT_EQ(stored->Image(), reduced);
    // Reloading the default mark must also take the alpha path.
    Window().ReloadDefaultItem->trigger();
    EXPECT_TRUE(Image().SourceBitmap().HasAlphaChannel()) << "the default mark is read back with its alpha";
}

TEST_F(MarkWithAlpha, GrowsAndShrinksFromItsSourceKeepingTheAlpha)
{
    Window().LoadMark(file);
    // One step grows the longer side by 10 and scales the shorter: 300 x 120 becomes 310 x 124,
    // since 120 * 310 / 300 = 124.
    Window().GrowItem->trigger();
    ASSERT_EQ(Shown().size(), QSize(310, 124));
    EXPECT_EQ(qAlpha(Shown().pixel(70, 60)), 255);
    // x 134 maps back to about 134 * 300 / 310 = 129.7, in the transparent gap between 120 and
    // 140.
    EXPECT_EQ(qAlpha(Shown().pixel(134, 60)), 0);
    EXPECT_NEAR(qAlpha(Shown().pixel(186, 60)), kBandAlpha, 1);
    // x 186 maps back to 180, inside the band; the colour must stay orange, with no black from
    // transparent neighbours.
    EXPECT_TRUE(Near(Shown().pixel(186, 60), kOrange, 1)) << "no colour from the invisible ground";
}

TEST_F(MarkWithAlpha, PastedFromAnotherProgramKeepsItsAlpha)
{
    QByteArray png;
    {
        // The buffer is scoped so it is closed before png is handed to xclip.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        WritePng(AlphaMarkPixels(), {}, buffer);
    }
    QProcess owner;
    // xclip owns the clipboard only while it runs, reading the PNG from its standard input.
    owner.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                          QStringLiteral("-t"), QStringLiteral("image/png"), QStringLiteral("-i")});
    ASSERT_TRUE(owner.waitForStarted());
    owner.write(png);
    // Closing standard input ends the data, after which xclip offers it on the clipboard.
    owner.closeWriteChannel();
    // The paste is triggered only once the clipboard reports an image, then the clipboard owner is
    // killed.
    ASSERT_TRUE(WaitUntil([] { return QApplication::clipboard()->mimeData()->hasImage(); }));
    Window().PasteImageItem->trigger();
    owner.kill();
    owner.waitForFinished();
    ASSERT_TRUE(Image().SourceBitmap().HasAlphaChannel());
    EXPECT_EQ(Image().SourceBitmap().Image(), AlphaMarkPixels());
}

// The built-in mark has a black ground keyed exactly; the soft key swaps that exact key for alpha
// pixels, and a second trigger swaps it back.
TEST_F(MarkWithAlpha, SoftKeyIsOffAtStartAndShowsAKeyedMarkWithAlpha)
{
    // The built-in mark: black ground, keyed exactly.
    ASSERT_FALSE(Image().SoftKey());
    ASSERT_TRUE(Window().TransparentColor());
    Window().SoftKeyItem->trigger();
    ASSERT_TRUE(Image().SoftKey());
    ASSERT_FALSE(Image().AlphaPixels().isNull());
    // With the soft key, the black ground at (1, 1) gets alpha 0 and so falls out of the window's
    // shape.
    EXPECT_EQ(qAlpha(Image().AlphaPixels().pixel(1, 1)), 0) << "the black ground fades out";
    EXPECT_FALSE(Window().TransparentColor());
    EXPECT_FALSE(Window().mask().contains(QPoint(1, 1)));

    Window().SoftKeyItem->trigger();
    EXPECT_TRUE(Image().AlphaPixels().isNull());
    EXPECT_FALSE(Window().AlphaShaped());
    EXPECT_TRUE(Window().TransparentColor()) << "the exact key again";
}

// Keys to press, separated by spaces, and the total move of the window that they should cause.
struct ArrowCase {
    const char* keys;
    QPoint moved;
};

void PrintTo(const ArrowCase& c, std::ostream* out) { *out << c.keys; }

// Each key case starts from a shown, active mark window at a known place.
class MarkWindowArrows : public MarkWindowFixture, public testing::TestWithParam<ArrowCase> {};

TEST_P(MarkWindowArrows, MoveTheWindow)
{
    ShowActive();
    // Where ShowActive put it, once the window manager has placed it there.
    const QPoint start(200, 200);
    // The window manager may place the window later than show returns; keys are sent only once it
    // sits at start, after a further 100 ms wait.
    ASSERT_TRUE(WaitUntil([&] { return Window().pos() == start; }));
    QTest::qWait(100);
    // Keys are sent in order: "Right Right shift+Down" moves 1 + 1 across and 10 down, giving (2,
    // 10); ctrl+Right must not move at all.
    for (const QString& key : QString::fromLatin1(GetParam().keys).split(u' '))
        XKeys(key);
    EXPECT_TRUE(WaitUntil([&] { return Window().pos() == start + GetParam().moved; }))
        << "at " << Window().pos().x() << "," << Window().pos().y();
}

INSTANTIATE_TEST_SUITE_P(Keys, MarkWindowArrows,
                         testing::Values(ArrowCase{"Right", {1, 0}}, ArrowCase{"Left", {-1, 0}},
                                         ArrowCase{"Up", {0, -1}}, ArrowCase{"Down", {0, 1}},
                                         ArrowCase{"shift+Right", {10, 0}}, ArrowCase{"shift+Up", {0, -10}},
                                         ArrowCase{"Right Right shift+Down", {2, 10}},
                                         ArrowCase{"ctrl+Right", {0, 0}}));

// The keys that the mark window hands on to the main window: A, S, Home, End and the page keys,
// with the modifiers listed; ctrl+A, a bare Z, M, Escape and the arrows stay with the mark window.
TEST(PassesToMainWindow, TheKeysOfThePlaceApplySaveNextLoop)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool passes;
    };
    const Case cases[] = {
        {Qt::Key_A, Qt::NoModifier, true},         {Qt::Key_A, Qt::ShiftModifier, true},
        {Qt::Key_S, Qt::NoModifier, true},         {Qt::Key_S, Qt::ControlModifier, true},
        {Qt::Key_Z, Qt::ControlModifier, true},    {Qt::Key_PageUp, Qt::NoModifier, true},
        {Qt::Key_PageDown, Qt::KeypadModifier, true}, {Qt::Key_Home, Qt::NoModifier, true},
        {Qt::Key_End, Qt::NoModifier, true},       {Qt::Key_A, Qt::ControlModifier, false},
        {Qt::Key_Z, Qt::NoModifier, false},        {Qt::Key_M, Qt::NoModifier, false},
        {Qt::Key_Escape, Qt::NoModifier, false},   {Qt::Key_Left, Qt::NoModifier, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PassesToMainWindow(c.key, c.modifiers), c.passes)
            << QKeySequence(QKeyCombination(c.modifiers, static_cast<Qt::Key>(c.key))).toString().toStdString();
}
