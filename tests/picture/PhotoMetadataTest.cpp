// A photo's metadata travels into its marked copy: loaded with the photo,
// prepared for the copy, and written by the encoder; exiftool then reads
// the copy as any other program would. The fixtures and their recipe are in
// tests/data/photo.
#include "PixelCompare.h"
#include "SaveTestSupport.h"
#include "common/ExifTool.h"

#include "picture/io/photo.h"
#include "picture/raster/raster.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTransform>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {
const QString kCopyright = QStringLiteral("(c) Jane Roe");

// The photo read, marked (a filled square) and made smaller, as a marked
// copy is before it is saved.
[[nodiscard]] TPhoto MarkedPhoto(const QString& fixture, QSize size)
{
    TPhoto photo = LoadPhoto(TestData(fixture));
    ResizeGraphicToRect(*photo.bitmap, TRect{0, 0, size.width(), size.height()}, TResampleFilter::Halftone);
    TCanvas& canvas = photo.bitmap->Canvas();
    canvas.Brush.Color = RGBColor(250, 250, 250);
    canvas.FillRect({4, 4, 20, 20});
    return photo;
}

[[nodiscard]] QImage Decoded(const QString& file)
{
    return file.endsWith(QStringLiteral(".jp2")) ? ReadWithOpjDecompress(file) : ReadWithQt(file);
}

// The thumbnail of the unmarked photo, in any form, anywhere in the file.
void ExpectNoOldThumbnail(const QString& copy, const QJsonObject& tags)
{
    const QByteArray old = FileBytes(TestData(QStringLiteral("photo/thumbnail.jpg")));
    ASSERT_FALSE(old.isEmpty());
    EXPECT_NE(ExifToolBinary(tags, QStringLiteral("IFD1:ThumbnailImage")), old);
    EXPECT_NE(ExifToolBinary(tags, QStringLiteral("XMP-xmp:ThumbnailImage")), old);
    const QByteArray bytes = FileBytes(copy);
    EXPECT_FALSE(bytes.contains(old)) << "the thumbnail's bytes";
    EXPECT_FALSE(bytes.contains(old.toBase64().left(48))) << "the thumbnail in base64, as XMP holds it";
}

struct CopyCase {
    const char* source; // under tests/data/photo
    const char* format; // the copy's extension
    bool keepPhotoData;

    friend void PrintTo(const CopyCase& c, std::ostream* out)
    {
        *out << c.source << " to " << c.format << (c.keepPhotoData ? ", photo data kept" : ", profile only");
    }
};

class MarkedCopy : public ::testing::TestWithParam<CopyCase> {};

TEST_P(MarkedCopy, CarriesThePhotoDataUprightAndWithoutTheUnmarkedThumbnail)
{
    const CopyCase& c = GetParam();
    const TPhoto photo = MarkedPhoto(QStringLiteral("photo/") + QString::fromLatin1(c.source), {48, 72});
    const TPhotoMetadata metadata = c.keepPhotoData ? photo.metadata : photo.metadata.ProfileOnly();
    QTemporaryDir dir;
    const QString copy = SavePhoto(*photo.bitmap, metadata,
                                   dir.filePath(QStringLiteral("copy.") + QString::fromLatin1(c.format)),
                                   QStringLiteral(".bmp"));
    EXPECT_EQ(Decoded(copy).size(), QSize(48, 72)) << "the picture itself is whole";
    const QJsonObject tags = ExifToolTags(copy);
    ASSERT_FALSE(tags.isEmpty()) << "exiftool reads the copy";

    EXPECT_EQ(tags[u"Composite:ImageSize"].toString(), QStringLiteral("48 72"));
    EXPECT_EQ(ExifToolBinary(tags, QStringLiteral("ICC_Profile:ICC_Profile")),
              FileBytes(TestData(QStringLiteral("photo/profile.icc"))));
    if (QByteArray(c.format) == "jp2") {
        EXPECT_EQ(tags[u"Jpeg2000:ColorSpecMethod"].toInt(), 2) << "the profile in the header's colour box (colr)";
    }

    if (c.keepPhotoData) {
        EXPECT_EQ(tags[u"IFD0:Make"].toString(), QStringLiteral("Quillo"));
        EXPECT_EQ(tags[u"IFD0:Model"].toString(), QStringLiteral("Testcam 9"));
        EXPECT_EQ(tags[u"ExifIFD:DateTimeOriginal"].toString(), QStringLiteral("2021:06:15 10:30:00"));
        EXPECT_EQ(tags[u"IFD0:Copyright"].toString(), kCopyright);
        EXPECT_NEAR(tags[u"GPS:GPSLatitude"].toDouble(), 59.437, 1e-3);
        EXPECT_EQ(tags[u"IPTC:By-line"].toString(), QStringLiteral("Jane Roe"));
        EXPECT_EQ(tags[u"IPTC:CopyrightNotice"].toString(), kCopyright);
        EXPECT_EQ(tags[u"XMP-dc:Rights"].toString(), kCopyright);
        // The copy stands upright at its own size, in EXIF and in XMP.
        EXPECT_EQ(tags[u"IFD0:Orientation"].toInt(), 1);
        EXPECT_EQ(tags[u"XMP-tiff:Orientation"].toInt(), 1);
        EXPECT_EQ(tags[u"ExifIFD:ExifImageWidth"].toInt(), 48);
        EXPECT_EQ(tags[u"ExifIFD:ExifImageHeight"].toInt(), 72);
        // A TIFF's own storage is not the copy's.
        for (const char* storage : {"IFD0:StripOffsets", "IFD0:ImageWidth", "IFD0:BitsPerSample", "IFD0:Compression"})
            EXPECT_FALSE(tags.contains(QString::fromLatin1(storage))) << storage;
    } else {
        for (const char* group : {"IFD0", "ExifIFD", "GPS", "IFD1", "IPTC", "XMP-x", "XMP-dc", "XMP-tiff", "XMP-xmp"})
            EXPECT_FALSE(HasGroup(tags, QString::fromLatin1(group))) << group;
    }
    ExpectNoOldThumbnail(copy, tags);
}

