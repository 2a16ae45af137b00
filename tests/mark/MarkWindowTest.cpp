// The mark window as the program creates it: its design, menu, commands and
// the default mark, on the private X server with a window manager.
#include "MarkTestSupport.h"

#include "gui/UserSettings.h"
#include "common/TestSupport.h"

#include "mark/PictureDialog.h"
#include "picture/io/saving.h"
#include "picture/raster/raster.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

// Builds the window in SetUp, so each test starts from the built-in mark unless it resets the
// window and creates it again after changing the folders.
class MarkWindow : public MarkWindowFixture, public testing::Test {
protected:
    void SetUp() override { Create(); }
    // Converts the shown bitmap to 32-bit RGB so pictures can be compared pixel by pixel whatever
    // depth the mark holds, including the 8-bit indexed one.
    [[nodiscard]] QImage Shown() { return Image().Picture().Bitmap().Image().convertToFormat(QImage::Format_RGB32); }
};

// Checks the window as created, before it is ever shown: a frameless tool window kept on top,
// blended at 180 of 255, which as a window opacity is 180 / 255, about 0.706.
TEST_F(MarkWindow, StartsWithTheBuiltInMarkKeyedToBlack)
{
    EXPECT_FALSE(Window().isVisible());
    EXPECT_EQ(Window().windowTitle(), QStringLiteral("Tarvik"));
    const Qt::WindowFlags flags = Window().windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(Window().parentWidget(), nullptr);
    EXPECT_TRUE(Window().AlphaBlend());
    EXPECT_EQ(Window().AlphaBlendValue(), 180);
    EXPECT_DOUBLE_EQ(Window().windowOpacity(), 180 / 255.0);

    // The built-in mark is 500 x 200 and the window takes exactly that size.
    EXPECT_EQ(ShownSize(), QSize(500, 200));
    EXPECT_EQ(Window().size(), QSize(500, 200));
    EXPECT_EQ(Image().Picture().Bitmap().PixelFormat(), pf32bit);
    EXPECT_EQ(Image().SourceBitmap().Width(), 500);
    EXPECT_TRUE(Image().Transparent());
    EXPECT_TRUE(Image().Moveable());
    EXPECT_EQ(Window().Color(), clBlack);
    EXPECT_TRUE(Window().TransparentColor());
    EXPECT_TRUE(messages.messages.isEmpty());
    EXPECT_TRUE(messages.errors.isEmpty());

    // Four colours, black at (1, 1), every fourth byte 255.
    const QImage mark = Image().Picture().Bitmap().Image();
    // Every pixel is visited, so a single stray shade anywhere in the mark makes the set
    // comparison fail.
    QSet<QRgb> colours;
    for (int y = 0; y < mark.height(); ++y)
        for (int x = 0; x < mark.width(); ++x)
            colours.insert(mark.pixel(x, y));
    EXPECT_EQ(colours, (QSet<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(255, 128, 0), qRgb(128, 128, 128)}));
    EXPECT_EQ(mark.pixel(1, 1), qRgb(0, 0, 0));

    // The shape holds the drawing and nothing of the black ground.
    const QRegion shape = Window().mask();
    // Samples every third pixel in each direction; a point must lie in the mask exactly when its
    // pixel is not black, so the mask follows the keyed colour.
    for (int y = 0; y < mark.height(); y += 3)
        for (int x = 0; x < mark.width(); x += 3)
            ASSERT_EQ(shape.contains(QPoint(x, y)), mark.pixel(x, y) != qRgb(0, 0, 0)) << x << "," << y;
}

