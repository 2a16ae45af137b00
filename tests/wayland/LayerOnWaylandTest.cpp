// The mark inside the view, natively on Wayland (a nested Weston), driven by
// real input through the compositor: a photo dropped, the mark shown with M,
// dragged by the pointer, nudged by the arrow keys, grown by its handle,
// both applies, the saved copy, the mark's own menu, and the
// clipboard both ways with wl-clipboard. Runs at output scale 1 and 2.
#include "WestonDesktop.h"

#include "app/AppPictures.h"
#include "app/AppTestSupport.h"
#include "common/TestSupport.h"
#include "mark/MarkImage.h"
#include "mark/MarkWindow.h"

#include <QAction>
#include <cmath>
#include <QBuffer>
#include <QClipboard>
#include <QMimeData>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// The same rectangle, but for the last bits of a calculation in picture pixels.
[[nodiscard]] bool SameRect(const QRectF& a, const QRectF& b)
{
    return std::abs(a.left() - b.left()) < 1e-6 && std::abs(a.top() - b.top()) < 1e-6 &&
           std::abs(a.width() - b.width()) < 1e-6 && std::abs(a.height() - b.height()) < 1e-6;
}

// The bounding box of the pure red pixels.
[[nodiscard]] QRect RedBox(const QImage& picture)
{
    const QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
    QRect box;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x)
            if (qRed(row[x]) >= 250 && qGreen(row[x]) < 10 && qBlue(row[x]) < 10) // no pixel of the photo
                box |= QRect(x, y, 1, 1);
    }
    return box;
}
} // namespace

class LayerOnWayland : public ProgramFixtureBase, public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("wayland"));
        ASSERT_NO_FATAL_FAILURE(ShowFullScreenAtOrigin(MainWindow()));
        // A photo twice the view's size, dropped, and fitted with P.
        photo = WritePictureFile(dir.filePath(QStringLiteral("photo.png")),
                                 PhotoLikeImage(2 * View().width(), 2 * View().height()));
        ASSERT_TRUE(DropFiles(MainWindow(), {photo})) << "the window takes a drop of a photo";
        ASSERT_TRUE(WaitUntil([&] { return MainWindow().CurrentFileName() == photo; }));
        WestonKeys(QStringLiteral("p"));
        ASSERT_TRUE(WaitUntil([&] { return View().Proportional(); })) << "the keys reach the window";
    }
    TZoomer& View() { return *MainWindow().View; }
    TMarkWindow& Mark() { return program->MarkWindow(); }
    [[nodiscard]] QImage Picture() { return View().Picture().Bitmap().Image(); }
    [[nodiscard]] QRectF MarkInView() { return View().MarkLayerInView(); }

    QTemporaryDir dir;
    QString photo;
};

TEST_F(LayerOnWayland, TheMarkIsInsideTheViewAndTheFloatingWindowIsNotOffered)
{
    EXPECT_EQ(MainWindow().MarkMode(), TMarkMode::InView);
    MainWindow().PrepareMenu();
    EXPECT_TRUE(MainWindow().MarkInsideTheViewItem->isChecked());
    EXPECT_FALSE(MainWindow().MarkInsideTheViewItem->isEnabled()) << "Wayland offers no floating mark";
    EXPECT_FALSE(MainWindow().ApplyMarkToImageItem->isEnabled()) << "no mark shown yet";
    WestonKeys(QStringLiteral("m"));
    ASSERT_TRUE(WaitUntil([&] { return View().MarkLayer().Shown(); }));
    EXPECT_FALSE(Mark().isVisible()) << "the mark window itself never shows";
    const QRectF inView = MarkInView();
    EXPECT_NEAR(inView.center().x(), View().width() / 2.0, 1);
    EXPECT_NEAR(inView.center().y(), View().height() / 2.0, 1);
    // The built-in mark at its shown size, but for the fitted view's axes,
    // whose scales differ by the rounding of the picture's shown size.
    EXPECT_NEAR(inView.width(), 500, 0.5);
    EXPECT_NEAR(inView.height(), 200, 0.5);
    MainWindow().PrepareMenu();
    EXPECT_TRUE(MainWindow().ApplyMarkToImageItem->isEnabled());
    WestonKeys(QStringLiteral("Escape"));
    EXPECT_TRUE(WaitUntil([&] { return !View().MarkLayer().Shown(); })) << "Esc hides the mark";
    WestonKeys(QStringLiteral("m"));
    EXPECT_TRUE(WaitUntil([&] { return View().MarkLayer().Shown(); }));
    EXPECT_TRUE(SameRect(MarkInView(), inView)) << "shown again where it was";
}