INSTANTIATE_TEST_SUITE_P(
    SourcesAndFormats, MarkedCopy,
    ::testing::Values(CopyCase{"photo.jpg", "jpg", true}, CopyCase{"photo.jpg", "png", true},
                      CopyCase{"photo.jpg", "jp2", true}, CopyCase{"photo.tif", "jpg", true},
                      CopyCase{"photo.tif", "png", true}, CopyCase{"photo.jpg", "jpg", false},
                      CopyCase{"photo.jpg", "png", false}, CopyCase{"photo.jpg", "jp2", false},
                      CopyCase{"photo.tif", "png", false}));

TEST(MarkedCopy, FormatsWithoutMetadataWriteThePictureAlone)
{
    const TPhoto photo = MarkedPhoto(QStringLiteral("photo/photo.jpg"), {48, 72});
    QTemporaryDir dir;
    for (const char* ext : {"bmp", "gif", "tga"}) {
        const QString copy =
            SavePhoto(*photo.bitmap, photo.metadata, dir.filePath(QStringLiteral("copy.") + QString::fromLatin1(ext)),
                      QStringLiteral(".bmp"));
        EXPECT_EQ(ReadWithImageMagick(copy).size(), QSize(48, 72)) << ext;
    }
}

// The copy's pixels are RGB, whatever the photo's were: a profile made for
// grey pictures cannot describe them, and is left out of every copy while
// everything else is written as ever.
TEST(MarkedCopy, AProfileForAnotherColourSpaceIsLeftOut)
{
    const TPhoto photo = MarkedPhoto(QStringLiteral("photo/photo-grey-profile.jpg"), {48, 72});
    ASSERT_FALSE(photo.metadata.Profile().isEmpty());
    QTemporaryDir dir;
    for (const char* ext : {"jpg", "png"}) {
        const QString copy = SavePhoto(*photo.bitmap, photo.metadata,
                                       dir.filePath(QStringLiteral("copy.") + QString::fromLatin1(ext)),
                                       QStringLiteral(".bmp"));
        EXPECT_EQ(ReadWithQt(copy).size(), QSize(48, 72)) << ext;
        const QJsonObject tags = ExifToolTags(copy);
        EXPECT_FALSE(HasGroup(tags, QStringLiteral("ICC_Profile"))) << ext;
        EXPECT_EQ(tags[u"IFD0:Copyright"].toString(), kCopyright) << ext;
    }
}

// How much of a damaged photo's EXIF parses.
enum class ExifLeft { None, AllButGps, All };

struct DamagedCase {
    const char* fixture; // under tests/data/photo: the photo with one block damaged
    const char* format;  // the copy's extension
    ExifLeft exif;
    bool profileLeft;

    friend void PrintTo(const DamagedCase& c, std::ostream* out) { *out << c.fixture << " to " << c.format; }
};

class DamagedMetadata : public ::testing::TestWithParam<DamagedCase> {};

