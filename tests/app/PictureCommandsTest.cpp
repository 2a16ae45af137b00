// The main window's picture commands, driven by keys, wheel and mouse.
#include "AppPictures.h"
#include "AppTestSupport.h"
#include "common/TestSupport.h"
#include "common/XInput.h"

#include <QBuffer>
#include <QClipboard>
#include <QColorDialog>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

// Fixture for the picture-command tests: every test starts with the main window shown and active,
// and the clipboard is cleared afterwards so that a picture put there by one test cannot reach a
// later paste.
class PictureCommands : public ProgramFixtureBase, public testing::Test {
protected:
    void SetUp() override { ShowActive(); }
    void TearDown() override { QApplication::clipboard()->clear(); }
    // Puts an image on show by way of a bitmap handed to the view's picture, with no file loaded
    // behind it; Shown and ShownImage read the result back.
    void Show(const QImage& image)
    {
        TBitmap bitmap;
        bitmap.SetImage(image);
        View().Picture().SetGraphic(&bitmap);
    }
    // The picture's own width and height, not its zoomed size on screen: a 1000 x 800 picture at
    // 50% still reads 1000 x 800 here until it is resized.
    [[nodiscard]] QSize Shown() { return {View().Picture().Width(), View().Picture().Height()}; }
    [[nodiscard]] QImage ShownImage() { return View().Picture().Bitmap().Image(); }
    // Keys go to the main window rather than the view, so they reach the window's own shortcuts.
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(&MainWindow(), Qt::Key(key), mods);
    }
    // Maps a point in the view to screen coordinates and moves the real pointer with xdotool, so
    // the events come through the X server as a user's would, unlike QTest events sent straight to
    // a widget.
    void XMouseTo(QPoint inView)
    {
        const QPoint g = View().mapToGlobal(inView);
        Xdotool({QStringLiteral("mousemove"), QString::number(g.x()), QString::number(g.y())});
    }
    // Holds the files a test writes; QTemporaryDir removes the folder when the fixture is
    // destroyed.
    QTemporaryDir dir;
};

// Each Down adds one point: 100 becomes 102 after two presses, and the caption gives the picture's
// size at that zoom, 102x102, before the bracketed part. From 1, an Up that would reach 0 is
// raised to 5.
TEST_F(PictureCommands, ZoomKeysStepOnePointAndStopAtFive)
{
    Show(SolidImage(100, 100, Qt::red));
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    EXPECT_EQ(View().ZoomPercent(), 102);
    EXPECT_EQ(MainWindow().windowTitle(), QStringLiteral("102x102 [800x600] "));
    View().SetZoomPercent(1);
    Key(Qt::Key_Up);
    EXPECT_EQ(View().ZoomPercent(), 5) << "a zoom that would drop to 0 becomes 5";
}

// The title is made stale first, so the check proves that Down rewrote it; the 400 x 200 picture
// keeps zoom 100 and the caption ends in P for the proportional view.
TEST_F(PictureCommands, ZoomKeysInTheProportionalViewOnlyRefreshTheCaption)
{
    Show(SolidImage(400, 200, Qt::red));
    View().SetProportional(true);
    MainWindow().setWindowTitle(QStringLiteral("stale"));
    Key(Qt::Key_Down);
    EXPECT_EQ(View().ZoomPercent(), 100);
    EXPECT_EQ(MainWindow().windowTitle(), QStringLiteral("400x200 [800x600] P"))
        << "a picture that fits keeps its size";
}

// In X, button 5 is the wheel turned towards the user and 4 away from them. Without Ctrl the test
// can only wait 100 ms and see the zoom unchanged; with Ctrl each notch moves it one point, 100 to
// 101 and back.
TEST_F(PictureCommands, CtrlWheelTowardsTheUserZoomsInAndThePlainWheelDoesNothing)
{
    Show(SolidImage(100, 100, Qt::red));
    XMouseTo({400, 300});
    Xdotool({QStringLiteral("click"), QStringLiteral("5")}); // towards the user, no Ctrl
    QTest::qWait(100);
    EXPECT_EQ(View().ZoomPercent(), 100);
    Xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl"), QStringLiteral("click"), QStringLiteral("5"),
             QStringLiteral("keyup"), QStringLiteral("ctrl")});
    EXPECT_TRUE(WaitUntil([&] { return View().ZoomPercent() == 101; })) << View().ZoomPercent();
    Xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl"), QStringLiteral("click"), QStringLiteral("4"),
             QStringLiteral("keyup"), QStringLiteral("ctrl")});
    EXPECT_TRUE(WaitUntil([&] { return View().ZoomPercent() == 100; })) << View().ZoomPercent();
}

