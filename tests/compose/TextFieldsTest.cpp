// The fields of a text mark filled from a picture: each field's value, a
// missing one empty, and a line that only missing fields leave empty dropped.
#include "compose/TextFields.h"
#include "compose/TextMarkSource.h"
#include "picture/model/Error.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

namespace {
// Every photo field is set, and the photo's date differs from the file's time, so a year of 2024
// in a result shows it came from the photo and not from the file.
[[nodiscard]] TPictureFields FullFields()
{
    TPictureFields fields;
    fields.photo.artist = QStringLiteral("Alex Rivera");
    fields.photo.copyright = QStringLiteral("CC BY 4.0");
    fields.photo.camera = QStringLiteral("Quillo Q1");
    fields.photo.taken = QDateTime(QDate(2024, 7, 14), QTime(18, 30));
    fields.fileName = QStringLiteral("IMG_0412.jpg");
    fields.fileTime = QDateTime(QDate(2026, 1, 2), QTime(9, 0));
    return fields;
}

[[nodiscard]] TPictureFields BareFile()
{
    TPictureFields fields;
    fields.fileName = QStringLiteral("scan.png");
    fields.fileTime = QDateTime(QDate(2026, 3, 5), QTime(9, 0));
    return fields;
}

// The case's name for test output, the text as typed, a function giving the fields to fill it
// from, and the text expected.
struct FillCase {
    const char* what;
    const char* text;
    TPictureFields (*fields)();
    const char* filled;
};

// gtest calls PrintTo to name a parameter in its messages, so a failing case is shown by its name
// alone.
void PrintTo(const FillCase& c, std::ostream* out) { *out << c.what; }
} // namespace

class FilledTextOf : public testing::TestWithParam<FillCase> {};

TEST_P(FilledTextOf, APicture)
{
    const FillCase& c = GetParam();
    // The texts hold © and so are read as UTF-8.
    EXPECT_EQ(FilledText(QString::fromUtf8(c.text), c.fields()), QString::fromUtf8(c.filled));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FilledTextOf,
    testing::Values(
        FillCase{"every field", "© {artist} {year}\n{copyright}, {camera}\n{date} {filename}", FullFields,
                 "© Alex Rivera 2024\nCC BY 4.0, Quillo Q1\n2024-07-14 IMG_0412.jpg"},
        FillCase{"date and year from the file's time when the photo has none", "{date} / {year}", BareFile,
                 "2026-03-05 / 2026"},
        FillCase{"a line of missing fields is dropped", "{artist}\nProof\n{camera}", BareFile, "Proof"},
        FillCase{"a line with text beside a missing field stays", "by {artist}", BareFile, "by "},
        FillCase{"a line typed empty stays", "Proof\n\ncopy", BareFile, "Proof\n\ncopy"},
        FillCase{"fields in other capitals", "{ARTIST} {Year}", FullFields, "Alex Rivera 2024"},
        FillCase{"a name that is no field stays as typed", "{artsit} {x y}", FullFields, "{artsit} {x y}"}));

TEST(TextFields, NamesThatAreNoFieldAreFoundOnce)
{
    // {artsit} appears twice but is listed once, in the order names first appear; the known
    // {artist} is not listed.
    EXPECT_EQ(UnknownFields(QStringLiteral("{artist} {artsit} {yaer}\n{artsit}")),
              (QStringList{QStringLiteral("{artsit}"), QStringLiteral("{yaer}")}));
    EXPECT_TRUE(UnknownFields(QStringLiteral("© {artist} {year}")).isEmpty());
    // Names are matched in any capitals, so {Camera} counts as a field; a text with only unknown
    // names has none.
    EXPECT_TRUE(HasFields(QStringLiteral("© {Camera}")));
    EXPECT_FALSE(HasFields(QStringLiteral("© {artsit} 2026")));
}

TEST(TextFields, OfAFileAreItsNameAndTimeBesideItsPhotosFields)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("photo 7.jpg"));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Only the artist is set; the other photo fields stay empty and must come back unchanged.
    const TPhotoFields photo{QStringLiteral("Alex"), {}, {}, {}};
    const TPictureFields fields = PictureFieldsOf(name, photo);
    EXPECT_EQ(fields.fileName, QStringLiteral("photo 7.jpg")) << "the name without its folder";
    EXPECT_EQ(fields.photo, photo);
    // The file was just written, so its time lies within a minute of now, on either side.
    EXPECT_LE(std::abs(fields.fileTime.secsTo(QDateTime::currentDateTime())), 60);
}

TEST(TextMarkSource, GetsItsOwnValuesOnEveryPictureAndRefusesOneLeftEmpty)
{
    TTextMark text;
    text.text = QStringLiteral("© {artist}\n{camera}");
    const TMarkSettings mark = TextMarkSettings(text, 200);
    EXPECT_EQ(mark.opacity, 200);
    EXPECT_FALSE(mark.source.isNull()) << "shows the fields as typed until filled";

    const TMarkSettings full = MarkForPicture(mark, FullFields());
    EXPECT_EQ(full.text.text, QStringLiteral("© Alex Rivera\nQuillo Q1"));
    TPictureFields other = FullFields();
    other.photo.artist = QStringLiteral("Sam");
    other.photo.camera.clear();
    const TMarkSettings one = MarkForPicture(mark, other);
    EXPECT_EQ(one.text.text, QStringLiteral("© Sam"));
    // With the camera empty the second line is dropped, leaving one line of about half the height;
    // two thirds leaves room for line spacing.
    EXPECT_LT(one.source.height(), full.source.height() * 2 / 3) << "one line drawn, not two";
    EXPECT_LT(one.source.width(), full.source.width());

    text.text = QStringLiteral("{artist}\n{camera}");
    // Both lines hold only fields the bare file lacks, so both are dropped and the empty text is
    // refused; text without fields passes through as typed.
    EXPECT_THROW((void)MarkForPicture(TextMarkSettings(text, 255), BareFile()), EPictureError);
    text.text = QStringLiteral("Proof");
    EXPECT_EQ(MarkForPicture(TextMarkSettings(text, 255), BareFile()).text.text, QStringLiteral("Proof"));
}
