// "Apply mark to image" with the real mark window over the picture: what the
// compositor shows, blended and keyed, is what the picture becomes.
#include "AppPictures.h"
#include "AppTestSupport.h"
#include "common/CompositingManager.h"
#include "common/TestSupport.h"

#include "common/XInput.h"
#include "mark/MarkWindow.h"
#include "mark/MarkImage.h"

#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>

namespace {
// The mark window's opacity as the blend expectations assume it, out of 255.
constexpr int kAlpha = 180;
const QColor kPictureColour(60, 120, 200);

// Rounded alpha blend of one channel. For example, a mark channel of 255 over a picture channel of
// 60 gives (45900 + 4500 + 127) / 255 = 198.
[[nodiscard]] int Blend(int mark, int below) { return (mark * kAlpha + below * (255 - kAlpha) + 127) / 255; }

// Compares red, green and blue only, each within the tolerance; alpha is ignored.
[[nodiscard]] bool Near(QColor a, QColor b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

class ApplyMark : public ProgramFixtureBase, public testing::Test {
protected:
    void SetUp() override
    {
        ShowActive();
        // 700 x 500 at 100 %: centred in the 800 x 600 view at (50, 50).
        ShowInView(SolidImage(700, 500, kPictureColour));
        // Shows the mark window over the main window; it is then moved to a known place.
        MainWindow().ShowOrHideMark();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Mark()));
        // The picture's top-left corner is at view (50, 50), so the mark's corner lands on picture
        // (50, 100), which is what InPicture assumes.
        Mark().move(View().mapToGlobal(QPoint(100, 150)));
        WaitUntil([&] { return Mark().pos() == View().mapToGlobal(QPoint(100, 150)); });
        QTest::qWait(300); // the compositor shows the mark where it now is
        // The 500 x 200 size is what the Mismatches and ghost loops below rely on.
        markImage = Mark().MarkImage->Picture().Bitmap().Image();
        ASSERT_EQ(markImage.size(), QSize(500, 200));
    }
    // Where a pixel of the mark lands in the picture: view (100, 150) is
    // picture (50, 100).
    static QPoint InPicture(QPoint inMark) { return inMark + QPoint(50, 100); }

    // Counts the mark's pixels whose result differs from the expectation.
    template <class Expect>
    int Mismatches(const QImage& result, Expect expect, int tolerance, int* drawn = nullptr)
    {
        int wrong = 0;
        // Every third pixel in each direction is sampled, which gives 167 x 67 = 11189 samples for
        // the 500 x 200 mark.
        for (int y = 0; y < markImage.height(); y += 3)
            for (int x = 0; x < markImage.width(); x += 3) {
                const QColor mark = markImage.pixelColor(x, y);
                // Black is the keyed colour: the expectations treat it as showing the picture, so
                // only other colours count as drawn.
                if (drawn && mark != Qt::black)
                    ++*drawn;
                const QPoint at = InPicture({x, y});
                if (!Near(result.pixelColor(at), expect(mark), tolerance))
                    ++wrong;
            }
        return wrong;
    }
    QImage markImage;
};

TEST_F(ApplyMark, DrawnPixelsAreBlendedAndKeyedPixelsShowThePicture)
{
    // The enabled state is checked only after PrepareMenu has run.
    MainWindow().PrepareMenu();
    ASSERT_TRUE(MainWindow().ApplyMarkToImageItem->isEnabled()) << "a picture and a visible mark enable Apply";
    MainWindow().ApplyMarkToImageItem->trigger();
    const QImage result = Result();
    ASSERT_EQ(result.size(), QSize(700, 500));
    int drawn = 0;
    const int wrong = Mismatches(
        result,
        [](QColor mark) {
            if (mark == Qt::black)
                return kPictureColour;
            return QColor(Blend(mark.red(), kPictureColour.red()), Blend(mark.green(), kPictureColour.green()),
                          Blend(mark.blue(), kPictureColour.blue()));
        },
        2, &drawn);
    EXPECT_GT(drawn, 100) << "the built-in mark has a drawing";
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(result.pixelColor(10, 10), kPictureColour) << "away from the mark the picture is unchanged";
    EXPECT_TRUE(Mark().isVisible()) << "the mark stays where it is";

    // The undo result is compared exactly, with no tolerance, against a freshly made picture.
    MainWindow().Undo();
    EXPECT_EQ(Result(), SolidImage(700, 500, kPictureColour)) << "UNDO brings back the unmarked picture";
}

