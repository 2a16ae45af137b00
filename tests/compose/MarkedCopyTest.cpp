// Marked copies of files, as a batch writes them: upright, marked at the
// placement at full size, beside the original under the first free numbered
// name, in the original's format where it can be written with its metadata
// and in the case of its extension, with the photo's data and the record
// that passes the copy over in a later batch; the original untouched, and
// nothing left behind by a file that fails.
#include "common/ExifTool.h"
#include "common/TestSupport.h"
#include "compose/MarkedCopy.h"
#include "picture/model/Error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

namespace {

// An opaque red block, unkeyed, a quarter of the shorter side wide, in the
// bottom-right corner.
[[nodiscard]] TMarkJob RedBlockInTheCorner()
{
    QImage red(20, 10, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    TMarkJob job{{red, {}, 255}, {TAnchor::BottomRight, 0, 0, 0.25}, {}};
    job.publish.metadata = TMetadataPolicy::All;
    return job;
}

[[nodiscard]] bool Reddish(QRgb p) { return qRed(p) > 200 && qGreen(p) < 70 && qBlue(p) < 70; }

struct CopyCase {
    const char* what;
    const char* fixture; // under tests/data
    const char* name;    // the original's name in the folder
    const char* copy;    // the copy's expected name
    QSize size;          // upright
};

void PrintTo(const CopyCase& c, std::ostream* out) { *out << c.what; }
} // namespace

class MarkedCopyOf : public testing::TestWithParam<CopyCase> {};

TEST_P(MarkedCopyOf, AFileIsUprightMarkedInTheCornerAndWrittenBesideIt)
{
    const CopyCase& c = GetParam();
    QTemporaryDir dir;
    const QString original = dir.filePath(QString::fromLatin1(c.name));
    ASSERT_TRUE(QFile::copy(TestData(QString::fromLatin1(c.fixture)), original));
    const QByteArray before = FileBytes(original);

    const QString copy = WriteMarkedCopy(original, RedBlockInTheCorner()).value_or(QString());
    EXPECT_EQ(copy, dir.filePath(QString::fromLatin1(c.copy)));
    EXPECT_EQ(FileBytes(original), before) << "the original is never written";

    const QImage marked = UprightImage(copy);
    ASSERT_EQ(marked.size(), c.size);
    // A quarter of the shorter side wide, half as high, in the corner.
    const int w = (std::min(c.size.width(), c.size.height()) + 2) / 4;
    const int h = (w + 1) / 2;
    EXPECT_TRUE(Reddish(marked.pixel(c.size.width() - w + 1, c.size.height() - h + 1)));
    EXPECT_TRUE(Reddish(marked.pixel(c.size.width() - 2, c.size.height() - 2)));
    EXPECT_FALSE(Reddish(marked.pixel(c.size.width() - w - 3, c.size.height() - 2))) << "left of the mark";
    EXPECT_FALSE(Reddish(marked.pixel(c.size.width() - 2, c.size.height() - h - 3))) << "above the mark";
}

INSTANTIATE_TEST_SUITE_P(
    Files, MarkedCopyOf,
    testing::Values(
        CopyCase{"a JPEG lying on its side stays a JPEG, upright", "photo/photo.jpg", "photo.jpg", "photo[1].jpg",
                 {64, 96}},
        CopyCase{"a .jpeg name is written as .jpg", "photo/photo.jpg", "shot.jpeg", "shot[1].jpg", {64, 96}},
        CopyCase{"a PNG stays a PNG", "photo/upright.png", "upright.png", "upright[1].png", {24, 16}},
        CopyCase{"a TIFF, which is not written, becomes a PNG", "photo/photo.tif", "photo.tif", "photo[1].png",
                 {64, 96}},
        CopyCase{"an extension in capitals stays as it is", "photo/photo.jpg", "IMG_1.JPG", "IMG_1[1].JPG", {64, 96}},
        CopyCase{"a PNG copy of a TIFF in capitals", "photo/photo.tif", "SCAN.TIF", "SCAN[1].PNG", {64, 96}},
        CopyCase{"a .JPEG name in capitals is written as .JPG", "photo/photo.jpg", "SHOT.JPEG", "SHOT[1].JPG",
                 {64, 96}}),
    [](const testing::TestParamInfo<CopyCase>& info) { return "Case" + std::to_string(info.index); });

TEST(MarkedCopy, TakesTheFirstFreeNumberAndLeavesATakenOneAlone)
{
    QTemporaryDir dir;
    const QString original = dir.filePath(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(QFile::copy(TestData(QStringLiteral("photo/photo.jpg")), original));
    const QString taken = dir.filePath(QStringLiteral("photo[1].jpg"));
    ASSERT_TRUE(QFile::copy(TestData(QStringLiteral("photo/photo-upright.jpg")), taken));
    const QByteArray takenBytes = FileBytes(taken);

    EXPECT_EQ(WriteMarkedCopy(original, RedBlockInTheCorner()), dir.filePath(QStringLiteral("photo[2].jpg")));
    EXPECT_EQ(FileBytes(taken), takenBytes);
    // A TIFF and a PNG of the same name both give PNG copies: each its own.
    const QString tiff = dir.filePath(QStringLiteral("photo.tif"));
    const QString png = dir.filePath(QStringLiteral("photo.png"));
    ASSERT_TRUE(QFile::copy(TestData(QStringLiteral("photo/photo.tif")), tiff));
    ASSERT_TRUE(QFile::copy(TestData(QStringLiteral("photo/upright.png")), png));
    EXPECT_EQ(WriteMarkedCopy(tiff, RedBlockInTheCorner()), dir.filePath(QStringLiteral("photo[1].png")));
    EXPECT_EQ(WriteMarkedCopy(png, RedBlockInTheCorner()), dir.filePath(QStringLiteral("photo[2].png")));
}

TEST(MarkedCopy, CarriesThePhotosDataOrWithoutKeepingItOnlyItsProfile)
{
    QTemporaryDir dir;
    const QString original = dir.filePath(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(QFile::copy(TestData(QStringLiteral("photo/photo.jpg")), original));
    TMarkJob job = RedBlockInTheCorner();

    // The photo lies on its side (orientation 6, 96x64 as stored). Its copy
    // in its own blocks stays so, with the tag that stands it up; the copy
    // decoded and encoded whole is written upright.
    struct Way {
        bool reencode;
        int orientation;
        QSize stored;
    };
    for (const Way way : {Way{false, 6, {96, 64}}, Way{true, 1, {64, 96}}}) {
        SCOPED_TRACE(way.reencode ? "re-encoded" : "in its blocks");
        job.reencode = way.reencode;
        job.publish.metadata = TMetadataPolicy::All;
        job.markAgain = true; // the photo has copies after the first round
        const QJsonObject kept = ExifToolTags(WriteMarkedCopy(original, job).value_or(QString()));
        EXPECT_EQ(kept[u"IFD0:Make"].toString(), QStringLiteral("Quillo"));
        EXPECT_EQ(kept[u"IFD0:Orientation"].toInt(), way.orientation);
        EXPECT_EQ(kept[u"ExifIFD:ExifImageWidth"].toInt(), way.stored.width());
        EXPECT_EQ(kept[u"ExifIFD:ExifImageHeight"].toInt(), way.stored.height());

        job.publish.metadata = TMetadataPolicy::None;
        const QJsonObject stripped = ExifToolTags(WriteMarkedCopy(original, job).value_or(QString()));
        ASSERT_FALSE(stripped.isEmpty());
        EXPECT_EQ(ExifToolBinary(stripped, QStringLiteral("ICC_Profile:ICC_Profile")),
                  FileBytes(TestData(QStringLiteral("photo/profile.icc"))));
        for (const char* group : {"ExifIFD", "GPS", "IPTC", "XMP-dc"})
            EXPECT_FALSE(HasGroup(stripped, QString::fromLatin1(group))) << group;
        // Of IFD0, the orientation alone, where the copy needs it to stand up.
        for (auto tag = stripped.constBegin(); tag != stripped.constEnd(); ++tag) {
            if (tag.key().startsWith(u"IFD0:")) {
                EXPECT_EQ(tag.key(), QStringLiteral("IFD0:Orientation")) << "left in";
            }
        }
        EXPECT_EQ(stripped[u"IFD0:Orientation"].toInt(1), way.orientation);
    }
}

TEST(MarkedCopy, AFileThatFailsLeavesNothingBehind)
{
    QTemporaryDir dir;
    const QString damaged = dir.filePath(QStringLiteral("damaged.png"));
    QByteArray png = FileBytes(TestData(QStringLiteral("photo/upright.png")));
    png.truncate(png.size() / 2);
    {
        QFile out(damaged);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(png) == png.size());
    }
    EXPECT_THROW((void)WriteMarkedCopy(damaged, RedBlockInTheCorner()), EPictureError);

    const QString photo = dir.filePath(QStringLiteral("photo.png"));
    ASSERT_TRUE(QFile::copy(TestData(QStringLiteral("photo/upright.png")), photo));
    TMarkJob beside = RedBlockInTheCorner();
    beside.placement.marginX = -2; // two shorter sides right of the picture
    try {
        (void)WriteMarkedCopy(photo, beside);
        ADD_FAILURE() << "a mark beside the picture was applied";
    } catch (const EPictureError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("The mark does not lie over the picture."));
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"damaged.png", "photo.png"}));
}