// A damaged block costs what of it does not parse and nothing else: the
// photo loads upright (by XMP's orientation where EXIF cannot give it), and
// its copy keeps the other groups and whatever of the damaged one parsed.
TEST_P(DamagedMetadata, CostsOnlyWhatDoesNotParse)
{
    const DamagedCase& c = GetParam();
    const QString fixture = TestData(QStringLiteral("photo/") + QString::fromLatin1(c.fixture));
    TPhoto photo;
    ASSERT_NO_THROW(photo = LoadPhoto(fixture));
    ASSERT_EQ(photo.bitmap->Image().size(), QSize(64, 96)) << "stood upright";
    // Stored lying on its left side: a quarter turn clockwise stands it up.
    const QImage upright = ReadWithQt(fixture).transformed(QTransform().rotate(90));
    EXPECT_LE(MaxChannelDifference(photo.bitmap->Image(), upright), 3) << "the photo's own pixels, upright";
    QTemporaryDir dir;
    QString copy;
    ASSERT_NO_THROW(copy = SavePhoto(*photo.bitmap, photo.metadata,
                                     dir.filePath(QStringLiteral("copy.") + QString::fromLatin1(c.format)),
                                     QStringLiteral(".bmp")));
    EXPECT_EQ(ReadWithQt(copy).size(), QSize(64, 96));

    const QJsonObject tags = ExifToolTags(copy);
    EXPECT_EQ(tags[u"Composite:ImageSize"].toString(), QStringLiteral("64 96"));
    EXPECT_EQ(tags[u"IPTC:By-line"].toString(), QStringLiteral("Jane Roe"));
    EXPECT_EQ(tags[u"IPTC:CopyrightNotice"].toString(), kCopyright);
    EXPECT_EQ(tags[u"XMP-dc:Rights"].toString(), kCopyright);
    EXPECT_EQ(tags[u"XMP-tiff:Orientation"].toInt(), 1) << "the copy stands upright";
    if (c.profileLeft) {
        EXPECT_EQ(ExifToolBinary(tags, QStringLiteral("ICC_Profile:ICC_Profile")),
                  FileBytes(TestData(QStringLiteral("photo/profile.icc"))));
    } else {
        EXPECT_FALSE(HasGroup(tags, QStringLiteral("ICC_Profile")));
    }
    if (c.exif == ExifLeft::None) {
        EXPECT_FALSE(HasGroup(tags, QStringLiteral("IFD0"))) << "nothing of the EXIF parses";
    } else {
        EXPECT_EQ(tags[u"IFD0:Make"].toString(), QStringLiteral("Quillo"));
        EXPECT_EQ(tags[u"IFD0:Copyright"].toString(), kCopyright);
        EXPECT_EQ(tags[u"ExifIFD:DateTimeOriginal"].toString(), QStringLiteral("2021:06:15 10:30:00"));
        EXPECT_EQ(tags[u"IFD0:Orientation"].toInt(), 1);
        EXPECT_EQ(HasGroup(tags, QStringLiteral("GPS")), c.exif == ExifLeft::All) << "the GPS directory";
    }
    ExpectNoOldThumbnail(copy, tags);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DamagedMetadata,
                         ::testing::Values(DamagedCase{"exif-bad-offset.jpg", "jpg", ExifLeft::None, true},
                                           DamagedCase{"exif-bad-offset.jpg", "png", ExifLeft::None, true},
                                           DamagedCase{"exif-bad-offset.png", "jpg", ExifLeft::None, true},
                                           DamagedCase{"exif-bad-count.jpg", "jpg", ExifLeft::None, true},
                                           DamagedCase{"exif-bad-gps-offset.jpg", "jpg", ExifLeft::AllButGps, true},
                                           DamagedCase{"icc-bad-size.jpg", "jpg", ExifLeft::All, false}));

struct MakerNoteCase {
    const char* fixture;  // under tests/data/photo, with maker-preview.jpg inside its maker note
    const char* make;
    bool decodable;       // exiv2 decodes the note: its other entries stay

    friend void PrintTo(const MakerNoteCase& c, std::ostream* out) { *out << c.fixture; }
};

class MakerNote : public ::testing::TestWithParam<MakerNoteCase> {};