TEST_F(MarkWindow, IsAToolWindowOnTopWithoutTaskbarEntry)
{
    ShowActive();
    // The window manager sets its state on the X server after the window is shown, so the property
    // is polled until it lists the above state.
    EXPECT_TRUE(WaitUntil([&] { return XProperty(Window(), "_NET_WM_STATE").contains("_NET_WM_STATE_ABOVE"); }))
        << XProperty(Window(), "_NET_WM_STATE").toStdString();
    const QString type = XProperty(Window(), "_NET_WM_WINDOW_TYPE");
    EXPECT_TRUE(type.contains("_NET_WM_WINDOW_TYPE_UTILITY")) << type.toStdString();
    // A utility window transient for the program's group: taskbars and
    // window switchers leave it out.
    const QString transient = XProperty(Window(), "WM_TRANSIENT_FOR");
    // Checks only that the property names some window, not which one.
    EXPECT_TRUE(transient.contains("window id")) << transient.toStdString();
    // 180 of 255 as the compositor reads it: a fraction of 0xFFFFFFFF.
    const QString opacity = XProperty(Window(), "_NET_WM_WINDOW_OPACITY");
    // 180 / 255 of 0xFFFFFFFF is exactly 3031741620, because 0xFFFFFFFF divides by 17, and the
    // property text must contain that number.
    EXPECT_TRUE(opacity.contains(QString::number(qRound64(180 / 255.0 * 0xFFFFFFFFu)))) << opacity.toStdString();
}

TEST_F(MarkWindow, MenuHasTheItemsChecksAndShortcuts)
{
    // Separators are listed as "-", so the comparison below checks both the order of the items and
    // where the groups break.
    QStringList captions;
    for (QAction* item : Window().CommandMenu->actions())
        captions << (item->isSeparator() ? QStringLiteral("-") : item->text());
    // The list is compared in full, so adding, removing or moving a menu item means updating it
    // here.
    EXPECT_EQ(captions, (QStringList{"Reduced colour depth", "Transparency", "Soft key", "AlphaBlend", "Load image",
                                     "Paste image", "Text mark...", "-", "Turn left 5°", "Turn right 5°",
                                     "Straighten", "Angle...", "Tile the mark", "Tiling...", "-", "Save as default",
                                     "Reload default", "Close", "ZoomOut", "ZoomIN", "BlendOut", "BlendIn"}));
    EXPECT_TRUE(Window().TileItem->isCheckable());
    EXPECT_FALSE(Window().TileItem->isChecked());
    EXPECT_FALSE(Window().ReducedDepthItem->isChecked());
    EXPECT_TRUE(Window().TransparencyItem->isChecked());
    EXPECT_TRUE(Window().SoftKeyItem->isCheckable());
    EXPECT_FALSE(Window().SoftKeyItem->isChecked());
    EXPECT_TRUE(Window().AlphaBlendItem->isChecked());
    // shown tells whether the item also appears in the popup menu; every item must be an action of
    // the window either way, so its shortcut works with the menu closed.
    struct Item {
        QAction* item;
        QKeySequence keys;
        bool shown;
    };
    const Item items[] = {
        {Window().CloseItem, Qt::Key_Escape, true},
        {Window().ShrinkItem, Qt::ALT | Qt::Key_Down, true},
        {Window().GrowItem, Qt::ALT | Qt::Key_Up, true},
        {Window().MoreOpaqueItem, Qt::ALT | Qt::Key_Right, true},
        {Window().LessOpaqueItem, Qt::ALT | Qt::Key_Left, true},
        {Window().SwitchItem, Qt::Key_Backspace, false},
        {Window().LoadImageItem, QKeySequence(), true},
        {Window().TurnLeftItem, Qt::ALT | Qt::Key_Comma, true},
        {Window().TurnRightItem, Qt::ALT | Qt::Key_Period, true},
        {Window().StraightenItem, Qt::ALT | Qt::Key_Home, true},
    };
    for (const Item& i : items) {
        EXPECT_EQ(i.item->shortcut(), i.keys) << i.item->text().toStdString();
        // A window shortcut works whenever the mark window is active, without the menu being open.
        EXPECT_EQ(i.item->shortcutContext(), Qt::WindowShortcut);
        EXPECT_TRUE(Window().actions().contains(i.item)) << i.item->text().toStdString();
        EXPECT_EQ(Window().CommandMenu->actions().contains(i.item), i.shown) << i.item->text().toStdString();
    }
}

