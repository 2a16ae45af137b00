// Start-up, the caption, the status line and the command menu, on a real
// X server with a window manager.
#include "AppTestSupport.h"
#include "common/TestSupport.h"

#include "mark/MarkWindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>

// The class adds no state; each test reaches the window through the fixture's MainWindow().
class MainWindowAtStart : public ProgramFixtureBase, public testing::Test {};

TEST_F(MainWindowAtStart, StartsWithTheEmblemCaptionAndEmptyStatusLine)
{
    ShowActive();
    EXPECT_EQ(MainWindow().windowTitle(), QStringLiteral("597x550 [800x600] "));
    // The caption is also polled on the X server, since the title reaches it asynchronously and
    // the in-process title alone would not prove the server holds it.
    EXPECT_TRUE(WaitUntil([&] { return XWindowTitle() == QStringLiteral("597x550 [800x600] "); }))
        << "the X server holds: " << XWindowTitle().toStdString();
    EXPECT_EQ(MainWindow().StatusText(), QStringLiteral("[0/0] Loaded file: "));
    EXPECT_EQ(MainWindow().View->width(), 800);
    EXPECT_EQ(MainWindow().View->height(), 600);
    EXPECT_EQ(MainWindow().StatusBar->height(), 25);
    EXPECT_EQ(QApplication::applicationName(), QStringLiteral("Tarvik quillopix+"));
    ASSERT_NE(MainWindow().View->Picture().Graphic(), nullptr);
    EXPECT_STREQ(MainWindow().View->Picture().Graphic()->ClassName(), "TGIFImage");
    EXPECT_FALSE(program->MarkWindow().isVisible());
}

TEST_F(MainWindowAtStart, IsCentredOnTheScreen)
{
    ShowActive();
    // The window is placed before the window manager adds its frame, so the
    // centre may be off by up to half the title bar.
    const QRect screen = MainWindow().screen()->availableGeometry();
    // Compares the centre of the window's own geometry with the centre of the available area; the
    // 20 pixels allowed vertically cover a title bar up to 40 pixels tall, the 1 pixel
    // horizontally only rounding.
    const QPoint offset = MainWindow().geometry().center() - screen.center();
    EXPECT_LE(std::abs(offset.x()), 1);
    EXPECT_LE(std::abs(offset.y()), 20);
}

TEST_F(MainWindowAtStart, ShowsTheEmblemInGreyOnTheWindowColour)
{
    ShowActive();
    const QImage shot = MainWindow().View->grab().toImage();
    // Ring of the emblem at the top centre, window colour at the corner.
    EXPECT_EQ(shot.pixelColor(400, 60), QColor(128, 128, 128));
    EXPECT_EQ(shot.pixelColor(5, 5), ToQColor(clBtnHighlight));
}

TEST_F(MainWindowAtStart, MenuListsTheShownItemsInOrder)
{
    // No ShowActive is called: the menu's actions and shortcuts are checked on the window whether
    // shown or not.
    QStringList captions;
    for (QAction* item : MainWindow().CommandMenu->actions())
        captions << item->text();
    EXPECT_EQ(captions, (QStringList{"Open...", "Open folder...", "Resize image", "Apply mark to image",
                                     "Apply mark at full size", "Apply mark to all files", "Show/hide mark",
                                     "Mark inside the view",
                                     "Capture window", "Proportional view", "Copy image", "Paste new image",
                                     "Replace image", "Clear images", "Background colour", "UNDO", "Save",
                                     "Save As...", "Publish settings...", "Presets", "Keep the mark's place", "Keys"}));
    struct Shortcut {
        QAction* item;
        QKeySequence keys;
    };
    // The table also holds items absent from the caption list (zoom, rotate, switch), whose
    // shortcuts still exist, and two items whose empty QKeySequence means no shortcut at all.
    const Shortcut shortcuts[] = {
        {MainWindow().OpenItem, Qt::CTRL | Qt::Key_O},
        {MainWindow().OpenFolderItem, Qt::CTRL | Qt::SHIFT | Qt::Key_O},
        {MainWindow().KeysItem, Qt::Key_F1},
        {MainWindow().ZoomInItem, Qt::Key_Down},
        {MainWindow().ZoomOutItem, Qt::Key_Up},
        {MainWindow().RotateRightItem, Qt::Key_Right},
        {MainWindow().RotateLeftItem, Qt::Key_Left},
        {MainWindow().SwitchItem, Qt::Key_Backspace},
        {MainWindow().ResizeImageItem, Qt::Key_R},
        {MainWindow().ApplyMarkToImageItem, Qt::Key_A},
        {MainWindow().ApplyMarkAtFullSizeItem, Qt::SHIFT | Qt::Key_A},
        {MainWindow().ApplyMarkToAllFilesItem, Qt::CTRL | Qt::SHIFT | Qt::Key_A},
        {MainWindow().ShowOrHideMarkItem, Qt::Key_M},
        {MainWindow().CaptureWindowItem, Qt::Key_W},
        {MainWindow().ProportionalViewItem, Qt::Key_P},
        {MainWindow().CopyImageItem, Qt::CTRL | Qt::Key_C},
        {MainWindow().PasteNewImageItem, Qt::CTRL | Qt::Key_V},
        {MainWindow().ReplaceImageItem, QKeySequence()},
        {MainWindow().ClearImagesItem, Qt::Key_X},
        {MainWindow().BackgroundColourItem, Qt::Key_B},
        {MainWindow().UndoItem, Qt::CTRL | Qt::Key_Z},
        {MainWindow().SaveItem, Qt::CTRL | Qt::Key_S},
        {MainWindow().SaveAsItem, Qt::Key_S},
        {MainWindow().PublishSettingsItem, QKeySequence()},
    };
    for (const Shortcut& s : shortcuts)
        EXPECT_EQ(s.item->shortcut(), s.keys) << s.item->text().toStdString();
}