// The camera's preview of the unmarked photo never goes into a marked copy:
// neither inside a maker note that exiv2 cannot decode (the note goes) nor
// as an entry of one it decodes (the entry goes).
TEST_P(MakerNote, NoCopyCarriesTheCamerasPreview)
{
    const MakerNoteCase& c = GetParam();
    const QString fixture = QStringLiteral("photo/") + QString::fromLatin1(c.fixture);
    const QByteArray preview = FileBytes(TestData(QStringLiteral("photo/maker-preview.jpg")));
    ASSERT_FALSE(preview.isEmpty());
    ASSERT_TRUE(FileBytes(TestData(fixture)).contains(preview)) << "the fixture's note holds the preview";
    const TPhoto photo = MarkedPhoto(fixture, {48, 72});
    QTemporaryDir dir;
    for (const char* ext : {"jpg", "png"}) {
        const QString copy = SavePhoto(*photo.bitmap, photo.metadata,
                                       dir.filePath(QStringLiteral("copy.") + QString::fromLatin1(ext)),
                                       QStringLiteral(".bmp"));
        const QJsonObject tags = ExifToolTags(copy);
        EXPECT_EQ(tags[u"IFD0:Make"].toString(), QString::fromLatin1(c.make)) << ext;
        EXPECT_EQ(tags[u"ExifIFD:DateTimeOriginal"].toString(), QStringLiteral("2021:06:15 10:30:00")) << ext;
        EXPECT_FALSE(FileBytes(copy).contains(preview)) << ext;
        EXPECT_FALSE(FileBytes(copy).contains("QUILLO")) << ext << ": the undecodable note's own header";
        if (c.decodable) {
            EXPECT_EQ(tags[u"Olympus:Quality"].toInt(), 2) << ext << ": the note's other entries";
            EXPECT_FALSE(tags.contains(u"Olympus:ThumbnailImage")) << ext;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, MakerNote,
                         ::testing::Values(MakerNoteCase{"makernote-unknown-maker.jpg", "Quillo", false},
                                           MakerNoteCase{"makernote-unreadable.jpg", "Canon", false},
                                           MakerNoteCase{"makernote-olympus-thumbnail.jpg", "OLYMPUS CORPORATION", true}));

TEST(PhotoMetadata, ProfileOnlyKeepsNothingButTheProfile)
{
    const TPhoto photo = LoadPhoto(TestData(QStringLiteral("photo/photo.jpg")));
    ASSERT_TRUE(photo.metadata.HasPhotoData());
    const TPhotoMetadata profile = photo.metadata.ProfileOnly();
    EXPECT_FALSE(profile.HasPhotoData());
    EXPECT_EQ(profile.Profile(), FileBytes(TestData(QStringLiteral("photo/profile.icc"))));
    const EmbeddedMetadata blocks = profile.ForCopy(10, 10);
    EXPECT_TRUE(blocks.exif.isEmpty() && blocks.iptc.isEmpty() && blocks.xmp.isEmpty());
    EXPECT_EQ(blocks.icc, profile.Profile());
}

// A batch reads and saves photos on several threads at once: the library's
// shared state must hold up, and every thread must get what one alone gets.
TEST(PhotoMetadata, ThreadsReadingAndPreparingAtOnceGetWhatOneThreadGets)
{
    const QByteArray bytes = FileBytes(TestData(QStringLiteral("photo/photo.jpg")));
    const EmbeddedMetadata expected = ReadPhotoMetadata(bytes).ForCopy(48, 72);
    ASSERT_FALSE(expected.exif.isEmpty() || expected.iptc.isEmpty() || expected.xmp.isEmpty());
    constexpr int kThreads = 4;
    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&bytes, &expected, &mismatches, t] {
            for (int round = 0; round < 25; ++round) {
                const EmbeddedMetadata blocks = ReadPhotoMetadata(bytes).ForCopy(48, 72);
                if (blocks.exif != expected.exif || blocks.iptc != expected.iptc || blocks.xmp != expected.xmp ||
                    blocks.icc != expected.icc)
                    ++mismatches[static_cast<size_t>(t)];
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(kThreads, 0));
}

TEST(PhotoMetadata, PicturesOfOtherKindsAndNonPicturesHaveNone)
{
    for (const char* fixture : {"gif/plain.gif", "targa/grey-reference.png", "bmpsuite/g/pal8v5.bmp"}) {
        const TPhotoMetadata metadata = ReadPhotoMetadata(FileBytes(TestData(QString::fromLatin1(fixture))));
        EXPECT_FALSE(metadata.HasPhotoData()) << fixture;
        EXPECT_EQ(metadata.Orientation(), TOrientation::TopLeft) << fixture;
    }
    for (const QByteArray& bytes : {QByteArray(), QByteArray("\xFF\xD8\xFF", 3), QByteArray("\x89PNG\r\n\x1A\n", 8),
                                    QByteArray("II*\0", 4), QByteArray("MM\0*\0\0\0\x08", 8)})
        EXPECT_TRUE(ReadPhotoMetadata(bytes).Empty());
}
} // namespace
