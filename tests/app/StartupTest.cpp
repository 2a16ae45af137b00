// Start-up, the caption, the status line and the command menu, on a real
// X server with a window manager.
#include "AppTestSupport.h"
#include "common/TestSupport.h"

#include "mark/dog.h"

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

class MainWindow : public ProgramFixtureBase, public testing::Test {};

TEST_F(MainWindow, StartsWithTheEmblemCaptionAndEmptyStatusLine)
{
    ShowActive();
    EXPECT_EQ(Form().windowTitle(), QStringLiteral("597x550 [800x600] "));
    EXPECT_TRUE(WaitUntil([&] { return XWindowTitle() == QStringLiteral("597x550 [800x600] "); }))
        << "the X server holds: " << XWindowTitle().toStdString();
    EXPECT_EQ(Form().StatusText(), QStringLiteral("[0/0] Loaded file: "));
    EXPECT_EQ(Form().BackImage->width(), 800);
    EXPECT_EQ(Form().BackImage->height(), 600);
    EXPECT_EQ(Form().SB1->height(), 25);
    EXPECT_EQ(QApplication::applicationName(), QStringLiteral("Tarvik quillopix+"));
    ASSERT_NE(Form().BackImage->Picture().Graphic(), nullptr);
    EXPECT_STREQ(Form().BackImage->Picture().Graphic()->ClassName(), "TGIFImage");
    EXPECT_FALSE(program->DOG_Form().isVisible());
}

TEST_F(MainWindow, IsCentredOnTheScreen)
{
    ShowActive();
    // The window is placed before the window manager adds its frame, so the
    // centre may be off by up to half the title bar.
    const QRect screen = Form().screen()->availableGeometry();
    const QPoint offset = Form().geometry().center() - screen.center();
    EXPECT_LE(std::abs(offset.x()), 1);
    EXPECT_LE(std::abs(offset.y()), 20);
}

TEST_F(MainWindow, ShowsTheEmblemInGreyOnTheWindowColour)
{
    ShowActive();
    const QImage shot = Form().BackImage->grab().toImage();
    // Ring of the emblem at the top centre, window colour at the corner.
    EXPECT_EQ(shot.pixelColor(400, 60), QColor(128, 128, 128));
    EXPECT_EQ(shot.pixelColor(5, 5), ToQColor(clBtnHighlight));
}

TEST_F(MainWindow, MenuListsTheShownItemsInOrder)
{
    QStringList captions;
    for (QAction* item : Form().TntPopupMenu1->actions())
        captions << item->text();
    EXPECT_EQ(captions, (QStringList{"Resize image", "Apply mark to image", "Apply mark at full size",
                                     "Apply mark to all files", "Show/hide mark",
                                     "Capture window", "Proportional view", "Copy image", "Paste new image",
                                     "Replace image", "Clear images", "Background colour", "UNDO", "Save",
                                     "Save As...", "Keep photo data"}));
    struct Shortcut {
        QAction* item;
        QKeySequence keys;
    };
    const Shortcut shortcuts[] = {
        {Form().Inflate1, Qt::Key_Down},        {Form().Deflate1, Qt::Key_Up},
        {Form().Rotateright1, Qt::Key_Right},   {Form().RotateLeft1, Qt::Key_Left},
        {Form().Switch1, Qt::Key_Backspace},    {Form().Resize1, Qt::Key_R},
        {Form().Capture1, Qt::Key_A},           {Form().FullSize1, Qt::SHIFT | Qt::Key_A},
        {Form().AllFiles1, Qt::CTRL | Qt::SHIFT | Qt::Key_A},
        {Form().Dog1, Qt::Key_M},               {Form().CC1, Qt::Key_W},
        {Form().Proportional1, Qt::Key_P},      {Form().Copy1, Qt::CTRL | Qt::Key_C},
        {Form().Pasteimage1, Qt::CTRL | Qt::Key_V}, {Form().Replaceimage1, QKeySequence()},
        {Form().Clear1, Qt::Key_X},             {Form().Background1, Qt::Key_B},
        {Form().UNDO1, Qt::CTRL | Qt::Key_Z},   {Form().Save2, Qt::CTRL | Qt::Key_S},
        {Form().Save1, Qt::Key_S},
        {Form().KeepPhotoData1, QKeySequence()},
    };
    for (const Shortcut& s : shortcuts)
        EXPECT_EQ(s.item->shortcut(), s.keys) << s.item->text().toStdString();
}