TEST(MarkedCopy, OfAFileMarkedBeforeIsPassedOverUnlessMarkedAgain)
{
    QTemporaryDir dir;
    const QString original = dir.filePath(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(QFile::copy(TestData(QStringLiteral("photo/photo.jpg")), original));
    TMarkJob job = RedBlockInTheCorner();
    job.publish.metadata = TMetadataPolicy::None; // the record goes into every copy all the same
    const QString copy = dir.filePath(QStringLiteral("photo[1].jpg"));
    ASSERT_EQ(WriteMarkedCopy(original, job), copy);
    const QByteArray copyBytes = FileBytes(copy);

    EXPECT_EQ(WriteMarkedCopy(copy, job), std::nullopt) << "the copy itself";
    EXPECT_EQ(WriteMarkedCopy(original, job), std::nullopt) << "the file it was made from";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"photo.jpg", "photo[1].jpg"}));
    EXPECT_EQ(FileBytes(copy), copyBytes);

    job.markAgain = true;
    EXPECT_EQ(WriteMarkedCopy(copy, job), dir.filePath(QStringLiteral("photo[1][1].jpg")));
    EXPECT_EQ(WriteMarkedCopy(original, job), dir.filePath(QStringLiteral("photo[2].jpg")));
}

TEST(MarkedCopy, OfAFileIsNotPassedOverForACopyOfAnotherFileUnderItsNumberedNames)
{
    QTemporaryDir dir;
    // A TIFF and a PNG of one name both have PNG copies, photo[n].png.
    const QString png = dir.filePath(QStringLiteral("photo.png"));
    const QString tiff = dir.filePath(QStringLiteral("photo.tif"));
    ASSERT_TRUE(QFile::copy(TestData(QStringLiteral("photo/upright.png")), png));
    ASSERT_TRUE(QFile::copy(TestData(QStringLiteral("photo/photo.tif")), tiff));
    ASSERT_EQ(WriteMarkedCopy(png, RedBlockInTheCorner()), dir.filePath(QStringLiteral("photo[1].png")));
    EXPECT_EQ(WriteMarkedCopy(tiff, RedBlockInTheCorner()), dir.filePath(QStringLiteral("photo[2].png")));
    EXPECT_EQ(WriteMarkedCopy(tiff, RedBlockInTheCorner()), std::nullopt);
    EXPECT_EQ(WriteMarkedCopy(png, RedBlockInTheCorner()), std::nullopt);
}

TEST(MarkedCopy, OfAFormatWithoutMetadataIsAPngThatCarriesItsRecord)
{
    QTemporaryDir dir;
    const QString bitmap = dir.filePath(QStringLiteral("drawing.bmp"));
    ASSERT_TRUE(PhotoLikeImage(40, 30).save(bitmap, "BMP"));
    const QString copy = WriteMarkedCopy(bitmap, RedBlockInTheCorner()).value_or(QString());
    EXPECT_EQ(copy, dir.filePath(QStringLiteral("drawing[1].png")));
    EXPECT_EQ(QImage(copy).size(), QSize(40, 30));
    EXPECT_EQ(WriteMarkedCopy(copy, RedBlockInTheCorner()), std::nullopt) << "passed over: it carries the record";
}