TEST_F(PictureCommands, ASidewaysWheelDoesNothingWithCtrlOrWithout)
{
    Show(SolidImage(100, 100, Qt::red));
    XMouseTo({400, 300});
    // X buttons 6 and 7 are the wheel turned left and right: no vertical turn.
    for (const char* button : {"6", "7"}) {
        Xdotool({QStringLiteral("click"), QString::fromLatin1(button)});
        Xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl"), QStringLiteral("click"),
                 QString::fromLatin1(button), QStringLiteral("keyup"), QStringLiteral("ctrl")});
    }
    // Events arrive in order: once the turn away with Ctrl has zoomed out,
    // the sideways ones before it have been handled.
    Xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl"), QStringLiteral("click"), QStringLiteral("4"),
             QStringLiteral("keyup"), QStringLiteral("ctrl")});
    // 99 is one step below 100, so none of the four sideways clicks, with or without Ctrl, changed
    // the zoom.
    EXPECT_TRUE(WaitUntil([&] { return View().ZoomPercent() == 99; })) << View().ZoomPercent();
}

// The 2000 x 1500 picture is larger than the view, so there is room to pan. The pointer goes from
// (400, 300) to (340, 260), a move of -60, -40, which the offsets must match.
TEST_F(PictureCommands, LeftDragPansAndRightDragDoesNot)
{
    Show(SolidImage(2000, 1500, Qt::red));
    XMouseTo({400, 300});
    Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    XMouseTo({370, 290});
    XMouseTo({340, 260});
    Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    EXPECT_TRUE(WaitUntil([&] { return View().HorzOffset() == -60 && View().VertOffset() == -40; }))
        << View().HorzOffset() << ", " << View().VertOffset();
    EXPECT_TRUE(WaitUntil([&] { return !MainWindow().Dragging; })) << "releasing the button ends the drag";
    XMouseTo({300, 200});
    QTest::qWait(100);
    EXPECT_EQ(View().HorzOffset(), -60) << "no button held: no more panning";

    // The right button may open the command menu; it is closed if shown so it cannot catch later
    // input.
    Xdotool({QStringLiteral("mousedown"), QStringLiteral("3")});
    XMouseTo({250, 150});
    Xdotool({QStringLiteral("mouseup"), QStringLiteral("3")});
    QTest::qWait(200);
    if (MainWindow().CommandMenu->isVisible())
        MainWindow().CommandMenu->close();
    EXPECT_EQ(View().HorzOffset(), -60) << "a right-button drag does not pan";
    EXPECT_EQ(View().VertOffset(), -40);
}

// P switches the proportional view on: zoom 150 stays and both offsets go to 0. A left
// double-click switches it off: zoom goes back to 100, but the -5 set in between is kept.
TEST_F(PictureCommands, ProportionalViewTogglesWithItsEffectOnZoomAndOffsets)
{
    Show(SolidImage(400, 300, Qt::red));
    View().SetZoomPercent(150);
    View().SetHorzOffset(-20);
    View().SetVertOffset(-10);
    Key(Qt::Key_P);
    EXPECT_TRUE(View().Proportional());
    EXPECT_EQ(View().ZoomPercent(), 150) << "switching on keeps the zoom";
    EXPECT_EQ(View().HorzOffset(), 0);
    EXPECT_EQ(View().VertOffset(), 0);
    View().SetHorzOffset(-5);
    QTest::mouseDClick(&View(), Qt::LeftButton, Qt::NoModifier, QPoint(400, 300));
    EXPECT_FALSE(View().Proportional());
    EXPECT_EQ(View().ZoomPercent(), 100) << "switching off resets the zoom";
    EXPECT_EQ(View().HorzOffset(), -5) << "and keeps the offsets";
    EXPECT_EQ(MainWindow().windowTitle(), QStringLiteral("400x300 [800x600] "));
}