TEST_F(ApplyMark, WithTransparencyOffTheGroundIsBlendedToo)
{
    Mark().TransparencyItem->trigger();
    // With transparency off, black pixels are blended like all others: a black channel over 60
    // becomes (60 * 75 + 127) / 255 = 18.
    ASSERT_FALSE(Mark().MarkImage->Transparent());
    // Gives the compositor time to show the mark without keying before the screen is read.
    QTest::qWait(300);
    MainWindow().ApplyMarkToImage();
    const int wrong = Mismatches(
        Result(),
        [](QColor mark) {
            return QColor(Blend(mark.red(), kPictureColour.red()), Blend(mark.green(), kPictureColour.green()),
                          Blend(mark.blue(), kPictureColour.blue()));
        },
        2);
    EXPECT_EQ(wrong, 0);
}

TEST_F(ApplyMark, WithoutACompositorTheMarkIsBurntInOpaque)
{
    // Holds the compositor stopped for the rest of this test.
    const WithoutCompositor off;
    ASSERT_TRUE(off.Stopped()) << "the compositing manager that QPX_COMPOSITOR_PIDFILE names was stopped";
    Mark().update();
    View().update();
    // Until the screen shows a drawn pixel of the mark opaque.
    QPoint drawn;
    // Finds the first non-black pixel of the mark, in row order, to watch on the screen.
    for (int y = 0; y < markImage.height() && drawn.isNull(); ++y)
        for (int x = 0; x < markImage.width() && drawn.isNull(); ++x)
            if (markImage.pixelColor(x, y) != Qt::black)
                drawn = QPoint(x, y);
    ASSERT_FALSE(drawn.isNull());
    // The apply may read the screen only once the mark shows unblended there, so this waits for an
    // exact colour match on that pixel.
    ASSERT_TRUE(WaitUntil([&] {
        return ScreenPixels(QRect(Mark().mapToGlobal(drawn), QSize(1, 1))).pixelColor(0, 0) ==
               markImage.pixelColor(drawn);
    }));
    MainWindow().ApplyMarkToImage();
    const int wrong = Mismatches(Result(), [](QColor mark) { return mark == Qt::black ? kPictureColour : mark; }, 2);
    EXPECT_EQ(wrong, 0);
}

TEST_F(ApplyMark, TheGrabHoldsNoGhostOfTheMenuThatStartedIt)
{
    // Open the menu over the picture, away from the mark, and apply from it.
    RealClick(&View(), QPoint(150, 450), 3);
    ASSERT_TRUE(WaitUntil([&] { return MainWindow().CommandMenu->isVisible(); }));
    ASSERT_TRUE(MainWindow().ApplyMarkToImageItem->isEnabled());
    const QRect menu = MainWindow().CommandMenu->geometry();
    const QPoint item = MainWindow().CommandMenu->actionGeometry(MainWindow().ApplyMarkToImageItem).center();
    RealClick(MainWindow().CommandMenu, item, 1);
    // The clicks are asynchronous; the first undo entry shows that the apply has finished.
    ASSERT_TRUE(WaitUntil([&] { return MainWindow().UndoStore.Count() == 1; }, 5000));
    const QImage result = Result();
    // Maps the menu's screen rectangle into picture coordinates, using the picture's offset of
    // (50, 50) in the view.
    const QRect underMenu(View().mapFromGlobal(menu.topLeft()) - QPoint(50, 50), menu.size());
    int ghosts = 0;
    for (int y = std::max(0, underMenu.top()); y < std::min(500, underMenu.bottom()); y += 4) {
        for (int x = std::max(0, underMenu.left()); x < std::min(700, underMenu.right()); x += 4) {
            // Pixels under the mark's own rectangle, picture (50, 100) with size 500 x 200, are
            // expected to change and are left out of the count.
            if (!QRect(50, 100, 500, 200).contains(x, y) && result.pixelColor(x, y) != kPictureColour)
                ++ghosts;
        }
    }
    EXPECT_EQ(ghosts, 0) << "pixels of the closed menu in the picture";
}