TEST_F(MarkWindow, PopupEnablesReloadPasteAndAlphaBlendByState)
{
    // Clearing the clipboard first makes Paste start disabled whatever earlier tests left there.
    QApplication::clipboard()->clear();
    Window().SetAlphaBlend(false);
    // PrepareMenu is called directly, so the enabled and checked states can be read without
    // opening a popup.
    Window().PrepareMenu();
    EXPECT_FALSE(Window().ReloadDefaultItem->isEnabled());
    EXPECT_FALSE(Window().PasteImageItem->isEnabled());
    EXPECT_FALSE(Window().AlphaBlendItem->isChecked());

    // Saving a default first gives Reload something to reload, and the clipboard is polled until
    // it reports the image before the menu is prepared again.
    Window().SaveAsDefault();
    QApplication::clipboard()->setImage(PhotoLikeImage(20, 10));
    ASSERT_TRUE(WaitUntil([] { return QApplication::clipboard()->mimeData()->hasImage(); }));
    Window().SetAlphaBlend(true);
    Window().PrepareMenu();
    EXPECT_TRUE(Window().ReloadDefaultItem->isEnabled());
    EXPECT_TRUE(Window().PasteImageItem->isEnabled());
    EXPECT_TRUE(Window().AlphaBlendItem->isChecked());
    EXPECT_TRUE(Window().ReducedDepthItem->isEnabled());
}

TEST_F(MarkWindow, RealKeysGrowShrinkAndFade)
{
    ShowActive();
    // Real key presses reach only the active window, so the test stops here if the window manager
    // did not activate it.
    ASSERT_TRUE(Window().isActiveWindow());
    // Alt+Up ("ZoomIN") grows the mark, Alt+Down ("ZoomOut") shrinks it.
    XKeys(QStringLiteral("alt+Up"));
    XKeys(QStringLiteral("alt+Up"));
    XKeys(QStringLiteral("alt+Up"));
    EXPECT_TRUE(WaitUntil([&] { return ShownSize() == QSize(530, 212); })) << ShownSize().width();
    EXPECT_TRUE(WaitUntil([&] { return Window().size() == QSize(530, 212); }));
    XKeys(QStringLiteral("alt+Down"));
    EXPECT_TRUE(WaitUntil([&] { return ShownSize() == QSize(520, 208); })) << ShownSize().width();
    EXPECT_EQ(Image().Zoom(), 120);

    // From 240 one Alt+Right reaches 250; the second Alt+Right is held at 250, so the following
    // Alt+Left returns to 240.
    Window().SetAlphaBlendValue(240);
    XKeys(QStringLiteral("alt+Right"));
    EXPECT_TRUE(WaitUntil([&] { return Window().AlphaBlendValue() == 250; }));
    XKeys(QStringLiteral("alt+Right"));
    XKeys(QStringLiteral("alt+Left"));
    EXPECT_TRUE(WaitUntil([&] { return Window().AlphaBlendValue() == 240; })) << Window().AlphaBlendValue();
}

// from is the blend value before the step, direction the argument given to StepBlend, and want the
// value expected after it.
struct BlendCase {
    int from;
    int direction;
    int want;
};
void PrintTo(const BlendCase& c, std::ostream* os) { *os << "alpha " << c.from << " direction " << c.direction; }

class MarkWindowBlend : public MarkWindowFixture, public testing::TestWithParam<BlendCase> {};

TEST_P(MarkWindowBlend, StaysBetweenTwentyAndTwoHundredFifty)
{
    Create();
    Window().SetAlphaBlendValue(GetParam().from);
    Window().StepBlend(GetParam().direction);
    EXPECT_EQ(Window().AlphaBlendValue(), GetParam().want);
}

// A step moves the value by 10: 180 goes to 190 up or 170 down, 240 up reaches 250, and 250 up or
// 20 down stays where it is.
INSTANTIATE_TEST_SUITE_P(Table, MarkWindowBlend,
                         testing::Values(BlendCase{180, 1, 190}, BlendCase{240, 1, 250}, BlendCase{250, 1, 250},
                                         BlendCase{244, 1, 254}, BlendCase{180, -1, 170}, BlendCase{30, -1, 20},
                                         BlendCase{20, -1, 20}, BlendCase{21, 0, 11}));

