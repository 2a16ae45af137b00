// Dropped files and folders, the file list and stepping through it.
#include "AppPictures.h"
#include "AppTestSupport.h"
#include "common/TestSupport.h"
#include "common/XInput.h"

#include "app/FileList.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>

struct ExtensionCase {
    const char* name;
    bool passes;
};
// Prints only the path, so a failing case names its file in the test output instead of dumping the
// struct's bytes.
void PrintTo(const ExtensionCase& c, std::ostream* out) { *out << c.name; }

class ExtensionTest : public testing::TestWithParam<ExtensionCase> {};

// The cases show how the check matches: ".jp", ".bm" and a bare "." pass, ".jpeg" and ".bmpx" do
// not, and letter case is ignored.
TEST_P(ExtensionTest, ListedExtensionsPassByPlainSubstring)
{
    EXPECT_EQ(PassesExtensionTest(QString::fromUtf8(GetParam().name)), GetParam().passes) << GetParam().name;
}

// "/p.jpg/noext" must fail, so only the file's own name is checked and a dot in a folder name does
// not count. "ü.gif" shows that a name outside ASCII still passes.
INSTANTIATE_TEST_SUITE_P(
    Names, ExtensionTest,
    testing::Values(ExtensionCase{"/p/a.jpg", true}, ExtensionCase{"/p/a.JPG", true}, ExtensionCase{"/p/a.Png", true},
                    ExtensionCase{"/p/a.emf", true}, ExtensionCase{"/p/a.jp", true}, ExtensionCase{"/p/a.bm", true},
                    ExtensionCase{"/p/a.", true}, ExtensionCase{"/p/a.jpeg", false}, ExtensionCase{"/p/a.tif", false},
                    ExtensionCase{"/p/a.bmpx", false}, ExtensionCase{"/p/noext", false},
                    ExtensionCase{"/p.jpg/noext", false}, ExtensionCase{"/p/ü.gif", true}));

// A real file with a name that mixes scripts, a missing path and an empty string must all read as
// not a folder. Only the existing temporary folder counts.
TEST(IsFolderTest, TellsFoldersFromFilesAndUnreadableNames)
{
    QTemporaryDir dir;
    const QString file = WritePictureFile(dir.filePath(QStringLiteral("ß ✓.png")), SolidImage(2, 2, Qt::red));
    EXPECT_TRUE(IsFolder(dir.path()));
    EXPECT_FALSE(IsFolder(file)) << "a file whose name is outside any 8-bit code page";
    EXPECT_FALSE(IsFolder(dir.filePath(QStringLiteral("missing"))));
    EXPECT_FALSE(IsFolder(QString()));
}

// Hidden dot names and ".txt" are left out. A subfolder called "sub.png" is taken because of its
// name. "deeper/f.jpg" is not taken, so the scan does not go into subfolders.
TEST(ScanFolderTest, TakesVisiblePictureNamesAndAppends)
{
    QTemporaryDir dir;
    for (const char* name : {"a.jpg", "b.PNG", "c.txt", ".d.bmp", ".e.gif"})
        QFile(dir.filePath(QString::fromUtf8(name))).open(QIODevice::WriteOnly);
    QDir(dir.path()).mkdir(QStringLiteral("sub.png"));  // a subfolder with a picture-like name counts
    QDir(dir.path()).mkdir(QStringLiteral("deeper"));
    QFile(dir.filePath(QStringLiteral("deeper/f.jpg"))).open(QIODevice::WriteOnly);
    // The list starts with "kept" to check that ScanFolder appends to what the caller passes and
    // does not clear it first.
    QStringList list{QStringLiteral("kept")};
    ScanFolder(dir.path(), list);
    ASSERT_FALSE(list.isEmpty());
    EXPECT_EQ(list.takeFirst(), QStringLiteral("kept"));
    // The list is sorted before comparing because the test does not fix the order in which the
    // scan returns names.
    list.sort();
    EXPECT_EQ(list, (QStringList{dir.filePath(QStringLiteral("a.jpg")), dir.filePath(QStringLiteral("b.PNG")),
                                 dir.filePath(QStringLiteral("sub.png"))}));
    QStringList none;
    // A folder that does not exist adds nothing and raises no failure.
    ScanFolder(dir.filePath(QStringLiteral("missing")), none);
    EXPECT_TRUE(none.isEmpty());
}

