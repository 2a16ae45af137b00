// A mark turned, drawn as a text and tiled in the windows: Alt+Shift and the
// real wheel, and the mark's menu keys, turn it by 5° steps about its centre
// in the floating window and inside the view; what either shows is what
// both applies burn in; a turned mark applied at full size is the batch's
// copy; the tiling dialog acts on the view at once and reaches the batch and
// the command line its summary gives.
#include "AppPictures.h"
#include "AppTestSupport.h"
#include "common/PixelDifference.h"
#include "common/TestSupport.h"
#include "common/XInput.h"

#include "app/CommandLine.h"
#include "app/KeysWindow.h"
#include "compose/MarkPlacement.h"
#include "compose/MarkedCopy.h"
#include "compose/TextMarkSource.h"
#include "mark/MarkImage.h"
#include "mark/MarkWindow.h"
#include "mark/TilingDialog.h"
#include "picture/raster/TurnResample.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QInputDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {
enum class TWhere : std::uint8_t { Floating, InView };

[[nodiscard]] int ChangedPixels(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    int changed = 0;
    for (int j = 0; j < x.height(); ++j)
        for (int i = 0; i < x.width(); ++i)
            if (x.pixel(i, j) != y.pixel(i, j))
                ++changed;
    return changed;
}

// Changed pixels outside a rectangle.
[[nodiscard]] int ChangedOutside(const QImage& a, const QImage& b, const QRect& box)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    int changed = 0;
    for (int j = 0; j < x.height(); ++j)
        for (int i = 0; i < x.width(); ++i)
            if (!box.contains(i, j) && x.pixel(i, j) != y.pixel(i, j))
                ++changed;
    return changed;
}

[[nodiscard]] TTextMark ProofText()
{
    TTextMark text;
    text.text = QStringLiteral("PROOF © 2026");
    text.family = QStringLiteral("DejaVu Sans");
    text.colour = QColor(250, 240, 20);
    text.outline = {QColor(20, 20, 90), 0.06};
    return text;
}

// The wheel turned with Alt and Shift held, through the X server: X button
// 4 turns it away from the user, 5 towards.
void AltShiftWheel(const char* button)
{
    Xdotool({QStringLiteral("keydown"), QStringLiteral("alt"), QStringLiteral("keydown"), QStringLiteral("shift"),
             QStringLiteral("click"), QString::fromLatin1(button), QStringLiteral("keyup"), QStringLiteral("shift"),
             QStringLiteral("keyup"), QStringLiteral("alt")});
}

void PointerTo(QPoint global)
{
    Xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
}
} // namespace

class MarkLooks : public ProgramFixtureBase, public testing::Test {
protected:
    void SetUp() override
    {
        ShowActive();
        // 700 x 500 at 100 %: centred in the 800 x 600 view at (50, 50).
        original = PhotoLikeImage(700, 500);
        ShowInView(original);
    }

    // Shows the mark where it is asked for, with its corner at a point of
    // the view: its window (waiting until the compositor shows it there) or
    // the layer inside the view.
    void ShowMark(TWhere where, QPoint inView)
    {
        if (where == TWhere::InView) {
            MainWindow().MarkInsideTheViewItem->trigger();
            ASSERT_EQ(MainWindow().MarkMode(), TMarkMode::InView);
            if (!View().MarkLayer().Shown())
                MainWindow().ShowOrHideMark();
            ASSERT_TRUE(View().MarkLayer().Shown());
            View().MoveMarkLayer(QPointF(inView) - View().MarkLayerInView().topLeft());
            return;
        }
        if (!Mark().isVisible())
            MainWindow().ShowOrHideMark();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Mark()));
        PlaceWindow(inView);
    }
    // Moves the window so that the mark's corner lies at a point of the view.
    void PlaceWindow(QPoint inView)
    {
        const QPoint at = View().mapToGlobal(inView) - (Mark().MarkScreenRect().topLeft() - Mark().pos());
        Mark().move(at);
        ASSERT_TRUE(WaitUntil([&] { return Mark().pos() == at && ScreenPositionOf(Mark()) == at; }));
        QTest::qWait(300);
    }
    // The mark's box in view coordinates, wherever it is shown.
    [[nodiscard]] QRectF MarkInView(TWhere where)
    {
        if (where == TWhere::InView)
            return View().MarkLayerInView();
        const QRect onScreen = Mark().MarkScreenRect();
        return {QPointF(View().mapFromGlobal(onScreen.topLeft())), QSizeF(onScreen.size())};
    }

    QTemporaryDir dir;
    QImage original;
};

