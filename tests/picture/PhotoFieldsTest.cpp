// The fields a text mark names, read from a photo's metadata: EXIF first,
// XMP and IPTC where EXIF says nothing, exiv2's tool writing each group.
#include "common/Exiv2Tool.h"
#include "common/TestSupport.h"
#include "picture/io/PhotoMetadata.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

namespace {
// A small JPEG with the given metadata set by the exiv2 tool ("set
// Exif.Image.Artist Alex", one command an entry).
[[nodiscard]] QByteArray JpegWith(const QTemporaryDir& dir, const QStringList& commands)
{
    // Starts with no file of that name, so the tool sets its entries on a fresh grey JPEG. EXPECT
    // rather than ASSERT because this function returns a value; a failure is recorded and the
    // bytes are still returned.
    const QString name = dir.filePath(QStringLiteral("tagged.jpg"));
    QFile::remove(name);
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    EXPECT_TRUE(picture.save(name, "JPEG"));
    EXPECT_TRUE(SetMetadataWithExiv2(name, commands));
    return FileBytes(name);
}

// Braces left empty in the expected fields mean that field must come out empty.
struct FieldCase {
    const char* what;
    QStringList commands;
    TPhotoFields expected;
};

void PrintTo(const FieldCase& c, std::ostream* out) { *out << c.what; }
} // namespace

class PhotoFieldsFrom : public testing::TestWithParam<FieldCase> {};

// Every case gets its own temporary folder, and four fields are compared one by one so a failure
// names the field.
TEST_P(PhotoFieldsFrom, AGroupOfMetadata)
{
    QTemporaryDir dir;
    const TPhotoFields fields = ReadPhotoMetadata(JpegWith(dir, GetParam().commands)).Fields();
    EXPECT_EQ(fields.artist, GetParam().expected.artist);
    EXPECT_EQ(fields.copyright, GetParam().expected.copyright);
    EXPECT_EQ(fields.camera, GetParam().expected.camera);
    EXPECT_EQ(fields.taken, GetParam().expected.taken);
}

// Camera joins make and model with a space, giving "Quillo Q1 Mark II", but names the make once
// when the model already starts with it. EXIF's "2024:07:14 18:30:05" and XMP's ISO form each read
// as the same kind of QDateTime. The last case sets only an orientation, so all four fields stay
// empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, PhotoFieldsFrom,
    testing::Values(
        FieldCase{"EXIF",
                  {QStringLiteral("set Exif.Image.Artist Alex Rivera"), QStringLiteral("set Exif.Image.Copyright CC BY"),
                   QStringLiteral("set Exif.Image.Make Quillo"), QStringLiteral("set Exif.Image.Model Q1 Mark II"),
                   QStringLiteral("set Exif.Photo.DateTimeOriginal 2024:07:14 18:30:05")},
                  {QStringLiteral("Alex Rivera"), QStringLiteral("CC BY"), QStringLiteral("Quillo Q1 Mark II"),
                   QDateTime(QDate(2024, 7, 14), QTime(18, 30, 5))}},
        FieldCase{"the make said once when the model begins with it",
                  {QStringLiteral("set Exif.Image.Make NIKON CORPORATION"), QStringLiteral("set Exif.Image.Model NIKON D850")},
                  {{}, {}, QStringLiteral("NIKON D850"), {}}},
        FieldCase{"XMP where EXIF says nothing",
                  {QStringLiteral("set Xmp.dc.creator XmpSeq Sam Lee"),
                   QStringLiteral("set Xmp.dc.rights LangAlt lang=x-default All rights reserved"),
                   QStringLiteral("set Xmp.exif.DateTimeOriginal 2023-05-06T07:08:09")},
                  {QStringLiteral("Sam Lee"), QStringLiteral("All rights reserved"), {},
                   QDateTime(QDate(2023, 5, 6), QTime(7, 8, 9))}},
        FieldCase{"IPTC last",
                  {QStringLiteral("set Iptc.Application2.Byline Kim"), QStringLiteral("set Iptc.Application2.Copyright Kim 2020")},
                  {QStringLiteral("Kim"), QStringLiteral("Kim 2020"), {}, {}}},
        FieldCase{"EXIF before XMP",
                  {QStringLiteral("set Exif.Image.Artist From Exif"), QStringLiteral("set Xmp.dc.creator XmpSeq From Xmp")},
                  {QStringLiteral("From Exif"), {}, {}, {}}},
        FieldCase{"none", {QStringLiteral("set Exif.Image.Orientation 1")}, {}}));