// SetUp shows the main window active before each test. Picture writes a solid-colour picture into
// the temporary folder and returns its path. Shown reads the size of the picture the view holds.
// Key sends a key straight to the main window through QTest, not through the X server.
class FileDrop : public ProgramFixtureBase, public testing::Test {
protected:
    void SetUp() override { ShowActive(); }
    QString Picture(const char* name, int width, int height, QColor colour = Qt::darkCyan)
    {
        return WritePictureFile(dir.filePath(QString::fromUtf8(name)), SolidImage(width, height, colour));
    }
    [[nodiscard]] QSize Shown()
    {
        return {MainWindow().View->Picture().Width(), MainWindow().View->Picture().Height()};
    }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(&MainWindow(), Qt::Key(key), mods);
    }
    // QTemporaryDir removes the folder and everything written into it when the fixture is
    // destroyed.
    QTemporaryDir dir;
};

TEST_F(FileDrop, FolderListsVisiblePicturesAndLoadsTheFirst)
{
    Picture("a.jpg", 30, 20);
    Picture("b.PNG", 40, 10);
    Picture(".e.gif", 5, 5);
    Picture("d.bmp", 5, 5);
    // The file is first written as "d.bmp" and then renamed, so it holds a real picture. Only the
    // leading dot in its new name should keep it out of the list.
    QFile::rename(dir.filePath(QStringLiteral("d.bmp")), dir.filePath(QStringLiteral(".d.bmp")));
    QFile(dir.filePath(QStringLiteral("c.txt"))).open(QIODevice::WriteOnly);
    ASSERT_TRUE(DropFiles(MainWindow(), {dir.path()}));
    ASSERT_EQ(MainWindow().FileList().size(), 2);
    EXPECT_EQ(MainWindow().FileIndex(), 0);
    const QString first = MainWindow().FileList().first();
    // Either file may come first, because the order of the folder listing is not fixed. The later
    // checks follow whichever file was loaded.
    EXPECT_TRUE(first == dir.filePath(QStringLiteral("a.jpg")) || first == dir.filePath(QStringLiteral("b.PNG")));
    EXPECT_EQ(MainWindow().CurrentFileName(), first);
    // The status shows the position counted from one, then the list size: index 0 of 2 reads
    // "[1/2]".
    EXPECT_EQ(MainWindow().StatusText(), QStringLiteral("[1/2] Loaded file: ") + first);
    EXPECT_EQ(Shown(), first.endsWith(QStringLiteral("a.jpg")) ? QSize(30, 20) : QSize(40, 10));
    // The loaded PNG is held as a TBitmap graphic, whatever the file's format.
    EXPECT_STREQ(MainWindow().View->Picture().Graphic()->ClassName(), "TBitmap");
    EXPECT_EQ(MainWindow().windowTitle().section(u' ', 0, 0),
              QStringLiteral("%1x%2").arg(Shown().width()).arg(Shown().height()));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the busy cursor is gone once the picture shows";
}

// "x.jpeg" is a real picture but is dropped by the extension check. The two kept names stay in
// drop order, and the first of them, "y.gif", is loaded and shown at 12x6.
TEST_F(FileDrop, FilesAreFilteredByExtensionInDropOrder)
{
    const QStringList names{Picture("x.jpeg", 8, 8), Picture("y.gif", 12, 6), Picture("z.bmp", 9, 3)};
    ASSERT_TRUE(DropFiles(MainWindow(), names));
    EXPECT_EQ(MainWindow().FileList(), (QStringList{names[1], names[2]}));
    EXPECT_EQ(MainWindow().CurrentFileName(), names[1]);
    EXPECT_EQ(Shown(), QSize(12, 6));
}