TEST_F(ApplyMark, KeysAloneTakeAPastedPictureToASavedFileWithTheMark)
{
    // Start over: the program as the user starts it, the mark hidden.
    MainWindow().ShowOrHideMark();
    ASSERT_FALSE(Mark().isVisible());
    QTemporaryDir dir;
    QProcess owner;
    owner.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                          QStringLiteral("-t"), QStringLiteral("image/png"), QStringLiteral("-i")});
    ASSERT_TRUE(owner.waitForStarted());
    {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        SolidImage(760, 560, kPictureColour).save(&buffer, "PNG");
        owner.write(png);
        owner.closeWriteChannel();
    }
    // xclip reads the picture, then serves the clipboard from a child of its own.
    ASSERT_TRUE(owner.waitForFinished(10000));
    ASSERT_EQ(owner.exitCode(), 0) << owner.readAllStandardError().toStdString();
    ASSERT_TRUE(WaitUntil([] { return QApplication::clipboard()->mimeData()->hasImage(); }));
    auto key = [](const char* keys) { XKeys(QString::fromLatin1(keys)); };

    key("ctrl+v");
    ASSERT_TRUE(WaitUntil([&] { return MainWindow().CurrentFileName() == QStringLiteral("Clipboard image"); }));
    key("m"); // the mark shows centred over the main window, over the picture
    ASSERT_TRUE(WaitUntil([&] { return Mark().isVisible(); }));
    QTest::qWait(500);
    if (QApplication::activeWindow() == &Mark())
        key("BackSpace");
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &MainWindow(); }));
    // The picture lies at (20, 20) in the view; the window system says where the mark is.
    const QPoint markAt = View().mapFromGlobal(ScreenPositionOf(Mark())) - QPoint(20, 20);
    key("a");
    ASSERT_TRUE(WaitUntil([&] { return MainWindow().UndoStore.Count() == 1; }, 5000));
    // The save dialog runs its own event loop: the name is typed into it from there.
    const QString target = dir.filePath(QStringLiteral("marked"));
    // Armed before Ctrl+S, because the file dialog's modal loop is the only thing running while
    // the name is typed.
    AnswerNextDialog<QFileDialog>([target](QFileDialog*) {
        Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"), target});
        Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    });
    key("ctrl+s");
    const QString saved = target + QStringLiteral(".jpg");
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(saved); }, 10000)) << "Save As writes a JPEG by default";

    const QImage onDisk(saved);
    ASSERT_EQ(onDisk.size(), QSize(760, 560));
    int marked = 0;
    int drawn = 0;
    for (int y = 0; y < markImage.height(); y += 4)
        for (int x = 0; x < markImage.width(); x += 4) {
            const QColor mark = markImage.pixelColor(x, y);
            // Black and mid-grey samples are left out, so only the other colours count as drawn.
            if (mark == Qt::black || mark == QColor(128, 128, 128))
                continue;
            ++drawn;
            const QColor expected(Blend(mark.red(), kPictureColour.red()), Blend(mark.green(), kPictureColour.green()),
                                  Blend(mark.blue(), kPictureColour.blue()));
            // The wide tolerance of 40 allows for JPEG compression error.
            if (Near(onDisk.pixelColor(markAt + QPoint(x, y)), expected, 40))
                ++marked;
        }
    ASSERT_GT(drawn, 50);
    // At least nine in ten drawn samples must match; with 60 drawn that means 55 or more.
    EXPECT_GT(marked, drawn * 9 / 10) << "the saved file carries the blended mark; mark placed at " << markAt.x()
                                      << ", " << markAt.y() << " of the picture, now at "
                                      << View().mapFromGlobal(ScreenPositionOf(Mark())).x() << ", "
                                      << View().mapFromGlobal(ScreenPositionOf(Mark())).y() << " of the view";
    EXPECT_TRUE(Near(onDisk.pixelColor(5, 5), kPictureColour, 6));
}