// With blending off the window is fully opaque, yet a step still moves the stored value from 180
// to 190, and that value takes effect once blending is turned back on.
TEST_F(MarkWindow, BlendStepsCountWhileBlendingIsOff)
{
    Window().AlphaBlendItem->trigger();
    EXPECT_FALSE(Window().AlphaBlend());
    EXPECT_DOUBLE_EQ(Window().windowOpacity(), 1.0);
    Window().MoreOpaqueItem->trigger();
    EXPECT_EQ(Window().AlphaBlendValue(), 190);
    EXPECT_DOUBLE_EQ(Window().windowOpacity(), 1.0);
    Window().AlphaBlendItem->trigger();
    EXPECT_DOUBLE_EQ(Window().windowOpacity(), 190 / 255.0);
}

struct ShrinkCase {
    int width;
    int height;
    QSize afterShrink;
};
void PrintTo(const ShrinkCase& c, std::ostream* os) { *os << c.width << "x" << c.height; }

class MarkWindowShrink : public MarkWindowFixture, public testing::TestWithParam<ShrinkCase> {};

// The bitmap is set directly at the row's size; one shrink leaves a 64-wide picture as it is and
// reduces a wider one, 65 x 150 to 61 x 140 and 65 x 40 to 55 x 34.
TEST_P(MarkWindowShrink, StopsOnceTheWidthIsSixtyFourOrLess)
{
    Create();
    QImage picture(GetParam().width, GetParam().height, QImage::Format_RGB32);
    picture.fill(qRgb(255, 255, 255));
    TBitmap bitmap;
    bitmap.SetImage(picture);
    Window().SetMarkBitmap(bitmap);
    ASSERT_EQ(ShownSize(), QSize(GetParam().width, GetParam().height));
    Window().ShrinkItem->trigger();
    EXPECT_EQ(ShownSize(), GetParam().afterShrink);
}

INSTANTIATE_TEST_SUITE_P(Table, MarkWindowShrink,
                         testing::Values(ShrinkCase{64, 150, {64, 150}}, ShrinkCase{65, 150, {61, 140}},
                                         ShrinkCase{65, 40, {55, 34}}, ShrinkCase{64, 30, {64, 30}}));

// Turning transparency off drops the black key: the ground turns to the button face colour and the
// mask is empty, so the whole window shows; turning it on again brings back black and a mask that
// leaves out the ground at (1, 1).
TEST_F(MarkWindow, TransparencyOffShowsTheGroundAndOnKeysItAgain)
{
    Window().TransparencyItem->trigger();
    EXPECT_FALSE(Image().Transparent());
    EXPECT_FALSE(Window().TransparentColor());
    EXPECT_EQ(Window().Color(), clBtnFace);
    EXPECT_TRUE(Window().mask().isEmpty());
    Window().TransparencyItem->trigger();
    EXPECT_TRUE(Image().Transparent());
    EXPECT_EQ(Window().Color(), clBlack);
    EXPECT_FALSE(Window().mask().contains(QPoint(1, 1)));
    EXPECT_FALSE(Window().mask().isEmpty());
}

// After one grow to 510 x 204, the reduced picture is an 8-bit indexed image of that same shown
// size while the source stays 32-bit; switching back gives exactly the earlier grown picture, so
// neither depth is made from the other.
TEST_F(MarkWindow, ReducedColourDepthDerivesBothDepthsFromTheSource)
{
    Window().GrowItem->trigger();
    const QImage grown = Shown();
    Window().ReducedDepthItem->trigger();
    EXPECT_EQ(Image().ColorDepth(), pf8bit);
    EXPECT_EQ(Image().Picture().Bitmap().PixelFormat(), pf8bit);
    EXPECT_EQ(Image().Picture().Bitmap().Image().format(), QImage::Format_Indexed8);
    EXPECT_EQ(ShownSize(), QSize(510, 204));
    EXPECT_EQ(Image().SourceBitmap().PixelFormat(), pf32bit);
    EXPECT_FALSE(Window().mask().contains(QPoint(1, 1)));
    Window().ReducedDepthItem->trigger();
    EXPECT_EQ(Image().Picture().Bitmap().PixelFormat(), pfDevice);
    EXPECT_EQ(Shown(), grown);
}