// A folder at the head of the drop is scanned, and the file "out.png" dropped after it is not
// added.
TEST_F(FileDrop, AFolderDroppedFirstTakesOnlyItsContents)
{
    QDir(dir.path()).mkdir(QStringLiteral("inner"));
    const QString inside = WritePictureFile(dir.filePath(QStringLiteral("inner/in.png")), SolidImage(7, 7, Qt::red));
    const QString outside = Picture("out.png", 9, 9);
    ASSERT_TRUE(DropFiles(MainWindow(), {dir.filePath(QStringLiteral("inner")), outside}));
    EXPECT_EQ(MainWindow().FileList(), QStringList{inside});
}

// The drop uses the link action for both proposed and accepted action. The remote URL is skipped
// and the local file is kept.
TEST_F(FileDrop, LinkDropsAreTakenAndOtherUrlsIgnored)
{
    const QString local = Picture("p.png", 6, 4);
    ASSERT_TRUE(DropFiles(MainWindow(), {QStringLiteral("https://example.com/remote.png"), local}, Qt::LinkAction,
                          Qt::LinkAction));
    EXPECT_EQ(MainWindow().FileList(), QStringList{local});
    // A drop made only of remote URLs returns false.
    EXPECT_FALSE(DropFiles(MainWindow(), {QStringLiteral("https://example.com/remote.png")}))
        << "a drop without local files is refused";
}

// A drop whose only file fails the extension check is still accepted. It empties the list but
// leaves the status line, the current name and the shown picture as they were.
TEST_F(FileDrop, ADropThatFindsNothingKeepsPictureNameAndStatus)
{
    const QString shown = Picture("shown.png", 10, 10);
    ASSERT_TRUE(DropFiles(MainWindow(), {shown}));
    const QString status = MainWindow().StatusText();
    ASSERT_TRUE(DropFiles(MainWindow(), {Picture("ignored.jpeg", 3, 3)}));
    EXPECT_TRUE(MainWindow().FileList().isEmpty());
    EXPECT_EQ(MainWindow().StatusText(), status);
    EXPECT_EQ(MainWindow().CurrentFileName(), shown);
    EXPECT_EQ(Shown(), QSize(10, 10));
}