// ---------------------------------------------------------------------------
// Turning: the real wheel with Alt and Shift, and the keys of the mark's menu.

struct WhereCase {
    const char* name;
    TWhere where;
};
void PrintTo(const WhereCase& c, std::ostream* out) { *out << c.name; }

class TurningTheMark : public MarkLooks, public testing::WithParamInterface<WhereCase> {};

TEST_P(TurningTheMark, AltShiftAndTheWheelTurnFiveDegreesANotchAboutTheCentre)
{
    UseRedBlockMark({160, 80});
    ASSERT_NO_FATAL_FAILURE(ShowMark(GetParam().where, {200, 180}));
    const QRectF before = MarkInView(GetParam().where);
    PointerTo(View().mapToGlobal(before.center().toPoint()));
    QTest::qWait(100);

    AltShiftWheel("5"); // towards the user: clockwise
    EXPECT_TRUE(WaitUntil([&] { return Mark().Degrees() == 5; })) << Mark().Degrees();
    AltShiftWheel("4");
    AltShiftWheel("4");
    EXPECT_TRUE(WaitUntil([&] { return Mark().Degrees() == -5; })) << Mark().Degrees();

    // The mark keeps its box, so its centre stays where it was.
    const QRectF after = MarkInView(GetParam().where);
    EXPECT_NEAR(after.center().x(), before.center().x(), 0.5);
    EXPECT_NEAR(after.center().y(), before.center().y(), 0.5);
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(Mark().MarkForComposing().degrees, -5) << "the applies take the angle";
    EXPECT_EQ(View().MarkLayer().Settings().degrees, -5) << "the view's layer takes the angle";
    if (GetParam().where == TWhere::Floating) {
        // The window holds the box around the turned mark.
        EXPECT_EQ(Mark().size(), TurnedBounds(QSize(160, 80), -5));
        EXPECT_TRUE(Mark().MarkImage->rect().contains(Mark().MarkImage->DrawnRect()));
    } else {
        EXPECT_DOUBLE_EQ(View().MarkLayer().Place().scale, 1) << "Alt+Shift turns; it does not grow the mark";
    }
}

TEST_P(TurningTheMark, TheMenusKeysTurnBothWaysAndStraighten)
{
    UseRedBlockMark({160, 80});
    ASSERT_NO_FATAL_FAILURE(ShowMark(GetParam().where, {200, 180}));
    if (GetParam().where == TWhere::Floating) {
        Mark().raise();
        Mark().activateWindow();
        ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &Mark(); }));
    } else {
        ShowActive();
    }
    // Each key, and the angle it leaves.
    const std::pair<const char*, double> steps[] = {
        {"alt+period", 5}, {"alt+period", 10}, {"alt+comma", 5}, {"alt+Home", 0}, {"alt+comma", -5},
    };
    for (const auto& [keys, degrees] : steps) {
        XKeys(QString::fromLatin1(keys));
        EXPECT_TRUE(WaitUntil([&, d = degrees] { return Mark().Degrees() == d; }))
            << keys << " gives " << Mark().Degrees() << ", not " << degrees;
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, TurningTheMark,
                         testing::Values(WhereCase{"Floating", TWhere::Floating}, WhereCase{"InView", TWhere::InView}),
                         [](const testing::TestParamInfo<WhereCase>& info) { return info.param.name; });

