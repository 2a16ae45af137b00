// Events that arrive while the main window loads a file or waits before it
// reads the screen. Both let events through (the busy cursor, the repaints
// before the grab); drops are not user input and would get through too. What
// arrives then must not change the list, the picture or the undo store under
// the running command: afterwards they all tell the same story.
#include "AppPictures.h"
#include "AppTestSupport.h"
#include "common/TestSupport.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
enum class Work { PageDownLoad, ApplyPause };
enum class Interloper { DropOfAnotherFile, KeyPageDown, KeyClearImages };

struct WorkCase {
    const char* name;
    Work work;
    Interloper interloper;
    // What the window shows afterwards: the entry of the list of two ("a",
    // "b") on show, or -1 for the emblem of an emptied list.
    int shownEntry;
    int undoEntries;
};
void PrintTo(const WorkCase& c, std::ostream* out) { *out << c.name; }

const QColor kColours[] = {QColor(200, 40, 40), QColor(40, 160, 60), QColor(30, 60, 200)};
const QSize kSizes[] = {QSize(300, 200), QSize(240, 120), QSize(120, 90)};
} // namespace

class EventsDuringWork : public ProgramFixtureBase, public testing::TestWithParam<WorkCase> {
protected:
    void SetUp() override
    {
        ShowActive();
        for (int i = 0; i < 3; ++i)
            files << WritePictureFile(dir.filePath(QStringLiteral("%1.png").arg(QChar(u'a' + i))),
                                      SolidImage(kSizes[i].width(), kSizes[i].height(), kColours[i]));
        ASSERT_TRUE(DropFiles(MainWindow(), {files[0], files[1]}));
        // One undo entry that a drop would clear.
        MainWindow().ResizeImage();
        ASSERT_EQ(MainWindow().UndoStore.Count(), 1);
    }

    // Arms the interloper to go off from the first turn of the event loop
    // inside the work, and notes what the window was busy with then.
    void ArmInterloper(Interloper interloper)
    {
        QTimer::singleShot(0, &MainWindow(), [this, interloper] {
            busyWhenItCame = MainWindow().Busy();
            switch (interloper) {
            case Interloper::DropOfAnotherFile: dropTaken = DropFiles(MainWindow(), {files[2]}); break;
            case Interloper::KeyPageDown:
                XKey(QStringLiteral("Next"));
                break;
            case Interloper::KeyClearImages:
                XKey(QStringLiteral("x"));
                break;
            }
        });
    }
    // A key through the X server; the call returns once the server has it.
    static void XKey(const QString& key)
    {
        ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), key}), 0);
    }

    QTemporaryDir dir;
    QStringList files;
    TBusyWith busyWhenItCame = TBusyWith::Nothing;
    bool dropTaken = false;
};