// With no graphic, a double-click neither toggles the proportional view nor rewrites the title set
// just before.
TEST_F(PictureCommands, DoubleClickOnAnEmptyViewDoesNothing)
{
    View().Picture().SetGraphic(nullptr);
    MainWindow().setWindowTitle(QStringLiteral("untouched"));
    QTest::mouseDClick(&View(), Qt::LeftButton, Qt::NoModifier, QPoint(400, 300));
    EXPECT_FALSE(View().Proportional());
    EXPECT_EQ(MainWindow().windowTitle(), QStringLiteral("untouched"));
}

// At 50%, R makes the displayed size the real one, 1000 x 800 becoming 500 x 400, sets zoom back
// to 100 and stores one undo step; Ctrl+Z then restores the exact pixels and empties the store.
TEST_F(PictureCommands, ResizeTakesTheDisplayedSizeAndUndoBringsTheOriginalBack)
{
    Show(PhotoLikeImage(1000, 800));
    const QImage original = ShownImage();
    View().SetZoomPercent(50);
    Key(Qt::Key_R);
    EXPECT_EQ(Shown(), QSize(500, 400));
    EXPECT_EQ(View().ZoomPercent(), 100);
    EXPECT_EQ(MainWindow().UndoStore.Count(), 1);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Shown(), QSize(1000, 800));
    EXPECT_EQ(ShownImage(), original);
    EXPECT_EQ(View().ZoomPercent(), 100);
    EXPECT_EQ(MainWindow().UndoStore.Count(), 0);
}

// Each pass resizes to 90% of the current picture, the first to 900 x 900. The store holds four
// steps, so after five resizes four undos end at 900 x 900, not at the original.
TEST_F(PictureCommands, AFifthResizePushesOutTheOldest)
{
    Show(SolidImage(1000, 1000, Qt::red));
    for (int i = 0; i < 5; ++i) {
        View().SetZoomPercent(90);
        MainWindow().ResizeImageItem->trigger();
    }
    EXPECT_EQ(MainWindow().UndoStore.Count(), 4);
    for (int i = 0; i < 4; ++i)
        MainWindow().UndoItem->trigger();
    EXPECT_EQ(Shown(), QSize(900, 900)) << "the 1000 x 1000 original has left the store";
}

// A blue mark at (0, 0) of a 30 x 20 picture must end at (19, 0) of the 20 x 30 result. A left
// turn then restores the picture exactly, and neither turn adds an undo step.
TEST_F(PictureCommands, RotationsSwapTheSidesButLeaveTheCaption)
{
    QImage image = SolidImage(30, 20, Qt::red);
    image.setPixel(0, 0, qRgb(0, 0, 255));
    Show(image);
    MainWindow().UpdateCaption();
    const QString caption = MainWindow().windowTitle();
    Key(Qt::Key_Right);
    EXPECT_EQ(Shown(), QSize(20, 30));
    EXPECT_EQ(ShownImage().pixel(19, 0), qRgb(0, 0, 255)) << "clockwise: the top-left corner goes top-right";
    EXPECT_EQ(MainWindow().windowTitle(), caption);
    Key(Qt::Key_Left);
    EXPECT_EQ(ShownImage(), image);
    EXPECT_EQ(MainWindow().UndoStore.Count(), 0);
}

// With nothing stored, Undo still sets zoom 230 back to 100 and leaves the 50 x 50 picture as it
// was.
TEST_F(PictureCommands, UndoOnAnEmptyStoreStillResetsTheZoom)
{
    Show(SolidImage(50, 50, Qt::red));
    View().SetZoomPercent(230);
    MainWindow().UndoItem->trigger();
    EXPECT_EQ(View().ZoomPercent(), 100);
    EXPECT_EQ(Shown(), QSize(50, 50));
}

