// Which name and which format a save by extension uses, and the numbered
// names that "Save" writes beside a loaded file.

#include "SaveTestSupport.h"

#include "picture/io/saving.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The format a file holds, by its first bytes.
QString FormatByContent(const QString& fileName)
{
    // Returns "missing" when the file cannot be opened and "unknown" when no signature matches.
    // Only the first 12 bytes are read.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("missing");
    const QByteArray head = file.read(12);
    if (head.startsWith("BM"))
        return QStringLiteral("bmp");
    if (head.startsWith("\xFF\xD8\xFF"))
        return QStringLiteral("jpg");
    if (head.startsWith("\x89PNG"))
        return QStringLiteral("png");
    if (head.startsWith("GIF8"))
        return QStringLiteral("gif");
    // Only the JP2 signature must match all 12 bytes; the length argument keeps its leading zero
    // bytes part of the array.
    if (head == QByteArray("\0\0\0\x0CjP  \r\n\x87\n", 12))
        return QStringLiteral("jp2");
    return QStringLiteral("unknown");
}

struct ExtensionCase {
    const char* given;   // the name passed, relative to a fresh folder
    const char* written; // the name written and returned
    const char* format;  // what the file holds
};

class SaveByExtension : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(SaveByExtension, WritesTheFormatTheNameSaysUnderTheNameItReturns)
{
    const ExtensionCase& c = GetParam();
    QTemporaryDir dir;
    // A folder with a dot in its name checks that the dot is not taken for an extension.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("album.2024")));
    const auto bitmap = BitmapOf(PhotoLikeImage(40, 30));
    const QString given = dir.filePath(QString::fromUtf8(c.given));
    // Starting from a non-empty value shows that the returned name replaces it.
    QString saved = QStringLiteral("stale");

    saved = SaveGraphicByExtension(*bitmap, given, QStringLiteral(".png"));

    EXPECT_EQ(saved, dir.filePath(QString::fromUtf8(c.written)));
    EXPECT_EQ(FormatByContent(saved), QString::fromUtf8(c.format));
    // The count stays 2, folder and file, wherever the file is written.
    EXPECT_EQ(FilesIn(dir.path()).size() + FilesIn(dir.filePath(QStringLiteral("album.2024"))).size(), 2)
        << "only the written file beside the folder";
}

// Only .jpg, .png, .gif and .jp2, in any case, are kept. Any other last suffix, including a bare
// trailing dot, is replaced by the default .png, and a name with no suffix gets .png added; only
// the last suffix is ever replaced.
INSTANTIATE_TEST_SUITE_P(
    Names, SaveByExtension,
    ::testing::Values(ExtensionCase{"photo.JPG", "photo.JPG", "jpg"}, ExtensionCase{"photo.jpg", "photo.jpg", "jpg"},
                      ExtensionCase{"photo.Png", "photo.Png", "png"}, ExtensionCase{"photo.gif", "photo.gif", "gif"},
                      ExtensionCase{"photo.jp2", "photo.jp2", "jp2"},
                      ExtensionCase{"photo", "photo.png", "png"},
                      ExtensionCase{"photo.jpeg", "photo.png", "png"},
                      ExtensionCase{"photo.tif", "photo.png", "png"},
                      ExtensionCase{"photo.xyz", "photo.png", "png"},
                      ExtensionCase{"photo.jp", "photo.png", "png"},
                      ExtensionCase{"photo.", "photo.png", "png"},
                      ExtensionCase{"photo.jpg.tif", "photo.jpg.png", "png"},
                      ExtensionCase{"album.2024/photo", "album.2024/photo.png", "png"},
                      ExtensionCase{"фото 写真.jpg", "фото 写真.jpg", "jpg"},
                      ExtensionCase{"фото 写真", "фото 写真.png", "png"}));

TEST(SaveByExtensionFailure, ThrowsAndReturnsNoName)
{
    QTemporaryDir dir;
    const auto bitmap = BitmapOf(PhotoLikeImage(8, 8));
    const QString given = dir.filePath(QStringLiteral("missing/photo.xyz"));
    QString saved;

    // The call throws before the assignment, so saved keeps its empty value.
    EXPECT_THROW(saved = SaveGraphicByExtension(*bitmap, given, QStringLiteral(".png")), EPictureError);
    EXPECT_TRUE(saved.isEmpty());
}

struct NumberingCase {
    const char* name;
    std::vector<const char*> files;
    std::vector<const char*> folders;
    const char* expected;
};

class NumberedName : public ::testing::TestWithParam<NumberingCase> {};