TEST_F(MarkLooks, TheKeysWindowListsTheTurningKeys)
{
    const QList<TKeyRow> rows = KeyRows(MainWindow().actions(), Mark().actions());
    const auto listed = [&](const QString& key, const QString& command) {
        for (const TKeyRow& row : rows)
            if (row.key == key && row.command.startsWith(command))
                return true;
        return false;
    };
    EXPECT_TRUE(listed(QKeySequence(Qt::ALT | Qt::Key_Comma).toString(QKeySequence::NativeText),
                       QStringLiteral("Turn left 5°")));
    EXPECT_TRUE(listed(QKeySequence(Qt::ALT | Qt::Key_Period).toString(QKeySequence::NativeText),
                       QStringLiteral("Turn right 5°")));
    EXPECT_TRUE(listed(QKeySequence(Qt::ALT | Qt::Key_Home).toString(QKeySequence::NativeText),
                       QStringLiteral("Straighten")));
    EXPECT_TRUE(listed(QStringLiteral("Alt + Shift + wheel"), QStringLiteral("Turn the mark")));
    // No key of the mark's menu is a key of the main window's.
    for (const QAction* mark : Mark().actions())
        for (const QAction* main : MainWindow().actions())
            if (!mark->shortcut().isEmpty() && mark != Mark().SwitchItem) {
                EXPECT_NE(mark->shortcut(), main->shortcut()) << mark->text().toStdString();
            }
}

// ---------------------------------------------------------------------------
// What the windows show is what the applies burn in.

struct LookCase {
    const char* name;
    TWhere where;
    bool text;       // the proof text, else a logo-like block picture
    double degrees;  // the mark's angle
    int grow;        // ZoomIN steps of 10 pixels after it is set
    bool tiled;
};
void PrintTo(const LookCase& c, std::ostream* out) { *out << c.name; }

class WhatTheWindowsShow : public MarkLooks, public testing::WithParamInterface<LookCase> {};

// At 100 % the screen apply (the floating window read from the screen, or
// the view's own drawing) and the full-size apply agree at every pixel: the
// window showed the mark turned, drawn at its size, tiled, as it is burnt in.
TEST_P(WhatTheWindowsShow, AsTheFullSizeApplyBurnsIn)
{
    const LookCase& c = GetParam();
    if (c.text) {
        Mark().SetTextMark(ProofText());
    } else {
        QImage block(150, 70, QImage::Format_ARGB32);
        block.fill(QColor(30, 200, 60));
        for (int y = 10; y < 60; ++y)
            for (int x = 10; x < 140; ++x)
                block.setPixelColor(x, y, QColor(200, 30, 120, 200));
        TBitmap bitmap;
        bitmap.SetImageKeepingAlpha(block);
        Mark().SetMarkBitmap(bitmap);
    }
    Mark().SetDegrees(c.degrees);
    for (int i = 0; i < c.grow; ++i)
        Mark().GrowItem->trigger();
    if (c.tiled) {
        Mark().TileItem->trigger();
        ASSERT_TRUE(Mark().MarkForComposing().tiling.shown);
    }
    ASSERT_NO_FATAL_FAILURE(ShowMark(c.where, {260, 230}));
    const QRectF box = MarkInView(c.where).translated(-50, -50); // in picture pixels at 100 %

    MainWindow().ApplyMarkToImage();
    ASSERT_TRUE(messages->errors.isEmpty()) << messages->errors.join(u'\n').toStdString();
    ASSERT_TRUE(messages->messages.isEmpty()) << messages->messages.join(u'\n').toStdString();
    const QImage fromScreen = Result();
    ASSERT_EQ(fromScreen.size(), original.size());
    MainWindow().Undo();

    MainWindow().ApplyMarkAtFullSize();
    const QImage computed = Result();
    ASSERT_EQ(MainWindow().UndoStore.Count(), 1);
    ASSERT_GT(ChangedPixels(computed, original), 2000) << "the mark is in the picture";
    if (c.degrees != 0 || c.tiled) {
        EXPECT_GT(ChangedOutside(computed, original, box.toAlignedRect()), 200)
            << "the turned corners or the other copies are laid beyond the mark's box";
    }
    QPoint where;
    EXPECT_LE(WorstChannelDifference(computed, fromScreen, &where), 3) << "at " << where.x() << "," << where.y();
}

