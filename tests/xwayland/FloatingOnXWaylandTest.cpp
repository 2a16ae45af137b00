// The floating mark under Xwayland, the way the program ran in a Wayland
// session before: the rootless X server reads the screen as black, so
// "Apply mark to image" refuses with a message and the picture stays.
#include "app/AppPictures.h"
#include "app/AppTestSupport.h"
#include "common/TestSupport.h"
#include "mark/MarkWindow.h"

#include <QAction>
#include <QGuiApplication>
#include <QTest>
#include <gtest/gtest.h>

class FloatingOnXWayland : public ProgramFixtureBase, public testing::Test {};

TEST_F(FloatingOnXWayland, ApplyRefusesInsteadOfGivingABlackPicture)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ASSERT_EQ(qgetenv("DISPLAY"), qgetenv("QPX_XWAYLAND_DISPLAY"));
    MainWindow().SetMarkMode(TMarkMode::Floating);
    ASSERT_EQ(MainWindow().MarkMode(), TMarkMode::Floating) << "X11 offers the floating mark";
    MainWindow().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&MainWindow()));
    TBitmap shown;
    shown.SetImage(PhotoLikeImage(400, 300));
    MainWindow().View->Picture().SetGraphic(&shown);
    MainWindow().ShowOrHideMark();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&program->MarkWindow()));
    QTest::qWait(300);
    MainWindow().PrepareMenu();
    ASSERT_TRUE(MainWindow().ApplyMarkToImageItem->isEnabled());

    MainWindow().ApplyMarkToImageItem->trigger();
    ASSERT_EQ(messages->errors.size(), 1) << "a message, not a black picture";
    EXPECT_TRUE(messages->errors.first().contains(QStringLiteral("does not show the picture")))
        << messages->errors.first().toStdString();
    EXPECT_TRUE(messages->errors.first().contains(QStringLiteral("\"Mark inside the view\"")));
    EXPECT_EQ(MainWindow().View->Picture().Bitmap().Image(), shown.Image()) << "the picture stays";

    // Inside the view the same apply needs no screen.
    MainWindow().SetMarkMode(TMarkMode::InView);
    ASSERT_TRUE(MainWindow().View->MarkLayer().Shown()) << "the mark shown moves into the view";
    MainWindow().ApplyMarkToImage();
    EXPECT_EQ(messages->errors.size(), 1);
    const QImage marked = MainWindow().View->Picture().Bitmap().Image().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(marked.size(), QSize(400, 300));
    EXPECT_NE(marked.pixel(200, 150), qRgb(0, 0, 0));
}