TEST_P(EventsDuringWork, ListIndexNameStatusPictureAndUndoStoreAgree)
{
    const WorkCase& c = GetParam();
    ArmInterloper(c.interloper);
    switch (c.work) {
    case Work::PageDownLoad:
        // A picture read ahead shows without letting any event through; this
        // Page Down reads the file, as it does when nothing was read ahead.
        MainWindow().ReadAhead().Cancel();
        QTest::keyClick(&MainWindow(), Qt::Key_PageDown);
        ASSERT_EQ(busyWhenItCame, TBusyWith::Loading) << "the interloper came during the load";
        break;
    case Work::ApplyPause:
        MainWindow().ApplyMarkToImage();
        ASSERT_EQ(busyWhenItCame, TBusyWith::Applying) << "the interloper came during the pause";
        break;
    }
    EXPECT_FALSE(dropTaken) << "a drop while the window is busy is refused";
    EXPECT_EQ(MainWindow().Busy(), TBusyWith::Nothing);
    // A key that came during the work runs after it.
    const QStringList list = c.shownEntry < 0 ? QStringList() : QStringList{files[0], files[1]};
    ASSERT_TRUE(WaitUntil([&] {
        return MainWindow().FileList() == list && MainWindow().FileIndex() == std::max(0, c.shownEntry);
    })) << MainWindow().FileList().join(u' ').toStdString()
        << " at " << MainWindow().FileIndex();

    EXPECT_EQ(MainWindow().UndoStore.Count(), c.undoEntries);
    const TGraphic* shown = MainWindow().View->Picture().Graphic();
    ASSERT_NE(shown, nullptr);
    if (c.shownEntry < 0) {
        EXPECT_TRUE(MainWindow().CurrentFileName().isEmpty());
        EXPECT_EQ(MainWindow().StatusText(), QStringLiteral("[0/0] Loaded file: "));
        EXPECT_STREQ(shown->ClassName(), "TGIFImage") << "the emblem, not a grab of the picture before";
        return;
    }
    const QString name = files[c.shownEntry];
    EXPECT_EQ(MainWindow().CurrentFileName(), name);
    const QImage picture = MainWindow().View->Picture().Bitmap().Image();
    // The status line tells the last thing done: the load, or the apply when
    // nothing was loaded after it.
    const bool appliedLast = c.work == Work::ApplyPause && c.interloper == Interloper::DropOfAnotherFile;
    EXPECT_EQ(MainWindow().StatusText(),
              appliedLast ? QStringLiteral("Mark applied at screen size: the picture is now %1x%2")
                                .arg(picture.width())
                                .arg(picture.height())
                          : QStringLiteral("[%1/2] Loaded file: %2").arg(c.shownEntry + 1).arg(name));
    ASSERT_EQ(picture.size(), kSizes[c.shownEntry]);
    for (const QPoint at : {QPoint(0, 0), QPoint(picture.width() / 2, picture.height() / 2),
                            QPoint(picture.width() - 1, picture.height() - 1)})
        EXPECT_EQ(picture.pixelColor(at), kColours[c.shownEntry]) << "the picture of " << name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EventsDuringWork,
    testing::Values(WorkCase{"DropDuringAPageDownLoad", Work::PageDownLoad, Interloper::DropOfAnotherFile, 1, 1},
                    WorkCase{"DropDuringThePause", Work::ApplyPause, Interloper::DropOfAnotherFile, 0, 2},
                    WorkCase{"PageDownDuringThePause", Work::ApplyPause, Interloper::KeyPageDown, 1, 2},
                    WorkCase{"ClearImagesKeyDuringThePause", Work::ApplyPause, Interloper::KeyClearImages, -1, 0}),
    [](const testing::TestParamInfo<WorkCase>& info) { return info.param.name; });

class ApplyPause : public ProgramFixtureBase, public testing::Test {
protected:
    void SetUp() override { ShowActive(); }
};

TEST_F(ApplyPause, LastsHalfASecondLetsRepaintsThroughAndSleeps)
{
    TBitmap picture;
    picture.SetImage(SolidImage(300, 200, Qt::darkCyan));
    MainWindow().View->Picture().SetGraphic(&picture);
    // At 100 % centred in the 800 x 600 view: (250, 200) to (550, 400).
    Cover cover(QRect(MainWindow().View->mapToGlobal(QPoint(300, 250)), QSize(40, 30)), Qt::magenta);
    // A repaint asked for during the pause reaches the screen before the grab.
    QTimer::singleShot(50, &cover, [&cover] { cover.SetColour(Qt::yellow); });

    // A loop that spins wakes thousands of times in half a second; one that
    // sleeps wakes for its timer and the few events that come.
    int wakeUps = 0;
    const QMetaObject::Connection counting = QObject::connect(QAbstractEventDispatcher::instance(),
                                                              &QAbstractEventDispatcher::awake, [&] { ++wakeUps; });
    QElapsedTimer elapsed;
    elapsed.start();
    MainWindow().ApplyMarkToImage();
    const qint64 took = elapsed.elapsed();
    QObject::disconnect(counting);

    EXPECT_GE(took, 500) << "the pause before the screen is read";
    EXPECT_LT(wakeUps, 200) << "the pause busy-waits";
    const QImage result = MainWindow().View->Picture().Bitmap().Image();
    ASSERT_EQ(result.size(), QSize(300, 200));
    EXPECT_EQ(result.pixelColor(50 + 20, 50 + 15), QColor(Qt::yellow)) << "the repaint during the pause";
    EXPECT_EQ(result.pixelColor(10, 10), QColor(Qt::darkCyan));
}