// The loaded file's bytes are kept to show it is never rewritten. After one turn, two saves write
// photo[1].png and photo[2].png beside it, both 30 x 40, and each save's message names its target
// first.
TEST_F(PictureCommands, SaveAfterALoadWritesANumberedFileBesideIt)
{
    const QString loaded = WritePictureFile(dir.filePath(QStringLiteral("photo.png")), SolidImage(40, 30, Qt::red));
    QFile in(loaded);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray before = in.readAll();
    in.close();
    ASSERT_TRUE(DropFiles(MainWindow(), {loaded}));
    Key(Qt::Key_Right);
    Key(Qt::Key_S, Qt::ControlModifier);
    Key(Qt::Key_S, Qt::ControlModifier);
    QFile after(loaded);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before) << "the loaded file is never written";
    for (const char* numbered : {"photo[1].png", "photo[2].png"}) {
        const QImage saved(dir.filePath(QString::fromUtf8(numbered)));
        EXPECT_EQ(saved.size(), QSize(30, 40)) << numbered;
    }
    EXPECT_EQ(messages->FirstLines(), (QStringList{dir.filePath(QStringLiteral("photo[1].png")),
                                               dir.filePath(QStringLiteral("photo[2].png"))}))
        << "every save shows its target first";
}

// A pasted picture has no file behind it, so Save opens the Save As dialog. The answer captures
// the dialog's filters: eight, the first covering every format. The name is given without an
// extension and comes out as .jpg.
TEST_F(PictureCommands, SaveOfAPastedPictureOpensTheSaveAsDialog)
{
    QApplication::clipboard()->setImage(SolidImage(16, 12, Qt::green));
    ASSERT_TRUE(WaitUntil([] { return QApplication::clipboard()->mimeData()->hasImage(); }));
    Key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(MainWindow().CurrentFileName(), QStringLiteral("Clipboard image"));
    EXPECT_EQ(MainWindow().StatusText(), QStringLiteral("Pasted a new picture from the clipboard (16x12)"));
    const QString target = dir.filePath(QStringLiteral("pasted"));
    QStringList filters;
    AnswerNextDialog<QFileDialog>([&](QFileDialog* dialog) {
        filters = dialog->nameFilters();
        dialog->selectFile(target);
        static_cast<QDialog*>(dialog)->accept();
    });
    Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_FALSE(filters.isEmpty());
    EXPECT_EQ(filters.first(), QStringLiteral("All images(*.bmp,*.jpg,*.png,*.gif,*.tga,*.jp2,*.emf) "
                                              "(*.bmp *.jpg *.png *.gif *.tga *.jp2 *.emf)"));
    EXPECT_EQ(filters.size(), 8);
    EXPECT_EQ(QImage(target + QStringLiteral(".jpg")).size(), QSize(16, 12)) << "the default extension is jpg";
}

// Replace takes the 8 x 6 blue picture but keeps base.png as the current file, so Save writes
// base[1].png beside it.
TEST_F(PictureCommands, ReplaceKeepsTheFileNameSoSaveWritesBesideIt)
{
    const QString loaded = WritePictureFile(dir.filePath(QStringLiteral("base.png")), SolidImage(40, 30, Qt::red));
    ASSERT_TRUE(DropFiles(MainWindow(), {loaded}));
    QApplication::clipboard()->setImage(SolidImage(8, 6, Qt::blue));
    ASSERT_TRUE(WaitUntil([] { return QApplication::clipboard()->mimeData()->hasImage(); }));
    MainWindow().PrepareMenu();
    ASSERT_TRUE(MainWindow().ReplaceImageItem->isEnabled());
    MainWindow().ReplaceImageItem->trigger();
    EXPECT_EQ(MainWindow().CurrentFileName(), loaded);
    EXPECT_EQ(MainWindow().StatusText(), QStringLiteral("The picture was replaced from the clipboard (8x6)"));
    MainWindow().SaveItem->trigger();
    const QImage saved(dir.filePath(QStringLiteral("base[1].png")));
    EXPECT_EQ(saved.size(), QSize(8, 6));
    EXPECT_EQ(saved.pixelColor(3, 3), QColor(Qt::blue));
}

