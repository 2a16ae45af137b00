// The record of where a copy came from, in the program's own XMP namespace:
// every copy in a format that carries metadata has it, with "Keep photo
// data" off too and beside the photo's own XMP, exiftool reads it, and the
// program finds it again in the copy's bytes; files without it have none.
#include "SaveTestSupport.h"
#include "common/ExifTool.h"

#include "picture/formats/EmbeddedMetadata.h"
#include "picture/formats/PngWriter.h"
#include "picture/io/MarkRecord.h"
#include "picture/io/photo.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
struct RecordCase {
    const char* format;  // the copy's extension
    bool keepPhotoData;

    friend void PrintTo(const RecordCase& c, std::ostream* out)
    {
        *out << c.format << (c.keepPhotoData ? ", photo data kept" : ", profile only");
    }
};

class CopyRecord : public ::testing::TestWithParam<RecordCase> {};
} // namespace

TEST_P(CopyRecord, SaysThisProgramMarkedItAndFromWhichFile)
{
    const RecordCase& c = GetParam();
    const TPhoto photo = LoadPhoto(TestData(QStringLiteral("photo/photo.jpg")));
    const TPhotoMetadata metadata = c.keepPhotoData ? photo.metadata : photo.metadata.ProfileOnly();
    QTemporaryDir dir;
    const QString copy = SavePhotoCopy(*photo.bitmap, metadata,
                                       {dir.filePath(QStringLiteral("Fotó")), QStringLiteral(".") + c.format, 1},
                                       TMarkRecord{QStringLiteral("Fotó.jpeg")});

    const std::optional<TMarkRecord> record = MarkRecordOf(FileBytes(copy));
    ASSERT_TRUE(record.has_value()) << "the program finds its record in the copy";
    EXPECT_EQ(record->source, QStringLiteral("Fotó.jpeg"));

    const QJsonObject tags = ExifToolTags(copy);
    ASSERT_FALSE(tags.isEmpty());
    EXPECT_EQ(tags[u"XMP-quillopix:MarkedFrom"].toString(), QStringLiteral("Fotó.jpeg"));
    EXPECT_TRUE(tags[u"XMP-quillopix:MarkedBy"].toString().startsWith(QStringLiteral("Tarvik quillopix+ ")))
        << tags[u"XMP-quillopix:MarkedBy"].toString().toStdString();
    EXPECT_EQ(HasGroup(tags, QStringLiteral("XMP-dc")), c.keepPhotoData) << "the photo's own XMP goes only when kept";
    EXPECT_EQ(HasGroup(tags, QStringLiteral("IFD0")), c.keepPhotoData);
}

INSTANTIATE_TEST_SUITE_P(Formats, CopyRecord,
                         ::testing::Values(RecordCase{"jpg", true}, RecordCase{"jpg", false}, RecordCase{"png", true},
                                           RecordCase{"png", false}, RecordCase{"jp2", true},
                                           RecordCase{"jp2", false}));

TEST(CopyRecord, IsNotInFilesThatNoCopyMade)
{
    // A photo with XMP of its own, a plain save, a damaged file and no file.
    EXPECT_FALSE(MarkRecordOf(FileBytes(TestData(QStringLiteral("photo/photo.jpg")))));
    const TPhoto photo = LoadPhoto(TestData(QStringLiteral("photo/photo.jpg")));
    QTemporaryDir dir;
    const QString saved =
        SavePhoto(*photo.bitmap, photo.metadata, dir.filePath(QStringLiteral("saved.png")), QStringLiteral(".bmp"));
    EXPECT_FALSE(MarkRecordOf(FileBytes(saved))) << "a save under a chosen name is not a copy";
    QByteArray damaged = FileBytes(TestData(QStringLiteral("photo/photo.jpg")));
    damaged.truncate(300);
    EXPECT_FALSE(MarkRecordOf(damaged));
    EXPECT_FALSE(MarkRecordOf(QByteArray()));
}

TEST(CopyRecord, IsFoundUnderAnotherPrefixForTheProgramsNamespace)
{
    // What another program may make of the record when it rewrites the XMP.
    const QByteArray packet =
        "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
        "<rdf:Description rdf:about=\"\" xmlns:qx=\"https://tarvik.github.io/quillopix/xmp/1.0/\""
        " qx:MarkedBy=\"Tarvik quillopix+ 0.9\" qx:MarkedFrom=\"older.jpg\"/>"
        "</rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
    QByteArray png;
    QBuffer out(&png);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    PngWriteOptions options;
    options.metadata.xmp = packet;
    WritePng(PhotoLikeImage(8, 8), options, out);

    const std::optional<TMarkRecord> record = MarkRecordOf(png);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->source, QStringLiteral("older.jpg"));
}
