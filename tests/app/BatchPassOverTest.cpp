// "Apply mark to all files" over a folder that holds the copies of an earlier
// batch: the copies and the files they were made from are passed over, not
// marked again, and the summary says how many.
#include "AppPictures.h"
#include "AppTestSupport.h"
#include "common/TestSupport.h"
#include "common/XInput.h"

#include "mark/MarkWindow.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

// The fixture adds nothing; each test starts a fresh program on its own empty settings file.
class WindowBatch : public ProgramFixtureBase, public testing::Test {};

TEST_F(WindowBatch, PassesOverTheCopiesOfAnEarlierBatchAndSaysHowMany)
{
    ShowActive();
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("shoot"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // One PNG and one JPEG, so the summary can report one file marked within its JPEG blocks and
    // one re-encoded.
    WritePictureFile(folder + QStringLiteral("/a.png"), SolidImage(600, 400, QColor(90, 110, 130)));
    WritePictureFile(folder + QStringLiteral("/b.jpg"), SolidImage(500, 300, QColor(130, 110, 90)));
    // Dropping the folder lists the pictures it contains, two at this point.
    ASSERT_TRUE(DropFiles(MainWindow(), {folder}));
    ASSERT_EQ(MainWindow().FileList().size(), 2);
    MainWindow().ShowOrHideMark();
    TMarkWindow& mark = program->MarkWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mark));
    const QPoint at = MainWindow().View->mapToGlobal(QPoint(150, 150));
    mark.move(at);
    // Waits until both Qt and the window system place the mark at the target point, since the
    // batch uses the mark's place.
    ASSERT_TRUE(WaitUntil([&] { return mark.pos() == at && ScreenPositionOf(mark) == at; }));

    MainWindow().ApplyMarkToAllFiles();
    ASSERT_FALSE(messages->messages.isEmpty()) << "no summary";
    EXPECT_TRUE(messages->messages.last().startsWith(QStringLiteral("Marked 2 of 2 files\n1 in their own JPEG blocks, 1 re-encoded\n")))
        << messages->messages.last().toStdString();
    // Marked copies are written beside their originals with "[1]" before the extension.
    ASSERT_TRUE(QFile::exists(folder + QStringLiteral("/a[1].png")));
    ASSERT_TRUE(QFile::exists(folder + QStringLiteral("/b[1].jpg")));

    // The second drop of the same folder lists the two originals and their two copies.
    ASSERT_TRUE(DropFiles(MainWindow(), {folder}));
    ASSERT_EQ(MainWindow().FileList().size(), 4) << "the copies are in the list";
    MainWindow().ApplyMarkToAllFiles();
    EXPECT_TRUE(messages->messages.last().startsWith(QStringLiteral("Marked 0 of 4 files (4 already marked passed over)\n")))
        << messages->messages.last().toStdString();
    // entryList sorts by name, so the comparison also shows that no further copy such as
    // "a[1][1].png" was written.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{"a.png", "a[1].png", "b.jpg", "b[1].jpg"}))
        << "neither the copies nor the files they were made from are marked again";
}
