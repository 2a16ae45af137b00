// What a newcomer needs to find the commands: the hint under the start-up
// emblem, "Open..." with every kind the program reads, and the window of
// every key, on the real X server.
#include "AppPictures.h"
#include "AppTestSupport.h"
#include "common/TestSupport.h"

#include "app/KeysWindow.h"
#include "gui/UserSettings.h"
#include "mark/MarkWindow.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// The hint expected under the start-up emblem, with a middle dot between its two parts.
const QString kHint = QStringLiteral("Drop pictures here or press Ctrl+O \u00B7 right-click for all commands");
} // namespace

// There is no SetUp, so each test shows the window itself with ShowActive.
class FindingTheWay : public ProgramFixtureBase, public testing::Test {
protected:
    QTemporaryDir dir;
};

TEST_F(FindingTheWay, TheStartUpViewShowsTheHintUnderTheEmblemUntilAPictureComes)
{
    ShowActive();
    EXPECT_EQ(MainWindow().View->Hint(), kHint);
    // Text in the line under the emblem: pixels other than the window colour.
    const QRect line = HintRect(MainWindow().View->ViewRect().ToQRect(), MainWindow().View->rect(),
                                MainWindow().View->fontMetrics().height());
    const QImage shot = MainWindow().View->grab(line).toImage();
    int inked = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            inked += shot.pixelColor(x, y) != ToQColor(clBtnHighlight) ? 1 : 0;
    EXPECT_GT(inked, 200) << "the hint is drawn";

    const QString photo = WritePictureFile(dir.filePath(QStringLiteral("photo.png")), SolidImage(40, 30, Qt::blue));
    ASSERT_TRUE(DropFiles(MainWindow(), {photo}));
    EXPECT_TRUE(MainWindow().View->Hint().isEmpty()) << "a picture ends the hint";
    // Clearing the images brings back the start-up picture, and with it the hint.
    MainWindow().ClearImages();
    EXPECT_EQ(MainWindow().View->Hint(), kHint) << "the start-up picture brings it back";
}

TEST_F(FindingTheWay, CtrlOOpensPicturesOfEveryKindTheProgramReadsWhereTheLastCameFrom)
{
    ShowActive();
    const QString shot = dir.filePath(QStringLiteral("shot.jpeg"));
    ASSERT_TRUE(QFile::copy(TestData(QStringLiteral("photo/photo.jpg")), shot));
    QStringList filters;
    QStringList folders;
    // The handler answers the next file dialog. It records the name filters and the starting
    // folder, then picks the copied ".jpeg" and accepts.
    AnswerNextDialog<QFileDialog>([&](QFileDialog* dialog) {
        filters = dialog->nameFilters();
        folders << dialog->directory().absolutePath();
        dialog->selectFile(shot);
        static_cast<QDialog*>(dialog)->accept(); // public as a QDialog
    });
    QTest::keyClick(&MainWindow(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(WaitUntil([&] { return MainWindow().CurrentFileName() == shot; }))
        << MainWindow().StatusText().toStdString();
    EXPECT_EQ(MainWindow().FileList(), QStringList{shot}) << "a .jpeg, which a drop leaves out, opens";
    ASSERT_FALSE(filters.isEmpty());
    // The first filter must list kinds that a drop refuses, such as ".jpeg" and ".tif", as well as
    // ".psd" and ".pgm".
    for (const char* pattern : {"*.jpeg", "*.tif", "*.psd", "*.pgm"})
        EXPECT_TRUE(filters.first().contains(QString::fromLatin1(pattern))) << pattern;

    // The second dialog only records its starting folder and is cancelled.
    AnswerNextDialog<QFileDialog>([&](QFileDialog* dialog) {
        folders << dialog->directory().absolutePath();
        dialog->reject();
    });
    QTest::keyClick(&MainWindow(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(WaitUntil([&] { return folders.size() == 2; }));
    EXPECT_EQ(folders[0], QDir(PicturesFolder()).absolutePath()) << "the first time, the user's pictures";
    EXPECT_EQ(folders[1], QDir(dir.path()).absolutePath()) << "then the folder used last";
    EXPECT_EQ(MainWindow().CurrentFileName(), shot) << "a cancelled dialog changes nothing";
}

TEST_F(FindingTheWay, F1ShowsEveryKeyOfBothWindowsTheHiddenOnesToo)
{
    ShowActive();
    QTest::keyClick(&MainWindow(), Qt::Key_F1);
    auto* keys = MainWindow().findChild<TKeysWindow*>();
    ASSERT_NE(keys, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(keys));
    QStringList rows;
    // Each row is flattened to "key | command | window" so it can be compared with the expected
    // strings below.
    for (int i = 0; i < keys->Table()->rowCount(); ++i)
        rows << QStringLiteral("%1 | %2 | %3")
                    .arg(keys->Table()->item(i, 0)->text(), keys->Table()->item(i, 1)->text(),
                         keys->Table()->item(i, 2)->text());
    for (const char* row : {"Down | Inflate: zoom in by one percentage point | Main window",
                            "Backspace | Switch: to the mark window; inside the view, the arrow keys to the mark | "
                            "Main window",
                            "Ctrl+O | Open... | Main window", "F1 | Keys | Main window",
                            "Page Down / Page Up | Next / previous picture of the list | Main window",
                            "Alt+Up | ZoomIN: grow the mark | Mark window",
                            "Alt+Down | ZoomOut: shrink the mark | Mark window",
                            "Alt+Right | BlendOut: make the mark more opaque | Mark window",
                            "Backspace | Switch: back to the main window | Mark window", "Esc | Close | Mark window"})
        EXPECT_TRUE(rows.contains(QString::fromLatin1(row))) << row << "\n" << rows.join(u'\n').toStdString();

    // It stays open beside the windows, and F1 in the mark window brings it up too.
    EXPECT_FALSE(keys->isModal());
    keys->close();
    // Shows the mark window and makes it active, so that the next F1 goes to the mark window and
    // not to the main one.
    MainWindow().ShowOrHideMarkItem->trigger();
    TMarkWindow& mark = program->MarkWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mark));
    mark.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mark));
    QTest::keyClick(&mark, Qt::Key_F1);
    // Even when F1 is pressed in the mark window, the keys window is looked for as a child of the
    // main window.
    EXPECT_TRUE(WaitUntil([&] {
        auto* again = MainWindow().findChild<TKeysWindow*>();
        return again && again->isVisible();
    }));
}