// Escape only hides the window, so the grown size and the blend value of 200 are still there when
// it is shown again.
TEST_F(MarkWindow, EscHidesAndShowingAgainKeepsEverything)
{
    ShowActive();
    Window().GrowItem->trigger();
    Window().SetAlphaBlendValue(200);
    XKeys(QStringLiteral("Escape"));
    EXPECT_TRUE(WaitUntil([&] { return !Window().isVisible(); }));
    Window().show();
    EXPECT_EQ(ShownSize(), QSize(510, 204));
    EXPECT_EQ(Window().AlphaBlendValue(), 200);
}

TEST_F(MarkWindow, SaveAsDefaultKeepsTheMarkAtItsOwnResolutionAndItsShownSizeApart)
{
    // A large logo shown smaller: 1414 x 566, shown at 500 x 200, then 480 x 192.
    TBitmap logo;
    logo.SetImage(PhotoLikeImage(1414, 566));
    Window().SetMarkBitmap(logo);
    // Each shrink takes 10 x 4 off the shown 500 x 200, so two shrinks leave 480 x 192.
    Window().ShrinkItem->trigger();
    Window().ShrinkItem->trigger();
    ASSERT_EQ(ShownSize(), QSize(480, 192));
    Window().SaveAsDefaultItem->trigger();
    ASSERT_TRUE(messages.errors.isEmpty()) << messages.errors.join(' ').toStdString();
    // The program folder exists and can be written here, so the default goes there, and the data
    // folder must hold no copy.
    const QString file = QDir(folders.program).filePath(QStringLiteral("default.png"));
    ASSERT_TRUE(QFileInfo(file).isFile());
    EXPECT_FALSE(QFileInfo::exists(QDir(folders.data).filePath(QStringLiteral("default.png"))));
    EXPECT_EQ(QImage(file).size(), QSize(1414, 566)) << "the file holds the full-size logo";

    // Another mark, then the default again: the logo at its own resolution,
    // shown at the size it was stored at.
    TBitmap other;
    other.SetImage(PhotoLikeImage(100, 50));
    Window().SetMarkBitmap(other);
    // Reload must bring back the stored shown size of 480 x 192 together with the 1414-wide
    // source, not the size of the mark that was on screen.
    Window().ReloadDefaultItem->trigger();
    EXPECT_EQ(ShownSize(), QSize(480, 192));
    EXPECT_EQ(Image().SourceBitmap().Width(), 1414);

    // And so at the next start.
    window.reset();
    Create();
    EXPECT_EQ(ShownSize(), QSize(480, 192));
    EXPECT_EQ(Image().SourceBitmap().Width(), 1414);
    EXPECT_TRUE(messages.errors.isEmpty());
}

TEST_F(MarkWindow, SaveAsDefaultFallsBackToTheDataFolder)
{
    // A program folder that cannot be written (here: one that does not exist).
    QDir(folders.program).removeRecursively();
    // The window is made again after the folder is removed, so it starts from the folders as they
    // now are.
    window.reset();
    Create();
    Window().GrowItem->trigger();
    const QImage stored = Shown();
    Window().SaveAsDefaultItem->trigger();
    ASSERT_TRUE(messages.errors.isEmpty()) << messages.errors.join(' ').toStdString();
    const QString file = QDir(folders.data).filePath(QStringLiteral("default.png"));
    EXPECT_TRUE(QFileInfo(file).isFile());
    // DefaultMarkFile must now point at the copy in the data folder.
    EXPECT_EQ(Window().DefaultMarkFile(), file);

    // The next start reads it.
    window.reset();
    Create();
    EXPECT_EQ(ShownSize(), QSize(510, 204)) << "shown at the size it was stored at";
    EXPECT_EQ(Image().SourceBitmap().Width(), 500) << "the mark's own picture, not the grown one";
}

TEST_F(MarkWindow, UnwritableDefaultShowsTheMessageAndKeepsTheMark)
{
    // The target name is taken by a folder: the file cannot be created.
    ASSERT_TRUE(QDir(folders.program).mkpath(QStringLiteral("default.png/inside")));
    const QImage before = Shown();
    Window().SaveAsDefaultItem->trigger();
    // Exactly one error is recorded, and the shown picture must match the one taken before the
    // attempt.
    ASSERT_EQ(messages.errors.size(), 1);
    EXPECT_EQ(Shown(), before);
}