TEST_F(LayerOnWayland, DraggedToTheCornerAppliedAtFullSizeAndSavedWhereTheViewShowedIt)
{
    UseRedBlockMark({120, 60});
    WestonKeys(QStringLiteral("m"));
    ASSERT_TRUE(WaitUntil([&] { return View().MarkLayer().Shown(); }));
    const QRectF start = MarkInView();
    const TRect viewRect = View().ViewRect();
    // Taken by its middle and dropped 30 view pixels inside the picture's
    // bottom-right corner.
    const QPointF corner(viewRect.Right - 30, viewRect.Bottom - 30);
    const QPointF from = start.center();
    const QPointF to = from + (corner - start.bottomRight());
    WestonDrag(View(), from, to);
    ASSERT_TRUE(WaitUntil([&] { return MarkInView() != start; })) << "the drag moved the mark";
    const QRectF placed = MarkInView();
    EXPECT_NEAR(placed.right(), corner.x(), 1.0);
    EXPECT_NEAR(placed.bottom(), corner.y(), 1.0);
    EXPECT_EQ(View().ViewRect(), viewRect) << "a drag on the mark does not pan the picture";

    WestonKeys(QStringLiteral("shift+a"));
    ASSERT_TRUE(WaitUntil([&] { return MainWindow().UndoStore.Count() == 1; }));
    EXPECT_EQ(Picture().size(), QSize(2 * View().width(), 2 * View().height())) << "at full size";
    WestonKeys(QStringLiteral("ctrl+s"));
    const QString copy = dir.filePath(QStringLiteral("photo[1].png"));
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(copy); }, 10000)) << "Save writes a numbered copy";
    const QRect box = RedBox(QImage(copy));
    // Where the view showed the mark, in the copy's pixels: within one view
    // pixel on either axis.
    const double perViewPixelX = static_cast<double>(Picture().width()) / viewRect.Width();
    const double perViewPixelY = static_cast<double>(Picture().height()) / viewRect.Height();
    const QRectF expected((placed.left() - viewRect.Left) * perViewPixelX, (placed.top() - viewRect.Top) * perViewPixelY,
                          placed.width() * perViewPixelX, placed.height() * perViewPixelY);
    EXPECT_NEAR(box.left(), expected.left(), perViewPixelX);
    EXPECT_NEAR(box.top(), expected.top(), perViewPixelY);
    EXPECT_NEAR(box.left() + box.width(), expected.right(), perViewPixelX);
    EXPECT_NEAR(box.top() + box.height(), expected.bottom(), perViewPixelY);
}

TEST_F(LayerOnWayland, ArrowKeysNudgeByDevicePixelsAndTheHandleGrowsIt)
{
    UseRedBlockMark({200, 100});
    WestonKeys(QStringLiteral("m"));
    ASSERT_TRUE(WaitUntil([&] { return View().MarkLayer().Shown(); }));
    const QRectF start = MarkInView();
    // The pointer over the mark: the arrows move it, not the picture.
    WestonPointTo(View(), start.center());
    const int zoom = View().ZoomPercent();
    WestonKeys(QStringLiteral("Right Right Right shift+Down"));
    const double device = 1.0 / WestonScale();
    ASSERT_TRUE(WaitUntil([&] { return MarkInView().top() > start.top(); }));
    EXPECT_NEAR(MarkInView().left() - start.left(), 3 * device, 1e-6);
    EXPECT_NEAR(MarkInView().top() - start.top(), 10 * device, 1e-6);
    EXPECT_EQ(View().ZoomPercent(), zoom);
    EXPECT_EQ(MainWindow().UndoStore.Count(), 0) << "the arrows did not turn the picture";

    // (Alt and the wheel are Weston's own: it takes them for the window's
    // opacity, so no client sees them. The X11 suite turns the wheel.)
    // The corner handle, dragged 60 pixels right: proportions kept.
    const QRectF before = MarkInView();
    const QPointF handle = before.bottomRight() - QPointF(3, 3);
    WestonDrag(View(), handle, handle + QPointF(60, 0));
    ASSERT_TRUE(WaitUntil([&] { return MarkInView().width() > before.width() + 30; }));
    EXPECT_NEAR(MarkInView().width(), before.width() + 60, 1.0);
    EXPECT_NEAR(MarkInView().height() * 2, MarkInView().width(), 1.0) << "proportions kept, but for the axes' rounding";
    EXPECT_TRUE(SameRect(QRectF(MarkInView().topLeft(), QSizeF()), QRectF(before.topLeft(), QSizeF())));

    // Away from the mark and not chosen, the arrows are the picture's again.
    WestonClick(View(), QPointF(10, 10), 1);
    WestonPointTo(View(), QPointF(10, 10));
    const QRectF kept = MarkInView();
    WestonKeys(QStringLiteral("Down"));
    ASSERT_TRUE(WaitUntil([&] { return View().ZoomPercent() != zoom || MainWindow().UndoStore.Count() > 0; }) ||
                View().Proportional())
        << "Down zooms (or, in the fitted view, does nothing)";
    EXPECT_TRUE(SameRect(MarkInView(), kept));
}

