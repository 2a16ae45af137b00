// "Apply mark to image" on a desktop whose screen cannot be read. This suite
// runs on Qt's minimal platform, whose screens give no pixels, as native
// Wayland gives none to a program.
#include "app/AppPictures.h"
#include "app/AppTestSupport.h"

#include "app/ScreenGrab.h"
#include "mark/MarkWindow.h"
#include "picture/model/Error.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

// proportional says whether the view is switched to proportional before the mark is applied.
struct ReadFailureCase {
    const char* name;
    bool proportional;
};
void PrintTo(const ReadFailureCase& c, std::ostream* out) { *out << c.name; }

class ScreenThatCannotBeRead : public ProgramFixtureBase, public testing::TestWithParam<ReadFailureCase> {};

TEST_P(ScreenThatCannotBeRead, ApplyExplainsAndKeepsThePictureAndTheUndoEntry)
{
    // The failure depends on the minimal platform, whose screens give no pixels.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("minimal"));
    MainWindow().show();
    // The view is given this local bitmap's address, so it must live until the test ends.
    TBitmap shown;
    shown.SetImage(SolidImage(300, 200, Qt::darkCyan));
    MainWindow().View->Picture().SetGraphic(&shown);
    if (GetParam().proportional)
        MainWindow().ToggleProportionalView();
    MainWindow().ShowOrHideMark();
    // Brings the menu items up to date, so the apply item is enabled only if a picture and a mark
    // are shown.
    MainWindow().PrepareMenu();
    ASSERT_TRUE(MainWindow().ApplyMarkToImageItem->isEnabled());

    MainWindow().ApplyMarkToImageItem->trigger();
    ASSERT_EQ(messages->errors.size(), 1);
    EXPECT_TRUE(messages->errors.first().contains(QStringLiteral("does not let programs read the screen")))
        << messages->errors.first().toStdString();
    EXPECT_EQ(MainWindow().View->Picture().Bitmap().Image(), shown.Image()) << "not a black picture";
    EXPECT_EQ(MainWindow().View->Proportional(), GetParam().proportional);
    // The undo entry is made before the screen read fails, and it stays.
    EXPECT_EQ(MainWindow().UndoStore.Count(), 1) << "the undo entry made first stays";
    EXPECT_EQ(MainWindow().Busy(), TBusyWith::Nothing);
    // Undoing after the failed apply still leaves the picture as it was shown.
    MainWindow().Undo();
    EXPECT_EQ(MainWindow().View->Picture().Bitmap().Image(), shown.Image());
}

INSTANTIATE_TEST_SUITE_P(Views, ScreenThatCannotBeRead,
                         testing::Values(ReadFailureCase{"Plain", false}, ReadFailureCase{"Proportional", true}),
                         [](const testing::TestParamInfo<ReadFailureCase>& info) { return info.param.name; });

TEST(GrabScreenRectFailure, LeavesTheBitmapAsItWas)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    TBitmap bitmap;
    bitmap.SetImage(SolidImage(7, 5, Qt::red));
    const QImage before = bitmap.Image();
    // A rectangle on the primary screen must be read, which this platform cannot do, so the call
    // throws.
    EXPECT_THROW(GrabScreenRect(TRect{screen.left(), screen.top(), screen.left() + 40, screen.top() + 30}, bitmap),
                 EPictureError);
    EXPECT_EQ(bitmap.Image(), before);
    // A rectangle that no screen covers reads as black, without asking any.
    GrabScreenRect(TRect{screen.right() + 100, 0, screen.right() + 110, 4}, bitmap);
    // The rectangle runs from 100 to 110 across and from 0 to 4 down, and it gives a 10 by 4
    // picture, so its right and bottom edges are not part of it.
    ASSERT_EQ(bitmap.Image().size(), QSize(10, 4));
    EXPECT_EQ(bitmap.Image().pixelColor(3, 2), QColor(Qt::black));
}