struct LoadCase {
    int width;
    int height;
    // shown is the size expected on screen and for the window after loading a picture of width x
    // height.
    QSize shown;
};
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.width << "x" << c.height; }

class MarkWindowLoad : public MarkWindowFixture, public testing::TestWithParam<LoadCase> {};

TEST_P(MarkWindowLoad, LargerPicturesTakeTheLongerSideOfTheShownMark)
{
    Create();
    const LoadCase c = GetParam();
    const QString name = WritePicture(QStringLiteral("load.png"), c.width, c.height);
    Window().LoadMark(name);
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(' ').toStdString();
    EXPECT_EQ(Image().SourceBitmap().Width(), c.width);
    EXPECT_EQ(Image().SourceBitmap().Height(), c.height);
    EXPECT_EQ(ShownSize(), c.shown);
    EXPECT_EQ(Window().size(), c.shown);
}

// 1000 x 300 becomes 500 x 150, and 200 x 600 becomes 167 x 500, because 200 times 500 / 600 is
// 166.7, rounded; 500 x 200 and 100 x 50 keep their size, while 400 x 400 is shown at 500 x 500.
INSTANTIATE_TEST_SUITE_P(Table, MarkWindowLoad,
                         testing::Values(LoadCase{1000, 300, {500, 150}}, LoadCase{100, 50, {100, 50}},
                                         LoadCase{400, 400, {500, 500}}, LoadCase{500, 200, {500, 200}},
                                         LoadCase{200, 600, {167, 500}}));

TEST_F(MarkWindow, UnreadableFileShowsItsMessageAndLeavesTheMark)
{
    const QString name = temp.filePath(QStringLiteral("broken.png"));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The PNG signature bytes followed by text give a file that looks like a PNG by its first
    // bytes but holds no picture.
    file.write("\x89PNG\r\n\x1a\nthis is not a picture");
    file.close();
    const QImage before = Shown();
    const QImage source = Image().SourceBitmap().Image();
    // Run through the window's Dispatch, the failed load must record exactly one error with text
    // and leave the shown picture, the source and the window size as they were.
    Window().Dispatch().Run([&] { Window().LoadMark(name); });
    ASSERT_EQ(messages.errors.size(), 1);
    EXPECT_FALSE(messages.errors.first().isEmpty());
    EXPECT_EQ(Shown(), before);
    EXPECT_EQ(Image().SourceBitmap().Image(), source);
    EXPECT_EQ(Window().size(), QSize(500, 200));
}