TEST_F(LayerOnWayland, AGivesTheViewsPictureWithTheMarkAtTheSizeShown)
{
    WestonKeys(QStringLiteral("m"));
    ASSERT_TRUE(WaitUntil([&] { return View().MarkLayer().Shown(); }));
    const TRect viewRect = View().ViewRect();
    const QRectF markBefore = MarkInView();
    const QImage unmarked = View().Rendered(viewRect, false);
    WestonKeys(QStringLiteral("a"));
    ASSERT_TRUE(WaitUntil([&] { return MainWindow().UndoStore.Count() == 1; }));
    EXPECT_TRUE(messages->errors.isEmpty()) << messages->errors.join(u'\n').toStdString();
    const QImage result = Picture().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(result.size(), QSize(viewRect.Width(), viewRect.Height())) << "the size the view showed it at";
    // Away from the mark, the view's drawing of the picture; on it, the mark.
    const QPoint away(5, 5);
    EXPECT_EQ(result.pixel(away), unmarked.pixel(away));
    int changed = 0;
    for (int y = 0; y < result.height(); y += 2)
        for (int x = 0; x < result.width(); x += 2)
            if (result.pixel(x, y) != unmarked.pixel(x, y))
                ++changed;
    EXPECT_GT(changed, 1000) << "the mark is in the picture";
    // The mark keeps its spot of the picture, now the view's size: within
    // a view pixel of where it was seen.
    const QRectF after = MarkInView();
    EXPECT_NEAR(after.left(), markBefore.left(), 1.0);
    EXPECT_NEAR(after.top(), markBefore.top(), 1.0);
    EXPECT_NEAR(after.width(), markBefore.width(), 1.0);
    EXPECT_NEAR(after.height(), markBefore.height(), 1.0);
    WestonKeys(QStringLiteral("ctrl+z"));
    ASSERT_TRUE(WaitUntil([&] { return MainWindow().UndoStore.Count() == 0; }));
    EXPECT_EQ(Picture().size(), QSize(2 * View().width(), 2 * View().height()));
}

TEST_F(LayerOnWayland, RightClickOnTheMarkOpensItsMenuElsewhereThePictures)
{
    // A mark of many colours, which "Reduced colour depth" changes.
    TBitmap photoLike;
    photoLike.SetImage(PhotoLikeImage(240, 120));
    Mark().SetMarkBitmap(photoLike);
    WestonKeys(QStringLiteral("m"));
    ASSERT_TRUE(WaitUntil([&] { return View().MarkLayer().Shown(); }));
    WestonClick(View(), MarkInView().center(), 3);
    ASSERT_TRUE(WaitUntil([&] { return Mark().CommandMenu->isVisible(); })) << "the mark's menu";
    EXPECT_FALSE(MainWindow().CommandMenu->isVisible());
    // "Reduced colour depth" from that menu changes the mark in the view.
    const TMarkSettings before = View().MarkLayer().Settings();
    Mark().ReducedDepthItem->trigger();
    Mark().CommandMenu->close();
    EXPECT_NE(View().MarkLayer().Settings().source, before.source) << "the layer follows the mark's settings";
    // "Close" from the mark's menu hides the mark inside the view.
    Mark().CloseItem->trigger();
    EXPECT_FALSE(View().MarkLayer().Shown());

    WestonClick(View(), QPointF(20, 20), 3);
    ASSERT_TRUE(WaitUntil([&] { return MainWindow().CommandMenu->isVisible(); })) << "the picture's menu";
    MainWindow().CommandMenu->close();
}

TEST_F(LayerOnWayland, TheClipboardBothWays)
{
    QByteArray other;
    QBuffer buffer(&other);
    buffer.open(QIODevice::WriteOnly);
    SolidImage(321, 123, QColor(10, 200, 30)).save(&buffer, "PNG");
    (void)RunServing(QStringLiteral("wl-copy"), {QStringLiteral("--type"), QStringLiteral("image/png")}, other);
    // wl-copy takes the keyboard for a moment to set the clipboard: a click
    // gives it back to the window.
    WestonClick(MainWindow(), QPointF(MainWindow().width() - 5, MainWindow().height() - 5), 1);
    ASSERT_TRUE(WaitUntil([&] { return MainWindow().isActiveWindow(); }));
    ASSERT_TRUE(WaitUntil([] { return QGuiApplication::clipboard()->mimeData()->hasImage(); }))
        << "the window sees the picture on the clipboard";
    WestonKeys(QStringLiteral("ctrl+v"));
    ASSERT_TRUE(WaitUntil([&] { return Picture().size() == QSize(321, 123); })) << "Paste new image from another program";
    EXPECT_EQ(Picture().pixelColor(100, 50), QColor(10, 200, 30));

    WestonKeys(QStringLiteral("ctrl+c"));
    const QByteArray png = RunServing(QStringLiteral("wl-paste"), {QStringLiteral("--type"), QStringLiteral("image/png")});
    const QImage copied = QImage::fromData(png).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(copied, Picture().convertToFormat(QImage::Format_RGB32)) << "Copy image reaches other programs";
    // Qt's Wayland clipboard keeps what it offers to the end of the process
    // unless it is cleared while this window holds it.
    QGuiApplication::clipboard()->clear();
}