TEST_F(FileDrop, PageKeysStepHomeAndEndReload)
{
    const QStringList names{Picture("1.png", 11, 11), Picture("2.png", 22, 22), Picture("3.png", 33, 33)};
    ASSERT_TRUE(DropFiles(MainWindow(), names));
    Key(Qt::Key_PageUp);
    EXPECT_EQ(MainWindow().FileIndex(), 0) << "Page Up on the first entry does nothing";
    // Ctrl+Page Down is ignored, while Shift+Page Down below steps just like a plain Page Down.
    Key(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(MainWindow().FileIndex(), 0) << "Ctrl+Page Down does nothing";
    Key(Qt::Key_PageDown, Qt::ShiftModifier);
    EXPECT_EQ(MainWindow().FileIndex(), 1);
    EXPECT_EQ(MainWindow().StatusText(), QStringLiteral("[2/3] Loaded file: ") + names[1]);
    EXPECT_EQ(Shown(), QSize(22, 22));
    Key(Qt::Key_End);
    EXPECT_EQ(MainWindow().FileIndex(), 2);
    Key(Qt::Key_PageDown);
    EXPECT_EQ(MainWindow().FileIndex(), 2) << "Page Down on the last entry does nothing";
    // End again reloads the file from disk.
    WritePictureFile(names[2], SolidImage(44, 11, Qt::red));
    Key(Qt::Key_End);
    EXPECT_EQ(Shown(), QSize(44, 11));
    // Home goes back to the first entry from the last one.
    Key(Qt::Key_Home);
    EXPECT_EQ(MainWindow().CurrentFileName(), names[0]);
}

// "Next" is the X key name for Page Down. The key goes through the X server and arrives later, so
// the index is polled rather than checked at once.
TEST_F(FileDrop, PageKeysThroughTheXServerStep)
{
    const QStringList names{Picture("1.png", 11, 11), Picture("2.png", 22, 22)};
    ASSERT_TRUE(DropFiles(MainWindow(), names));
    XKeys(QStringLiteral("Next"));
    EXPECT_TRUE(WaitUntil([&] { return MainWindow().FileIndex() == 1; }));
    EXPECT_EQ(Shown(), QSize(22, 22));
}

TEST_F(FileDrop, OneNameMakesThePageKeysDoNothing)
{
    const QString only = Picture("only.png", 5, 5);
    ASSERT_TRUE(DropFiles(MainWindow(), {only}));
    QFile::remove(only); // a reload would now fail and blank the view
    for (int key : {Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_Home, Qt::Key_End})
        Key(key);
    // The name and the 5x5 size are unchanged, which shows that none of the four keys tried to
    // reload the deleted file.
    EXPECT_EQ(MainWindow().CurrentFileName(), only);
    EXPECT_EQ(Shown(), QSize(5, 5));
}

// Stepping from index 0 onto the broken file at index 1 shows "[1/3]": the failed entry's
// zero-based index, with no name after it. The next step skips to index 2 and shows "[3/3]" with
// the file name again.
TEST_F(FileDrop, AFailedLoadShowsItsZeroBasedPositionAndStepsOn)
{
    const QString good1 = Picture("a.png", 5, 5);
    const QString broken = dir.filePath(QStringLiteral("b.png"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture at all");
    file.close();
    const QString good2 = Picture("c.png", 7, 7);
    ASSERT_TRUE(DropFiles(MainWindow(), {good1, broken, good2}));
    Key(Qt::Key_PageDown);
    EXPECT_EQ(MainWindow().StatusText(), QStringLiteral("[1/3] Loaded file: "));
    EXPECT_TRUE(MainWindow().CurrentFileName().isEmpty());
    EXPECT_EQ(MainWindow().View->Picture().Graphic(), nullptr);
    // The unreadable file adds no error message, and no busy cursor is left behind.
    EXPECT_TRUE(messages->errors.isEmpty()) << "a file that cannot be read is silent";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    Key(Qt::Key_PageDown);
    EXPECT_EQ(MainWindow().StatusText(), QStringLiteral("[3/3] Loaded file: ") + good2);
}

// A FIFO named like a picture (which would block a plain read forever) and a
// 60-byte file that declares 20000x20000 pixels fail at once, like any file
// that cannot be read, and the list steps on to the next picture.
TEST_F(FileDrop, APipeAndAFileDeclaringFarMoreThanItHoldsAreFailedAtOnce)
{
    const QString pipe = dir.filePath(QStringLiteral("pipe.png"));
    // Permission 0600 makes a named pipe that only the owner can read and write, with the
    // picture-like name "pipe.png".
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString bomb = dir.filePath(QStringLiteral("bomb.bmp"));
    ASSERT_TRUE(QFile::copy(TestData(QStringLiteral("hostile/bmp-rle8-declares-20000x20000.bmp")), bomb));
    const QString good = Picture("good.png", 6, 4);
    ASSERT_TRUE(DropFiles(MainWindow(), {pipe, bomb, good}));
    // The pipe is the first entry, so loading it fails during the drop itself and the status
    // counts it from zero, "[0/3]".
    EXPECT_EQ(MainWindow().StatusText(), QStringLiteral("[0/3] Loaded file: "));
    Key(Qt::Key_PageDown);
    EXPECT_EQ(MainWindow().StatusText(), QStringLiteral("[1/3] Loaded file: "));
    EXPECT_EQ(MainWindow().View->Picture().Graphic(), nullptr);
    Key(Qt::Key_PageDown);
    EXPECT_EQ(MainWindow().StatusText(), QStringLiteral("[3/3] Loaded file: ") + good);
    EXPECT_EQ(Shown(), QSize(6, 4));
}

TEST_F(FileDrop, UndoAfterSteppingBringsBackThePreviousFilesPicture)
{
    // At 50 % zoom, resizing turns the 200x100 picture into the 100x50 seen in the view. This
    // gives the undo store an entry before the step to the next file.
    const QStringList names{Picture("big.png", 200, 100), Picture("small.png", 20, 10)};
    ASSERT_TRUE(DropFiles(MainWindow(), names));
    MainWindow().View->SetZoomPercent(50);
    MainWindow().ResizeImageItem->trigger();
    ASSERT_EQ(Shown(), QSize(100, 50));
    Key(Qt::Key_PageDown);
    ASSERT_EQ(Shown(), QSize(20, 10));
    MainWindow().UndoItem->trigger();
    // Undo brings back the first file's 200x100 picture, but the name and status stay with the
    // second file.
    EXPECT_EQ(Shown(), QSize(200, 100));
    EXPECT_EQ(MainWindow().CurrentFileName(), names[1]);
    EXPECT_EQ(MainWindow().StatusText(), QStringLiteral("[2/2] Loaded file: ") + names[1]);
}

// The resize leaves one undo entry, and the next drop clears the store back to zero.
TEST_F(FileDrop, ADropEmptiesTheUndoStore)
{
    ASSERT_TRUE(DropFiles(MainWindow(), {Picture("a.png", 10, 10)}));
    MainWindow().ResizeImageItem->trigger();
    ASSERT_EQ(MainWindow().UndoStore.Count(), 1);
    ASSERT_TRUE(DropFiles(MainWindow(), {Picture("b.png", 10, 10)}));
    EXPECT_EQ(MainWindow().UndoStore.Count(), 0);
}

TEST_F(FileDrop, ADragFromAnotherProgramDropsItsFiles)
{
    const QStringList names{Picture("far.png", 14, 9), Picture("away.bmp", 3, 3)};
    QProcess source;
    // A GTK program drags the files, as the usual file managers do.
    source.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The Python script gets the picture paths as arguments. Its standard error is forwarded so
    // its complaints appear in the test log.
    source.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral(QPX_SOURCE_DIR "/tests/peers/gtk_drag_source.py")} + names);
    ASSERT_TRUE(source.waitForStarted());
    QByteArray ready;
    // The script is expected to print one line once it is ready. The loop gathers output until a
    // newline arrives or ten seconds pass.
    ASSERT_TRUE(WaitUntil([&] {
        ready += source.readAllStandardOutput();
        return ready.contains('\n');
    }, 10000));
    // The line must have three words. The second and third are read as the screen point where the
    // drag starts.
    const QList<QByteArray> words = ready.trimmed().split(' ');
    ASSERT_EQ(words.size(), 3) << ready.toStdString();
    const QPoint from(words[1].toInt(), words[2].toInt());
    // The drop point is (400, 300) inside the main window, turned into screen coordinates for the
    // X drag.
    const QPoint to = MainWindow().mapToGlobal(QPoint(400, 300));
    XDrag(from, to, 50);
    EXPECT_TRUE(WaitUntil([&] { return !MainWindow().FileList().isEmpty(); }, 10000));
    EXPECT_EQ(MainWindow().FileList(), names);
    EXPECT_EQ(MainWindow().CurrentFileName(), names[0]);
    // The wait's result is not checked; the script's "dropped" output below tells whether it
    // finished its part.
    WaitUntil([&] { return source.state() == QProcess::NotRunning; }, 5000);
    EXPECT_TRUE(source.readAllStandardOutput().contains("dropped"));
    // The script is killed in case it is still running, then reaped before the QProcess goes out
    // of scope.
    source.kill();
    source.waitForFinished();
}