TEST_F(MainWindow, OpeningTheMenuBlanksTheEmblemAndDisablesPictureCommands)
{
    ShowActive();
    RealClick(Form().BackImage, QPoint(400, 300), 3);
    ASSERT_TRUE(WaitUntil([&] { return Form().TntPopupMenu1->isVisible(); }));
    const TGraphic* graphic = Form().BackImage->Picture().Graphic();
    ASSERT_NE(graphic, nullptr);
    EXPECT_STREQ(graphic->ClassName(), "TBitmap");
    EXPECT_TRUE(graphic->Empty());
    for (QAction* item :
         {Form().Resize1, Form().Capture1, Form().FullSize1, Form().Copy1, Form().Save1, Form().Save2, Form().UNDO1})
        EXPECT_FALSE(item->isEnabled()) << item->text().toStdString();
    for (QAction* item : {Form().Dog1, Form().CC1, Form().Clear1, Form().Background1, Form().Proportional1})
        EXPECT_TRUE(item->isEnabled()) << item->text().toStdString();
    Form().TntPopupMenu1->close();
    // The view shows only the window colour now.
    QTest::qWait(50);
    EXPECT_EQ(Form().BackImage->grab().toImage().pixelColor(400, 60), ToQColor(clBtnHighlight));
}

TEST_F(MainWindow, ReplaceNeedsACurrentFileEvenWithAPictureOnTheClipboard)
{
    ShowActive();
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QApplication::clipboard()->setImage(picture);
    ASSERT_TRUE(WaitUntil([] { return QApplication::clipboard()->mimeData()->hasImage(); }));
    Form().TntPopupMenu1Popup();
    EXPECT_TRUE(Form().Pasteimage1->isEnabled());
    EXPECT_FALSE(Form().Replaceimage1->isEnabled());
    QApplication::clipboard()->clear();
}

TEST_F(MainWindow, ApplyMarkIsDisabledWhileTheMarkWindowIsHidden)
{
    ShowActive();
    QImage pixels(50, 40, QImage::Format_RGB32);
    pixels.fill(Qt::blue);
    TBitmap bitmap;
    bitmap.SetImage(pixels);
    Form().BackImage->Picture().SetGraphic(&bitmap);
    Form().TntPopupMenu1Popup();
    EXPECT_TRUE(Form().Resize1->isEnabled());
    EXPECT_FALSE(Form().Capture1->isEnabled());
}

TEST_F(MainWindow, ShortcutsOfHiddenItemsWork)
{
    ShowActive();
    for (auto [item, key] : {std::pair{Form().Inflate1, Qt::Key_Down}, {Form().Deflate1, Qt::Key_Up},
                             {Form().Rotateright1, Qt::Key_Right}, {Form().RotateLeft1, Qt::Key_Left},
                             {Form().Switch1, Qt::Key_Backspace}}) {
        QSignalSpy triggered(item, &QAction::triggered);
        QTest::keyClick(&Form(), key);
        EXPECT_EQ(triggered.count(), 1) << item->text().toStdString();
    }
}

TEST_F(MainWindow, AFailingCommandShowsItsMessageAndTheProgramGoesOn)
{
    ShowActive();
    auto* failing = new QAction(&Form());
    failing->setShortcut(Qt::Key_F9);
    Form().addAction(failing);
    QObject::connect(failing, &QAction::triggered, &Form(), [this] {
        Form().Dispatch().Run([] { throw std::runtime_error("Disk on fire"); });
    });
    QTest::keyClick(&Form(), Qt::Key_F9);
    EXPECT_EQ(messages->errors, QStringList{QStringLiteral("Disk on fire")});
    EXPECT_TRUE(Form().isVisible());
    QSignalSpy inflate(Form().Inflate1, &QAction::triggered);
    QTest::keyClick(&Form(), Qt::Key_Down);
    EXPECT_EQ(inflate.count(), 1) << "commands still run after a failure";
}