// The first half checks that a PNG offered by xclip is pasted pixel for pixel; the second, that a
// copy made with a real key press can be read back by xclip.
TEST_F(PictureCommands, ClipboardIsExchangedWithOtherPrograms)
{
    // Another program offers a PNG; paste takes it.
    QImage offered = PhotoLikeImage(64, 48);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    offered.save(&buffer, "PNG");
    QProcess owner;
    owner.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                          QStringLiteral("-t"), QStringLiteral("image/png"), QStringLiteral("-i")});
    ASSERT_TRUE(owner.waitForStarted());
    owner.write(png);
    owner.closeWriteChannel();
    // xclip reads the picture, then serves the clipboard from a child of its own.
    ASSERT_TRUE(owner.waitForFinished(10000));
    ASSERT_EQ(owner.exitCode(), 0) << owner.readAllStandardError().toStdString();
    ASSERT_TRUE(WaitUntil([] { return QApplication::clipboard()->mimeData()->hasImage(); }));
    MainWindow().PasteNewImageItem->trigger();
    EXPECT_EQ(ShownImage(), offered);

    // Copy leaves a picture that another program reads back.
    const QImage ours = PhotoLikeImage(33, 21);
    Show(ours);
    // Through the X server, so the program owns the clipboard as of a real key press.
    XKeys(QStringLiteral("ctrl+c"));
    ASSERT_TRUE(WaitUntil([] { return QApplication::clipboard()->ownsClipboard(); }));
    const QByteArray read = RunServing(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                                                 QStringLiteral("-t"), QStringLiteral("image/png"),
                                                                 QStringLiteral("-o")});
    QImage back;
    ASSERT_TRUE(back.loadFromData(read, "PNG")) << read.size() << " bytes";
    // The PNG may load in another pixel format than the shown image, so it is converted to RGB32
    // before comparing.
    EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), ours);
}

// After loading a 9 x 9 file, resizing and zooming to 120, X empties the file list, the undo store
// and the file name, puts a TGIFImage back on show and keeps the zoom.
TEST_F(PictureCommands, ClearBringsBackTheDefaultPictureAndEmptiesEverything)
{
    ASSERT_TRUE(
        DropFiles(MainWindow(), {WritePictureFile(dir.filePath(QStringLiteral("a.png")), SolidImage(9, 9, Qt::red))}));
    MainWindow().ResizeImageItem->trigger();
    View().SetZoomPercent(120);
    Key(Qt::Key_X);
    EXPECT_TRUE(MainWindow().FileList().isEmpty());
    EXPECT_EQ(MainWindow().UndoStore.Count(), 0);
    EXPECT_TRUE(MainWindow().CurrentFileName().isEmpty());
    EXPECT_EQ(MainWindow().StatusText(), QStringLiteral("[0/0] Loaded file: "));
    EXPECT_STREQ(View().Picture().Graphic()->ClassName(), "TGIFImage");
    EXPECT_EQ(View().ZoomPercent(), 120) << "the zoom stays";
}

// Cancelling keeps the starting colour clBtnHighlight; accepting sets the one chosen. The graphic
// is then removed, so after 50 ms the pixel at (5, 5) of the window shows the new background.
TEST_F(PictureCommands, BackgroundColourComesFromTheDialogAndCancelKeepsIt)
{
    AnswerNextDialog<QColorDialog>([](QColorDialog* dialog) { dialog->reject(); });
    Key(Qt::Key_B);
    EXPECT_EQ(MainWindow().Color(), clBtnHighlight);
    AnswerNextDialog<QColorDialog>([](QColorDialog* dialog) {
        dialog->setCurrentColor(QColor(10, 200, 30));
        dialog->accept();
    });
    Key(Qt::Key_B);
    EXPECT_EQ(MainWindow().Color(), RGBColor(10, 200, 30));
    View().Picture().SetGraphic(nullptr);
    QTest::qWait(50);
    EXPECT_EQ(MainWindow().grab().toImage().pixelColor(5, 5), QColor(10, 200, 30));
}

// Saving under /sys fails: exactly one error names the target, no file appears there, and the
// picture on show is unchanged.
TEST_F(PictureCommands, AFailedSaveShowsItsMessageAndChangesNothing)
{
    Show(SolidImage(20, 10, Qt::red));
    const QImage before = ShownImage();
    // No file can be made in /sys, not even by root.
    const QString target = QStringLiteral("/sys/quillopix-cannot-write-here.png");
    AnswerNextDialog<QFileDialog>([&](QFileDialog* dialog) {
        dialog->selectFile(target);
        static_cast<QDialog*>(dialog)->accept();
    });
    MainWindow().SaveAsItem->trigger();
    ASSERT_EQ(messages->errors.size(), 1);
    EXPECT_TRUE(messages->errors.first().contains(target)) << messages->errors.first().toStdString();
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(ShownImage(), before);
}