TEST_F(MainWindowAtStart, OpeningTheMenuBlanksTheEmblemAndDisablesPictureCommands)
{
    ShowActive();
    // A right click (button 3) sent through the X server at the view's centre opens the command
    // menu; the wait covers its asynchronous delivery.
    RealClick(MainWindow().View, QPoint(400, 300), 3);
    ASSERT_TRUE(WaitUntil([&] { return MainWindow().CommandMenu->isVisible(); }));
    const TGraphic* graphic = MainWindow().View->Picture().Graphic();
    ASSERT_NE(graphic, nullptr);
    // Opening the menu replaces the GIF emblem with an empty TBitmap, and the commands that need
    // picture pixels are then disabled while the rest stay usable.
    EXPECT_STREQ(graphic->ClassName(), "TBitmap");
    EXPECT_TRUE(graphic->Empty());
    for (QAction* item :
         {MainWindow().ResizeImageItem, MainWindow().ApplyMarkToImageItem, MainWindow().ApplyMarkAtFullSizeItem,
          MainWindow().CopyImageItem, MainWindow().SaveAsItem, MainWindow().SaveItem, MainWindow().UndoItem})
        EXPECT_FALSE(item->isEnabled()) << item->text().toStdString();
    for (QAction* item : {MainWindow().ShowOrHideMarkItem, MainWindow().CaptureWindowItem, MainWindow().ClearImagesItem,
                          MainWindow().BackgroundColourItem, MainWindow().ProportionalViewItem})
        EXPECT_TRUE(item->isEnabled()) << item->text().toStdString();
    MainWindow().CommandMenu->close();
    // The view shows only the window colour now.
    QTest::qWait(50);
    EXPECT_EQ(MainWindow().View->grab().toImage().pixelColor(400, 60), ToQColor(clBtnHighlight));
}

TEST_F(MainWindowAtStart, ReplaceNeedsACurrentFileEvenWithAPictureOnTheClipboard)
{
    ShowActive();
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QApplication::clipboard()->setImage(picture);
    // Waits because the clipboard goes through the X server, so the image shows only after a round
    // trip; the clear at the end keeps it from later tests.
    ASSERT_TRUE(WaitUntil([] { return QApplication::clipboard()->mimeData()->hasImage(); }));
    MainWindow().PrepareMenu();
    EXPECT_TRUE(MainWindow().PasteNewImageItem->isEnabled());
    EXPECT_FALSE(MainWindow().ReplaceImageItem->isEnabled());
    QApplication::clipboard()->clear();
}

TEST_F(MainWindowAtStart, ApplyMarkIsDisabledWhileTheMarkWindowIsHidden)
{
    ShowActive();
    QImage pixels(50, 40, QImage::Format_RGB32);
    pixels.fill(Qt::blue);
    TBitmap bitmap;
    bitmap.SetImage(pixels);
    // A bitmap set directly, with no file behind it, is enough to enable Resize, yet Apply stays
    // disabled while the mark window is hidden.
    MainWindow().View->Picture().SetGraphic(&bitmap);
    MainWindow().PrepareMenu();
    EXPECT_TRUE(MainWindow().ResizeImageItem->isEnabled());
    EXPECT_FALSE(MainWindow().ApplyMarkToImageItem->isEnabled());
}

TEST_F(MainWindowAtStart, ShortcutsOfHiddenItemsWork)
{
    ShowActive();
    // These items are not in the menu's caption list, yet each key must trigger its item exactly
    // once, with a new spy per item so counts do not carry over.
    for (auto [item, key] : {std::pair{MainWindow().ZoomInItem, Qt::Key_Down},
                             {MainWindow().ZoomOutItem, Qt::Key_Up},
                             {MainWindow().RotateRightItem, Qt::Key_Right},
                             {MainWindow().RotateLeftItem, Qt::Key_Left},
                             {MainWindow().SwitchItem, Qt::Key_Backspace}}) {
        QSignalSpy triggered(item, &QAction::triggered);
        QTest::keyClick(&MainWindow(), key);
        EXPECT_EQ(triggered.count(), 1) << item->text().toStdString();
    }
}

TEST_F(MainWindowAtStart, AFailingCommandShowsItsMessageAndTheProgramGoesOn)
{
    ShowActive();
    // A temporary F9 action parented to the main window routes its work through Dispatch().Run,
    // which must catch the thrown error and report its text through the fixture's messages.
    auto* failing = new QAction(&MainWindow());
    failing->setShortcut(Qt::Key_F9);
    MainWindow().addAction(failing);
    QObject::connect(failing, &QAction::triggered, &MainWindow(),
                     [this] { MainWindow().Dispatch().Run([] { throw std::runtime_error("Disk on fire"); }); });
    QTest::keyClick(&MainWindow(), Qt::Key_F9);
    EXPECT_EQ(messages->errors, QStringList{QStringLiteral("Disk on fire")});
    EXPECT_TRUE(MainWindow().isVisible());
    // A later shortcut still triggering shows the failure left the dispatcher and the key handling
    // usable.
    QSignalSpy inflate(MainWindow().ZoomInItem, &QAction::triggered);
    QTest::keyClick(&MainWindow(), Qt::Key_Down);
    EXPECT_EQ(inflate.count(), 1) << "commands still run after a failure";
}