// The listed files are created empty and the folders made first; only whether a name is taken
// matters.
TEST_P(NumberedName, IsTheFirstFreeNameFormedFromTheOriginal)
{
    const NumberingCase& c = GetParam();
    QTemporaryDir dir;
    for (const char* folder : c.folders)
        ASSERT_TRUE(QDir(dir.path()).mkpath(QString::fromUtf8(folder)));
    for (const char* name : c.files) {
        QFile file(dir.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(NumberedFileName(dir.filePath(QString::fromUtf8(c.name))), dir.filePath(QString::fromUtf8(c.expected)));
}

// The number goes in brackets before the last suffix, counts from 1 and takes the first free name,
// filling gaps. An original name that is still free comes back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Names, NumberedName,
    ::testing::Values(NumberingCase{"photo.jpg", {}, {}, "photo.jpg"},
                      NumberingCase{"photo.jpg", {"photo.jpg"}, {}, "photo[1].jpg"},
                      NumberingCase{"photo.jpg", {"photo.jpg", "photo[1].jpg"}, {}, "photo[2].jpg"},
                      // Each candidate comes from the original, not from the one before.
                      NumberingCase{"photo.jpg", {"photo.jpg", "photo[1].jpg", "photo[1][1].jpg"}, {}, "photo[2].jpg"},
                      NumberingCase{"photo.jpg", {"photo.jpg", "photo[2].jpg"}, {}, "photo[1].jpg"},
                      NumberingCase{"photo", {"photo"}, {}, "photo[1]"},
                      NumberingCase{"photo.tar.gz", {"photo.tar.gz"}, {}, "photo.tar[1].gz"},
                      NumberingCase{"album.2024/photo", {"album.2024/photo"}, {"album.2024"}, "album.2024/photo[1]"},
                      NumberingCase{"фото.png", {"фото.png"}, {}, "фото[1].png"},
                      // A folder cannot be written over, so its name is taken too.
                      NumberingCase{"photo.jpg", {"photo.jpg"}, {"photo[1].jpg"}, "photo[2].jpg"},
                      NumberingCase{"photo.jpg", {}, {"photo.jpg"}, "photo[1].jpg"}));

// With p.png through p[10].png taken, the next free name is p[11].png.
TEST(NumberedName, CountsPastNineWithoutLimit)
{
    QTemporaryDir dir;
    for (const QString& name : {QStringLiteral("p.png"), QStringLiteral("p[1].png"), QStringLiteral("p[2].png"),
                                QStringLiteral("p[3].png"), QStringLiteral("p[4].png"), QStringLiteral("p[5].png"),
                                QStringLiteral("p[6].png"), QStringLiteral("p[7].png"), QStringLiteral("p[8].png"),
                                QStringLiteral("p[9].png"), QStringLiteral("p[10].png")}) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(NumberedFileName(dir.filePath(QStringLiteral("p.png"))), dir.filePath(QStringLiteral("p[11].png")));
}

TEST(NumberedName, SaveAfterNumberingSucceedsWhereAFolderHoldsTheFirstCandidate)
{
    QTemporaryDir dir;
    const QString loaded = dir.filePath(QStringLiteral("photo.png"));
    const auto bitmap = BitmapOf(PhotoLikeImage(16, 16));
    ASSERT_TRUE(bitmap->Image().save(loaded));
    // A folder holds photo[1].png, so the numbering must skip to photo[2].png, and the save must
    // then write a real PNG there.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("photo[1].png")));
    QString saved;

    saved = SaveGraphicByExtension(*bitmap, NumberedFileName(loaded), QStringLiteral(".png"));

    EXPECT_EQ(saved, dir.filePath(QStringLiteral("photo[2].png")));
    EXPECT_EQ(FormatByContent(saved), QStringLiteral("png"));
}

} // namespace

namespace {
struct CopyNamesCase {
    const char* loaded;
    const char* stem;
    const char* ext; // of "Save"'s copies, in the loaded name's case
};

class SaveCopyNamesOf : public ::testing::TestWithParam<CopyNamesCase> {};

TEST_P(SaveCopyNamesOf, KeepTheExtensionAsWrittenOrTakeTheDefaultInItsCase)
{
    const CopyNamesCase& c = GetParam();
    // ".bmp" is the default extension used when the loaded one is not kept.
    const TNumberedNames names = SaveCopyNames(QString::fromUtf8(c.loaded), QStringLiteral(".bmp"));
    EXPECT_EQ(names.stem, QString::fromUtf8(c.stem));
    EXPECT_EQ(names.ext, QString::fromUtf8(c.ext));
    EXPECT_EQ(names.first, 1);
}

// Extensions of the four kept formats stay as written. Any other extension is replaced by the
// default: upper case when the loaded extension is all upper case (.TIF to .BMP), lower case
// otherwise (.Tif and .jpeg to .bmp). A name with no extension gets .bmp, and a dot in a folder
// name is not taken for an extension.
INSTANTIATE_TEST_SUITE_P(Names, SaveCopyNamesOf,
                         ::testing::Values(CopyNamesCase{"/p/IMG_1.JPG", "/p/IMG_1", ".JPG"},
                                           CopyNamesCase{"/p/photo.jpg", "/p/photo", ".jpg"},
                                           CopyNamesCase{"/p/photo.Png", "/p/photo", ".Png"},
                                           CopyNamesCase{"/p/photo.jpeg", "/p/photo", ".bmp"},
                                           CopyNamesCase{"/p/SCAN.TIF", "/p/SCAN", ".BMP"},
                                           CopyNamesCase{"/p/scan.Tif", "/p/scan", ".bmp"},
                                           CopyNamesCase{"/p/photo", "/p/photo", ".bmp"},
                                           CopyNamesCase{"/p.d/photo", "/p.d/photo", ".bmp"}));
} // namespace
