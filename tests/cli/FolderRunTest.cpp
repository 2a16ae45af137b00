// Folders as the command line takes them: every file whose extension names
// a kind the program reads, in any case, is marked; what is not a picture is
// passed over and counted in the closing line, or, named on its own, is an
// error; and the copies of an earlier run are passed over, unless --again.
#include "ProgramRun.h"

#include <QImage>
#include <QSet>
#include <gtest/gtest.h>

namespace {
// A set of the printed lines without their coding notes, so the comparison ignores the order the
// copies are reported in.
[[nodiscard]] QSet<QString> LinesOf(const QString& text)
{
    QSet<QString> lines;
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts))
        lines << WithoutCodingNote(line);
    return lines;
}

class FolderRun : public CommandLine {
protected:
    void SetUp() override
    {
        CommandLine::SetUp();
        // The same photo under a .jpeg extension, an upper-case .JPG and a hidden name, plus a
        // TIFF and an upper-case .PNG.
        Put("photo/photo.jpg", "shot.jpeg");
        Put("photo/photo.jpg", "IMG_1.JPG");
        Put("photo/photo.tif", "scan.tif");
        Put("photo/upright.png", "logo.PNG");
        Put("photo/photo.jpg", ".hidden.jpg");
        // A text file, which a folder run passes over and counts.
        QFile text(InFolder("notes.txt"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly) && text.write("not a picture\n") > 0);
        // A folder named like a JPEG, which must be neither marked nor counted as not a picture.
        ASSERT_TRUE(QDir(Folder()).mkdir(QStringLiteral("inner.jpg")));
    }
    [[nodiscard]] QString Copy(const char* original, const char* copy) const
    {
        return InFolder(original) + QStringLiteral(" → ") + InFolder(copy);
    }
    // Prepending in reverse puts the mark first and the folder last: with {"--again"} the line
    // becomes --mark, the mark, --key, none, --again, the folder.
    [[nodiscard]] ProgramRun MarkTheFolder(QStringList more = {})
    {
        // The mark is a solid block: no key, or it would leave nothing of it.
        more.prepend(QStringLiteral("none"));
        more.prepend(QStringLiteral("--key"));
        more.prepend(CommandLine::Mark());
        more.prepend(QStringLiteral("--mark"));
        more << Folder();
        return Quillopix(more);
    }
};
} // namespace

TEST_F(FolderRun, MarksEveryKindTheProgramReadsInAnyCaseAndCountsWhatItPassesOver)
{
    const ProgramRun run = MarkTheFolder();
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // shot.jpeg's copy ends in .jpg while the upper-case extensions are kept, and the TIFF's copy
    // is a PNG.
    EXPECT_EQ(LinesOf(run.out), (QSet<QString>{Copy("shot.jpeg", "shot[1].jpg"), Copy("IMG_1.JPG", "IMG_1[1].JPG"),
                                               Copy("scan.tif", "scan[1].png"), Copy("logo.PNG", "logo[1].PNG")}))
        << run.out.toStdString();
    // Only notes.txt counts as not a picture; the hidden file and the folder named inner.jpg are
    // not counted at all.
    EXPECT_EQ(run.err, QStringLiteral("4 marked (2 in their own JPEG blocks, 2 re-encoded), 0 failed, 1 not a picture passed over\n"));
    for (const char* copy : {"shot[1].jpg", "IMG_1[1].JPG", "scan[1].png"})
        EXPECT_EQ(UprightImage(InFolder(copy)).size(), QSize(64, 96)) << copy;
    EXPECT_FALSE(QFile::exists(InFolder(".hidden[1].jpg"))) << "hidden files are left alone";
}

TEST_F(FolderRun, ASecondRunMarksNothingNewAndSaysSoAndAgainMarksTheCopiesToo)
{
    // The first run writes a copy of each of the four pictures.
    ASSERT_EQ(MarkTheFolder().exitCode, 0);
    const QStringList afterTheFirst = Entries();

    const ProgramRun second = MarkTheFolder();
    EXPECT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_TRUE(second.out.isEmpty()) << second.out.toStdString();
    // Eight already marked: the four pictures that have a copy and the four copies themselves.
    EXPECT_EQ(second.err, QStringLiteral("0 marked, 0 failed, 1 not a picture passed over, "
                                         "8 already marked passed over (--again marks them)\n"));
    EXPECT_EQ(Entries(), afterTheFirst) << "nothing was written";

    Put("photo/photo-upright.jpg", "new.jpg");
    const ProgramRun third = MarkTheFolder();
    EXPECT_EQ(LinesOf(third.out), QSet<QString>{Copy("new.jpg", "new[1].jpg")}) << "only the new photo";
    // Only new.jpg is marked, and the eight passed over are the same eight as before.
    EXPECT_EQ(third.err, QStringLiteral("1 marked (1 in their own JPEG blocks, 0 re-encoded), 0 failed, 1 not a picture passed over, "
                                        "8 already marked passed over (--again marks them)\n"));

    // --again marks all ten pictures: the six JPEGs (three photos and three copies) in their own
    // blocks, the TIFF, the PNG and their two copies re-encoded.
    const ProgramRun again = MarkTheFolder({QStringLiteral("--again")});
    EXPECT_EQ(again.exitCode, 0);
    // The copy's own copy is IMG_1[1][1].JPG, while the photo's second copy is IMG_1[2].JPG
    // because [1] is taken.
    EXPECT_TRUE(LinesOf(again.out).contains(Copy("IMG_1[1].JPG", "IMG_1[1][1].JPG"))) << again.out.toStdString();
    EXPECT_TRUE(LinesOf(again.out).contains(Copy("IMG_1.JPG", "IMG_1[2].JPG"))) << again.out.toStdString();
    EXPECT_EQ(again.err, QStringLiteral("10 marked (6 in their own JPEG blocks, 4 re-encoded), 0 failed, 1 not a picture passed over\n"));
}

TEST_F(FolderRun, AFileNamedThatIsNotAPictureIsAnErrorAndTheOthersAreMarked)
{
    const ProgramRun run = Quillopix({QStringLiteral("--mark"), Mark(), QStringLiteral("--key=none"), InFolder("notes.txt"),
                                      InFolder("shot.jpeg")});
    // A non-picture named on its own fails with exit status 1 and counts as failed, not as passed
    // over, while the JPEG beside it is still marked.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(LinesOf(run.out), QSet<QString>{Copy("shot.jpeg", "shot[1].jpg")});
    EXPECT_EQ(run.err, QStringLiteral("quillopix: %1: not a picture file that this program reads\n"
                                      "1 marked (1 in their own JPEG blocks, 0 re-encoded), 1 failed\n")
                           .arg(InFolder("notes.txt")));
}
