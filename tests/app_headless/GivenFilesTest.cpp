// The files and folders named on the command line: every file of a kind the
// program reads is taken, in any case, folders' too, each once; files that
// are not pictures are told apart, and the window says what it left out or
// that it could take nothing.
#include "app/AppTestSupport.h"

#include "app/GivenFiles.h"
#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
class GivenFiles : public ProgramFixtureBase, public testing::Test {
protected:
    void SetUp() override
    {
        // Both files hold the same photo from the test data under other names, one with an
        // upper-case extension; the first test expects both to be taken as pictures.
        for (const char* name : {"shot.jpeg", "SCAN.TIF"})
            ASSERT_TRUE(QFile::copy(TestData(QStringLiteral("photo/photo.jpg")), InFolder(name)));
        // Opening for writing makes each file empty; the hidden one has a picture's extension and
        // the last has none, so the tests can tell how such files are counted.
        for (const char* name : {"notes.txt", ".hidden.jpg", "no extension"})
            ASSERT_TRUE(QFile(InFolder(name)).open(QIODevice::WriteOnly));
        // A folder whose name ends like a picture; in the first test the summary counts it neither
        // as a picture nor as a file passed over.
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("inner.png")));
    }
    [[nodiscard]] QString InFolder(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    // Each test gets its own temporary folder, which is removed with all its contents when the
    // fixture is destroyed.
    QTemporaryDir dir;
};
} // namespace

TEST_F(GivenFiles, AreEveryPictureOfTheFilesAndFoldersOnceAndTheRestCounted)
{
    // A picture in a subfolder with an upper-case extension, named on its own rather than through
    // the folder.
    const QString outside = dir.filePath(QStringLiteral("inner.png/photo.JPG"));
    ASSERT_TRUE(QFile::copy(TestData(QStringLiteral("photo/photo.jpg")), outside));
    // shot.jpeg and notes.txt are reached twice here, once through the folder and once by name.
    const TGivenFiles given = PicturesOf({dir.path(), InFolder("shot.jpeg"), InFolder("notes.txt"), outside});

    // The folder's two pictures come before the later entries, but their order between themselves
    // is not fixed, so they are sorted before the check.
    QStringList fromTheFolder = given.pictures.mid(0, 2);
    fromTheFolder.sort();
    EXPECT_EQ(fromTheFolder, (QStringList{InFolder("SCAN.TIF"), InFolder("shot.jpeg")}));
    EXPECT_EQ(given.pictures.mid(2), QStringList{outside}) << "shot.jpeg is taken once";
    // notes.txt is listed once although it was reached twice, while the file without extension is
    // only counted and not listed.
    EXPECT_EQ(given.notPictures, QStringList{InFolder("notes.txt")});
    EXPECT_EQ(given.passedOver, 2) << "notes.txt and the file without extension; not the hidden one";
}

TEST_F(GivenFiles, OpenInTheWindowWithEveryPictureAndANoticeOfWhatWasLeftOut)
{
    MainWindow().OpenGivenFiles(PicturesOf({InFolder("shot.jpeg"), InFolder("notes.txt"), InFolder("SCAN.TIF")}));
    // The list keeps the given order with notes.txt taken out.
    EXPECT_EQ(MainWindow().FileList(), (QStringList{InFolder("shot.jpeg"), InFolder("SCAN.TIF")}));
    EXPECT_EQ(MainWindow().CurrentFileName(), InFolder("shot.jpeg")) << "the first is on show";
    EXPECT_EQ(MainWindow().View->Picture().Width(), 64);
    EXPECT_EQ(messages->notices,
              QStringList{QStringLiteral("Left out, not pictures that this program reads:\n") + InFolder("notes.txt")});
}

TEST_F(GivenFiles, ThatHoldNoPictureAreSaidToHoldNone)
{
    MainWindow().OpenGivenFiles(PicturesOf({InFolder("notes.txt")}));
    EXPECT_TRUE(MainWindow().FileList().isEmpty());
    EXPECT_EQ(messages->notices, QStringList{QStringLiteral("None of the files given is a picture that this "
                                                            "program reads:\n") +
                                             InFolder("notes.txt")});
    messages->notices.clear();
    // In this test inner.png is empty, because photo.JPG is copied into it only by the first test.
    MainWindow().OpenGivenFiles(PicturesOf({dir.filePath(QStringLiteral("inner.png"))}));
    EXPECT_EQ(messages->notices,
              QStringList{QStringLiteral("The folders given hold no picture that this program reads.")});
}