INSTANTIATE_TEST_SUITE_P(
    Marks, WhatTheWindowsShow,
    testing::Values(LookCase{"FloatingTurnedPicture", TWhere::Floating, false, 30, 0, false},
                    LookCase{"FloatingTextGrownTurned", TWhere::Floating, true, -20, 25, false},
                    LookCase{"FloatingTextGrown", TWhere::Floating, true, 0, 30, false},
                    LookCase{"FloatingTiledTurnedText", TWhere::Floating, true, 25, 0, true},
                    LookCase{"InViewTurnedPicture", TWhere::InView, false, 30, 0, false},
                    LookCase{"InViewTextGrownTurned", TWhere::InView, true, -20, 25, false},
                    LookCase{"InViewTiledTurnedText", TWhere::InView, true, 25, 0, true}),
    [](const testing::TestParamInfo<LookCase>& info) { return info.param.name; });

// A text grown to several times the size it was typed at shows sharp: the
// window holds the compositor's drawing at that size, not the small
// drawing enlarged.
TEST_F(MarkLooks, ATextShownLargeIsDrawnAtThatSize)
{
    Mark().SetTextMark(ProofText());
    for (int i = 0; i < 60; ++i)
        Mark().GrowItem->trigger();
    const QSize shown(Mark().MarkImage->Picture().Width(), Mark().MarkImage->Picture().Height());
    ASSERT_GT(shown.width(), 2 * Mark().MarkImage->SourceBitmap().Width());
    TMarkSettings mark = Mark().MarkForComposing();
    mark.opacity = 255;
    const QImage drawn = MarkLayer(mark, shown.width(), shown.height());
    const QImage& pixels = Mark().MarkImage->AlphaPixels();
    ASSERT_EQ(pixels.size(), drawn.size());
    QPoint where;
    EXPECT_LE(WorstChannelDifference(pixels, drawn, &where), 1) << "at " << where.x() << "," << where.y();
}

// ---------------------------------------------------------------------------
// The full-size apply of a turned or tiled mark placed by eye is the batch's copy.

struct CopyCase {
    const char* name;
    bool text;
    double degrees;
    bool tiled;
    bool fitted; // a picture twice the view's size, fitted: else at 100 %
};
void PrintTo(const CopyCase& c, std::ostream* out) { *out << c.name; }

class TurnedMarkAtFullSize : public MarkLooks, public testing::WithParamInterface<CopyCase> {};