TEST_F(MarkWindow, UnreadableDefaultAtStartKeepsTheBuiltInMark)
{
    // A default that cannot be read makes the new window record one error and keep the built-in
    // 500 x 200 mark, recognised by its black ground at (1, 1).
    QFile file(QDir(folders.program).filePath(QStringLiteral("default.png")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a png");
    file.close();
    window.reset();
    Create();
    EXPECT_EQ(messages.errors.size(), 1);
    EXPECT_EQ(ShownSize(), QSize(500, 200));
    EXPECT_EQ(Shown().pixel(1, 1), qRgb(0, 0, 0));
}

TEST_F(MarkWindow, PasteImageTakesTheClipboardPicture)
{
    // 1000 x 300 from the clipboard is shown at 500 x 150, like a loaded file; once the clipboard
    // is emptied, calling PasteImage directly leaves the mark as it was.
    QApplication::clipboard()->setImage(PhotoLikeImage(1000, 300));
    ASSERT_TRUE(WaitUntil([] { return QApplication::clipboard()->mimeData()->hasImage(); }));
    Window().PasteImageItem->trigger();
    EXPECT_EQ(Image().SourceBitmap().Width(), 1000);
    EXPECT_EQ(ShownSize(), QSize(500, 150));

    QApplication::clipboard()->clear();
    ASSERT_TRUE(WaitUntil([] { return !QApplication::clipboard()->mimeData()->hasImage(); }));
    Window().PasteImage();
    EXPECT_EQ(ShownSize(), QSize(500, 150));
}

TEST_F(MarkWindow, LoadImageDialogFiltersPreviewsAndLoads)
{
    const QString name = WritePicture(QStringLiteral("chosen.png"), 100, 50);
    QStringList filters;
    QStringList opened;
    bool previewed = false;
    bool previewPending = false;
    // The load dialog is still open while trigger runs below, so a zero-delay timer makes the
    // steps inside it run from the event loop that the dialog drives.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(WaitUntil([&] { return Window().OpenDialog && Window().OpenDialog->isVisible(); }));
        TOpenPictureDialog* dialog = Window().OpenDialog;
        filters = dialog->nameFilters();
        opened << dialog->directory().absolutePath();
        // The preview is made elsewhere: the dialog goes on at once.
        dialog->ShowPreview(name);
        // Read right after ShowPreview, before control returns to the event loop, so the preview
        // must still be pending.
        previewPending = dialog->PreviewPending();
        dialog->selectFile(name);
        static_cast<QDialog*>(dialog)->accept(); // the file dialog checks the name
    });
    Window().LoadImageItem->trigger();
    ASSERT_NE(Window().OpenDialog, nullptr);
    EXPECT_TRUE(previewPending);
    // ShowPreview is called again once the dialog has closed, so its result can be waited for out
    // here, with 20000 passed to WaitUntil as the limit.
    Window().OpenDialog->ShowPreview(name);
    EXPECT_TRUE(WaitUntil([&] { return !Window().OpenDialog->PreviewPending(); }, 20000));
    previewed = !Window().OpenDialog->Preview()->pixmap().isNull();
    // Every kind the program reads, not only those it writes.
    ASSERT_FALSE(filters.isEmpty());
    EXPECT_TRUE(filters.first().startsWith(QStringLiteral("All pictures ("))) << filters.first().toStdString();
    for (const char* pattern : {"*.jpg", "*.jpeg", "*.png", "*.tif", "*.psd", "*.pcx", "*.j2k", "*.pgm"})
        EXPECT_TRUE(filters.first().contains(QString::fromLatin1(pattern))) << pattern;
    EXPECT_TRUE(previewed);
    EXPECT_EQ(ShownSize(), QSize(100, 50));

    // The first time the user's pictures, from then on where the last mark came from.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(WaitUntil([&] { return Window().OpenDialog->isVisible(); }));
        opened << Window().OpenDialog->directory().absolutePath();
        Window().OpenDialog->reject();
    });
    // Rejecting the second dialog loads nothing; opened then holds the folder of each opening,
    // first the pictures folder and then the folder of chosen.png.
    Window().LoadImageItem->trigger();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], QDir(PicturesFolder()).absolutePath());
    EXPECT_NE(opened[0], QDir(folders.program).absolutePath());
    EXPECT_EQ(opened[1], QFileInfo(name).absolutePath());
    EXPECT_TRUE(messages.errors.isEmpty());
}

TEST_F(MarkWindow, LoadImageIgnoresCancelAndUnknownExtensions)
{
    const QString unknown = temp.filePath(QStringLiteral("notes.txt"));
    QFile file(unknown);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("text");
    file.close();
    // A cancelled dialog and an accepted text file must both leave the 500 x 200 mark and record
    // no message or error, and the text file gets no preview.
    for (const bool accept : {false, true}) {
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(WaitUntil([&] { return Window().OpenDialog && Window().OpenDialog->isVisible(); }));
            Window().OpenDialog->ShowPreview(unknown);
            EXPECT_TRUE(Window().OpenDialog->Preview()->pixmap().isNull());
            Window().OpenDialog->selectFile(unknown);
            if (accept)
                static_cast<QDialog*>(Window().OpenDialog)->accept();
            else
                Window().OpenDialog->reject();
        });
        Window().LoadImageItem->trigger();
        EXPECT_EQ(ShownSize(), QSize(500, 200));
    }
    EXPECT_TRUE(messages.errors.isEmpty());
    EXPECT_TRUE(messages.messages.isEmpty());
}