TEST_P(TurnedMarkAtFullSize, IsTheBatchsCopyOfThePicture)
{
    const CopyCase& c = GetParam();
    // Fitted into the view, two picture pixels a view pixel. A text's
    // proportions are rounded at the size it is shown at, so it is compared
    // where a view pixel is a picture pixel.
    const QSize size = c.fitted ? QSize(1400, 1000) : QSize(700, 500);
    const QImage photo = PhotoLikeImage(size.width(), size.height());
    const QString file = WritePictureFile(dir.filePath(QStringLiteral("photo.png")), photo);
    ASSERT_TRUE(DropFiles(MainWindow(), {file}));
    if (c.text)
        Mark().SetTextMark(ProofText());
    else
        UseRedBlockMark({140, 60});
    Mark().SetDegrees(c.degrees);
    if (c.tiled)
        Mark().TileItem->trigger();
    ShowActive();
    if (c.fitted) {
        XKeys(QStringLiteral("p"));
        ASSERT_TRUE(WaitUntil([&] { return View().Proportional(); }));
    }
    ASSERT_NO_FATAL_FAILURE(ShowMark(TWhere::Floating, {230, 170}));
    XKeys(QStringLiteral("shift+a"));
    ASSERT_TRUE(WaitUntil([&] { return MainWindow().UndoStore.Count() == 1; }, 10000));

    const QRect onScreen = Mark().MarkScreenRect();
    const QRect inView(View().mapFromGlobal(onScreen.topLeft()), onScreen.size());
    const std::optional<TMarkSeen> seen =
        MarkSeenOnPicture(TRect::FromQRect(inView), TRect{0, 0, View().width(), View().height()}, View().ViewRect(),
                          size.width(), size.height());
    ASSERT_TRUE(seen);
    const TMarkJob job{Mark().MarkForComposing(), PlacementOf(seen->mark, size), {}};
    const std::optional<QString> copy = WriteMarkedCopy(file, job);
    ASSERT_TRUE(copy);
    const QImage batch(*copy);
    ASSERT_EQ(batch.size(), size);
    EXPECT_GT(ChangedPixels(batch, photo), 5000);
    if (c.degrees != 0) {
        EXPECT_GT(ChangedOutside(batch, photo, seen->mark.ToQRect()), 200) << "the batch turned the mark";
    }
    // A turned text's glyph edges come out of the font engine a few levels
    // of coverage apart from one drawing to the next in a running window;
    // a mark misplaced, unturned or of another size differs by far more.
    const int tolerance = c.text ? 20 : 3;
    QPoint where;
    EXPECT_LE(WorstChannelDifference(Result(), batch, &where), tolerance) << "at " << where.x() << "," << where.y();
}

INSTANTIATE_TEST_SUITE_P(Marks, TurnedMarkAtFullSize,
                         testing::Values(CopyCase{"TurnedPictureFitted", false, 35, false, true},
                                         CopyCase{"TurnedText", true, -40, false, false},
                                         CopyCase{"TiledTurnedText", true, 20, true, false},
                                         CopyCase{"TiledTurnedPictureFitted", false, -60, true, true}),
                         [](const testing::TestParamInfo<CopyCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// The tiling and angle settings of the window.

namespace {
// Answers the next modal dialog of type Dialog as a user would, once it shows.
template <class Dialog>
void Answer(std::function<void(Dialog&)> answer)
{
    QTimer::singleShot(0, [answer = std::move(answer)] {
        WaitUntil([] { return qobject_cast<Dialog*>(QApplication::activeModalWidget()) != nullptr; });
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget()))
            answer(*dialog);
    });
}
} // namespace

TEST_F(MarkLooks, TheTilingDialogChangesTheViewAsItIsSetAndCancelPutsItBack)
{
    Mark().SetTextMark(ProofText());
    ASSERT_NO_FATAL_FAILURE(ShowMark(TWhere::InView, {300, 250}));
    const TRect area{0, 0, View().width(), View().height()};
    const QImage once = View().Rendered(area, true);
    QImage wide;
    QImage narrow;
    Answer<TTilingDialog>([&](TTilingDialog& dialog) {
        dialog.AcrossBox->setValue(300);
        wide = View().Rendered(area, true);
        dialog.AcrossBox->setValue(20);
        dialog.GridAngleBox->setValue(-30);
        narrow = View().Rendered(area, true);
        dialog.reject();
    });
    Mark().TilingItem->trigger();
    EXPECT_GT(ChangedPixels(wide, once), 2000) << "the copies show while the dialog is open";
    EXPECT_GT(ChangedPixels(narrow, wide), 2000) << "closer copies on a turned grid";
    EXPECT_FALSE(Mark().Tiling().shown) << "Cancel puts back the mark laid once";
    EXPECT_FALSE(Mark().TileItem->isChecked());
    EXPECT_EQ(ChangedPixels(View().Rendered(area, true), once), 0);

    Answer<TTilingDialog>([](TTilingDialog& dialog) {
        dialog.AcrossBox->setValue(80);
        dialog.DownBox->setValue(120);
        dialog.RowShiftBox->setValue(25);
        dialog.GridAngleBox->setValue(-30);
        dialog.accept();
    });
    Mark().TilingItem->trigger();
    const TTiling tiling = Mark().MarkForComposing().tiling;
    EXPECT_TRUE(tiling.shown);
    EXPECT_TRUE(Mark().TileItem->isChecked());
    EXPECT_DOUBLE_EQ(tiling.across, 0.8);
    EXPECT_DOUBLE_EQ(tiling.down, 1.2);
    EXPECT_DOUBLE_EQ(tiling.rowShift, 0.25);
    EXPECT_DOUBLE_EQ(tiling.degrees, -30);
    EXPECT_EQ(View().MarkLayer().Settings().tiling, tiling);
}

TEST_F(MarkLooks, TheAngleDialogTurnsTheMarkAsItIsTypedAndCancelPutsItBack)
{
    UseRedBlockMark({160, 80});
    ASSERT_NO_FATAL_FAILURE(ShowMark(TWhere::Floating, {200, 180}));
    const QRect box = Mark().MarkScreenRect();
    double whileOpen = 0;
    Answer<QInputDialog>([&](QInputDialog& dialog) {
        dialog.setDoubleValue(40);
        whileOpen = Mark().Degrees();
        dialog.reject();
    });
    Mark().AngleItem->trigger();
    EXPECT_EQ(whileOpen, 40);
    EXPECT_EQ(Mark().Degrees(), 0);
    Answer<QInputDialog>([](QInputDialog& dialog) {
        dialog.setDoubleValue(-135);
        dialog.accept();
    });
    Mark().AngleItem->trigger();
    EXPECT_EQ(Mark().Degrees(), -135);
    EXPECT_EQ(Mark().MarkScreenRect(), box) << "turned about its centre";
}

// The batch lays the window's tiling and angle, and the command line that
// its summary gives sets the same.
TEST_F(MarkLooks, TheBatchTakesTheTilingAndTheAngleAndItsCommandLineSaysThem)
{
    const QString folder = dir.filePath(QStringLiteral("shoot"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString a = WritePictureFile(folder + QStringLiteral("/a.png"), PhotoLikeImage(600, 400));
    ASSERT_TRUE(DropFiles(MainWindow(), {a}));
    UseRedBlockMark({100, 50});
    TTiling tiling;
    tiling.shown = true;
    tiling.across = 0.75;
    tiling.down = 1.5;
    tiling.rowShift = 0.25;
    tiling.degrees = 10;
    Mark().SetTiling(tiling);
    Mark().SetDegrees(-15);
    ShowActive();
    ASSERT_NO_FATAL_FAILURE(ShowMark(TWhere::Floating, {350, 300}));
    const TMarkSettings shown = Mark().MarkForComposing();
    XKeys(QStringLiteral("ctrl+shift+a"));
    ASSERT_TRUE(WaitUntil([&] { return !messages->messages.isEmpty(); }, 60000)) << "no summary";
    const QString summary = messages->messages.last();
    EXPECT_TRUE(summary.contains(QStringLiteral(" --tile 75,150,25,10 --angle -15 "))) << summary.toStdString();

    // The summary's command line, read back, turns and tiles as the window did.
    const QString line = summary.section(u'\n', -1).trimmed();
    QStringList arguments = line.split(u' ', Qt::SkipEmptyParts).mid(1);
    arguments.replaceInStrings(QStringLiteral("MARK"), WritePictureFile(dir.filePath(QStringLiteral("m.png")),
                                                                        SolidImage(100, 50, Qt::red)));
    const TCommandLine parsed = ParseCommandLine(arguments);
    ASSERT_EQ(parsed.mode, TStartMode::Mark) << parsed.error.toStdString();
    EXPECT_EQ(parsed.options.textMark.tiling, shown.tiling);
    EXPECT_EQ(parsed.options.textMark.degrees, shown.degrees);

    // The copy is the pattern the window laid at full size.
    MainWindow().ApplyMarkAtFullSize();
    QPoint where;
    EXPECT_LE(WorstChannelDifference(Result(), QImage(folder + QStringLiteral("/a[1].png")), &where), 3)
        << "at " << where.x() << "," << where.y();
}
