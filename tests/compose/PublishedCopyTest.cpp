// Copies made by the publish settings: what each metadata policy leaves of a
// photo that gives its owner and place away (read back by exiftool, in the
// photo's own blocks and decoded whole), the size after marking with the
// mark's share of the shorter side kept, names by a pattern that collide,
// and the coding asked for.
#include "common/ExifTool.h"
#include "common/JpegFiles.h"
#include "common/TestSupport.h"
#include "compose/MarkedCopy.h"
#include "picture/io/MarkRecord.h"
#include "picture/model/Error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

namespace {
// An opaque red block, unkeyed, a quarter of the shorter side wide, 5 % of
// it from the bottom-right corner.
[[nodiscard]] TMarkJob RedBlock()
{
    QImage red(20, 10, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    return {{red, {}, 255}, {TAnchor::BottomRight, 0.05, 0.05, 0.25}, {}};
}

[[nodiscard]] bool Reddish(QRgb p) { return qRed(p) > 180 && qGreen(p) < 90 && qBlue(p) < 90; }

// The smallest rectangle that holds every reddish pixel.
[[nodiscard]] QRect RedBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (Reddish(image.pixel(x, y)))
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

[[nodiscard]] QString Put(const QTemporaryDir& dir, const char* fixture, const QString& name)
{
    const QString file = dir.filePath(name);
    EXPECT_TRUE(QFile::copy(TestData(QString::fromLatin1(fixture)), file));
    return file;
}

// One tag of the photo that gives its owner and place away, and under which
// policies a copy still has it.
struct TagKept {
    const char* key; // "Group:Tag", or a group alone ("GPS")
    bool all, web, credits, none;
};

constexpr TagKept kTags[] = {
    // where it was taken
    {"GPS", true, false, false, false},
    {"XMP-exif:GPSLatitude", true, false, false, false},
    {"IPTC:City", true, false, false, false},
    {"IPTC:Country-PrimaryLocationName", true, false, false, false},
    {"XMP-photoshop:City", true, false, false, false},
    {"XMP-iptcCore:Location", true, false, false, false},
    {"XMP-iptcExt:LocationCreatedCity", true, false, false, false},
    // who owns the camera, and which camera and lens it is
    {"IFD0:CameraSerialNumber", true, false, false, false},
    {"ExifIFD:SerialNumber", true, false, false, false},
    {"ExifIFD:LensSerialNumber", true, false, false, false},
    {"ExifIFD:OwnerName", true, false, false, false},
    {"XMP-aux", true, false, false, false},
    {"XMP-exifEX:SerialNumber", true, false, false, false},
    // the rest of the photo's data, which only the credits leave out
    {"IFD0:Make", true, true, false, false},
    {"ExifIFD:ExposureTime", true, true, false, false},
    {"IPTC:Keywords", true, true, false, false},
    // the credits
    {"IFD0:Artist", true, true, true, false},
    {"IFD0:Copyright", true, true, true, false},
    {"IPTC:By-line", true, true, true, false},
    {"IPTC:CopyrightNotice", true, true, true, false},
    {"IPTC:Credit", true, true, true, false},
    {"XMP-dc:Creator", true, true, true, false},
    {"XMP-dc:Rights", true, true, true, false},
    {"XMP-photoshop:Credit", true, true, true, false},
    {"XMP-xmpRights:WebStatement", true, true, true, false},
};

[[nodiscard]] bool Expected(const TagKept& tag, TMetadataPolicy policy)
{
    switch (policy) {
    case TMetadataPolicy::All: return tag.all;
    case TMetadataPolicy::WithoutLocation: return tag.web;
    case TMetadataPolicy::CreditsOnly: return tag.credits;
    case TMetadataPolicy::None: return tag.none;
    }
    return false;
}

struct PolicyCase {
    TMetadataPolicy policy;
    bool inBlocks; // the copy keeps the photo's blocks, or is decoded and encoded whole
};

void PrintTo(const PolicyCase& c, std::ostream* out)
{
    *out << MetadataPolicyName(c.policy).toStdString() << (c.inBlocks ? ", in its blocks" : ", re-encoded");
}
} // namespace

class PolicyOfACopy : public testing::TestWithParam<PolicyCase> {};

TEST_P(PolicyOfACopy, LeavesWhatItPromisesAndKeepsProfileOrientationAndRecord)
{
    const PolicyCase& c = GetParam();
    QTemporaryDir dir;
    const QString original = Put(dir, "photo/photo-private.jpg", QStringLiteral("photo.jpg"));
    TMarkJob job = RedBlock();
    job.publish.metadata = c.policy;
    job.reencode = !c.inBlocks;
    const std::optional<TMarkedCopy> copy = MakeMarkedCopy(original, job);
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->coding, c.inBlocks ? TCopyCoding::InBlocks : TCopyCoding::InFull);

    const QJsonObject tags = ExifToolTags(copy->name);
    ASSERT_FALSE(tags.isEmpty());
    for (const TagKept& tag : kTags) {
        const QString key = QString::fromLatin1(tag.key);
        const bool there = key.contains(u':') ? tags.contains(key) : HasGroup(tags, key);
        EXPECT_EQ(there, Expected(tag, c.policy)) << tag.key;
    }
    EXPECT_EQ(ExifToolBinary(tags, QStringLiteral("ICC_Profile:ICC_Profile")),
              FileBytes(TestData(QStringLiteral("photo/profile.icc"))))
        << "the profile goes along under every policy";
    // The photo lies on its side: a copy in its blocks does too and says
    // how it stands; a copy decoded whole is upright.
    EXPECT_EQ(tags[u"IFD0:Orientation"].toInt(1), c.inBlocks ? 6 : 1);
    EXPECT_EQ(UprightImage(copy->name).size(), QSize(64, 96));
    const std::optional<TMarkRecord> record = MarkRecordOfFile(copy->name);
    ASSERT_TRUE(record) << "the program's own record goes along under every policy";
    EXPECT_EQ(record->source, QStringLiteral("photo.jpg"));
}

INSTANTIATE_TEST_SUITE_P(
    Policies, PolicyOfACopy,
    testing::Values(PolicyCase{TMetadataPolicy::All, true}, PolicyCase{TMetadataPolicy::All, false},
                    PolicyCase{TMetadataPolicy::WithoutLocation, true},
                    PolicyCase{TMetadataPolicy::WithoutLocation, false},
                    PolicyCase{TMetadataPolicy::CreditsOnly, true}, PolicyCase{TMetadataPolicy::CreditsOnly, false},
                    PolicyCase{TMetadataPolicy::None, true}, PolicyCase{TMetadataPolicy::None, false}),
    [](const testing::TestParamInfo<PolicyCase>& info) {
        return MetadataPolicyName(info.param.policy).toStdString() + (info.param.inBlocks ? "InBlocks" : "Reencoded");
    });

TEST(PolicyOfACopy, WithoutAnyMetadataAPhotoOnItsSideWithoutAProfileStillStandsUp)
{
    // No colour profile to keep, and the policy keeps nothing else: the copy
    // in the photo's blocks needs the orientation tag all the same, and the
    // mark must be laid at the corner of the upright picture.
    QTemporaryDir dir;
    const QString original = Put(dir, "photo/orientation/jpeg-6.jpg", QStringLiteral("side.jpg"));
    TMarkJob job = RedBlock();
    job.placement = {TAnchor::BottomRight, 0, 0, 0.5};
    job.publish.metadata = TMetadataPolicy::None;
    const std::optional<TMarkedCopy> copy = MakeMarkedCopy(original, job);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->coding, TCopyCoding::InBlocks);
    const QImage upright = UprightImage(copy->name);
    ASSERT_EQ(upright.size(), QSize(24, 16));
    // The picture's blocks: red, lime and blue above, yellow, magenta and
    // cyan below; the mark is on the cyan one.
    EXPECT_TRUE(Reddish(upright.pixel(22, 14))) << "the mark in the upright picture's corner";
    EXPECT_FALSE(Reddish(upright.pixel(1, 14)));
}

namespace {
struct SizeCase {
    const char* what;
    QSize picture;
    TCopySize size;
    int side;       // of LongSide and ShortSide
    double percent; // of Share
    QSize copy;
    bool jpeg = false; // a JPEG photo, which is decoded at a reduced scale first; else a PNG
};
void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.what; }

// A flat grey picture of the size, as a PNG or a JPEG.
[[nodiscard]] QString GreyPicture(const QTemporaryDir& dir, QSize size, bool jpeg)
{
    QImage grey(size, QImage::Format_RGB32);
    grey.fill(qRgb(128, 128, 128));
    const QString file = dir.filePath(jpeg ? QStringLiteral("grey.jpg") : QStringLiteral("grey.png"));
    EXPECT_TRUE(grey.save(file));
    return file;
}
} // namespace

class SizeOfACopy : public testing::TestWithParam<SizeCase> {};

TEST_P(SizeOfACopy, IsAskedForAndTheMarkKeepsItsShareOfTheShorterSide)
{
    const SizeCase& c = GetParam();
    QTemporaryDir dir;
    TMarkJob job = RedBlock();
    job.publish.size = c.size;
    job.publish.sidePixels = c.side;
    job.publish.sharePercent = c.percent;
    const std::optional<QString> copy = WriteMarkedCopy(GreyPicture(dir, c.picture, c.jpeg), job);
    ASSERT_TRUE(copy);
    const QImage marked(*copy);
    ASSERT_EQ(marked.size(), c.copy);
    // A quarter of the copy's shorter side wide, half as high, 5 % of it
    // from the bottom-right corner; a pixel either way for the kernel's
    // rounding of the edges.
    const int shorter = std::min(c.copy.width(), c.copy.height());
    const QRect expected(c.copy.width() - shorter / 20 - shorter / 4, c.copy.height() - shorter / 20 - shorter / 8,
                         shorter / 4, shorter / 8);
    const QRect red = RedBox(marked);
    EXPECT_NEAR(red.left(), expected.left(), 1) << "mark at " << red.x() << "," << red.y() << " " << red.width()
                                                << "x" << red.height();
    EXPECT_NEAR(red.top(), expected.top(), 1);
    EXPECT_NEAR(red.width(), expected.width(), 1);
    EXPECT_NEAR(red.height(), expected.height(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, SizeOfACopy,
    testing::Values(SizeCase{"landscape by its longer side", {800, 400}, TCopySize::LongSide, 400, 0, {400, 200}},
                    SizeCase{"portrait by its longer side", {400, 800}, TCopySize::LongSide, 400, 0, {200, 400}},
                    SizeCase{"landscape by its shorter side", {800, 400}, TCopySize::ShortSide, 240, 0, {480, 240}},
                    SizeCase{"portrait by its shorter side", {400, 800}, TCopySize::ShortSide, 240, 0, {240, 480}},
                    SizeCase{"a share", {800, 400}, TCopySize::Share, 0, 25, {200, 100}},
                    SizeCase{"never larger than the picture", {400, 800}, TCopySize::LongSide, 2048, 0, {400, 800}},
                    SizeCase{"full size", {400, 800}, TCopySize::Full, 0, 0, {400, 800}},
                    SizeCase{"a JPEG by its longer side", {800, 400}, TCopySize::LongSide, 400, 0, {400, 200}, true},
                    SizeCase{"a JPEG by its shorter side", {400, 800}, TCopySize::ShortSide, 240, 0, {240, 480}, true},
                    SizeCase{"a JPEG by a share", {800, 400}, TCopySize::Share, 0, 30, {240, 120}, true}),
    [](const testing::TestParamInfo<SizeCase>& info) { return "Case" + std::to_string(info.index); });

TEST(SizeOfACopy, OfAPhotoOnItsSideIsUprightWithItsOwnSizeInItsMetadata)
{
    QTemporaryDir dir;
    const QString original = Put(dir, "photo/photo.jpg", QStringLiteral("photo.jpg"));
    TMarkJob job = RedBlock();
    job.publish.size = TCopySize::LongSide;
    job.publish.sidePixels = 48;
    const std::optional<TMarkedCopy> copy = MakeMarkedCopy(original, job);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->coding, TCopyCoding::InFull) << "a resized copy cannot keep the photo's blocks";
    const QJsonObject tags = ExifToolTags(copy->name);
    EXPECT_EQ(tags[u"IFD0:Orientation"].toInt(), 1);
    EXPECT_EQ(tags[u"ExifIFD:ExifImageWidth"].toInt(), 32);
    EXPECT_EQ(tags[u"ExifIFD:ExifImageHeight"].toInt(), 48);
    EXPECT_EQ(QImage(copy->name).size(), QSize(32, 48));
}

namespace {
struct CodingCase {
    const char* what;
    std::optional<int> quality;
    std::optional<TChromaSubsampling> subsampling;
    const char* format;
    TCopyCoding coding;
    const char* copy; // the copy's name
    int maxH;         // of the copy's sampling: 2 for 4:2:0, 1 for 4:4:4; 0 for a PNG
};
void PrintTo(const CodingCase& c, std::ostream* out) { *out << c.what; }
} // namespace

class CodingOfACopy : public testing::TestWithParam<CodingCase> {};

TEST_P(CodingOfACopy, IsAskedForAndOnlyAJpegAsItWasKeepsItsBlocks)
{
    const CodingCase& c = GetParam();
    QTemporaryDir dir;
    TJpegMaking making;
    making.sampling = TJpegSampling::S444;
    making.quality = 95;
    const QString original = dir.filePath(QStringLiteral("photo.jpg"));
    {
        QFile out(original);
        const QByteArray bytes = CameraLikeJpeg(making);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
    }
    TMarkJob job = RedBlock();
    job.publish.quality = c.quality;
    job.publish.subsampling = c.subsampling;
    job.publish.format = QString::fromLatin1(c.format);
    const std::optional<TMarkedCopy> copy = MakeMarkedCopy(original, job);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->coding, c.coding);
    EXPECT_EQ(copy->name, dir.filePath(QString::fromLatin1(c.copy)));
    if (c.maxH == 0) {
        EXPECT_FALSE(QImage(copy->name, "PNG").isNull());
        return;
    }
    const TJpegFileBlocks blocks = ReadJpegBlocks(FileBytes(copy->name));
    ASSERT_TRUE(blocks.read);
    EXPECT_EQ(blocks.maxH, c.maxH);
    if (c.quality) {
        // The first table of brightness at the quality asked, on the IJG scale.
        const TJpegFileBlocks atNinety = ReadJpegBlocks(FileBytes(
            MakeMarkedCopy(original, [&] {
                TMarkJob again = job;
                again.publish.quality = 90;
                again.markAgain = true;
                return again;
            }())->name));
        EXPECT_GT(blocks.components[0].quantisation[0], atNinety.components[0].quantisation[0])
            << "a lower quality quantises more coarsely";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Codings, CodingOfACopy,
    testing::Values(
        CodingCase{"nothing asked: the photo's own blocks", std::nullopt, std::nullopt, "", TCopyCoding::InBlocks,
                   "photo[1].jpg", 1},
        CodingCase{"a quality asked", 60, std::nullopt, "", TCopyCoding::InFull, "photo[1].jpg", 2},
        CodingCase{"4:4:4 asked", std::nullopt, TChromaSubsampling::Full, "", TCopyCoding::InFull, "photo[1].jpg", 1},
        CodingCase{"4:2:0 asked", std::nullopt, TChromaSubsampling::Half, "", TCopyCoding::InFull, "photo[1].jpg", 2},
        CodingCase{"the format named otherwise", std::nullopt, std::nullopt, "jpeg", TCopyCoding::InBlocks,
                   "photo[1].jpg", 1},
        CodingCase{"another format", std::nullopt, std::nullopt, "png", TCopyCoding::InFull, "photo[1].png", 0}),
    [](const testing::TestParamInfo<CodingCase>& info) { return "Case" + std::to_string(info.index); });

TEST(NamesOfCopies, ByAPatternThatCollideAreClaimedOneByOneAndNeverOverAFile)
{
    QTemporaryDir dir;
    const QString jpeg = Put(dir, "photo/photo.jpg", QStringLiteral("shot.jpg"));
    const QString png = Put(dir, "photo/upright.png", QStringLiteral("shot.png"));
    const QString out = dir.filePath(QStringLiteral("web"));
    ASSERT_TRUE(QDir().mkpath(out));
    {
        QFile there(out + QStringLiteral("/shot.jpg"));
        ASSERT_TRUE(there.open(QIODevice::WriteOnly) && there.write("not a copy") == 10);
    }
    TMarkJob job = RedBlock();
    job.publish.folder = out;
    job.publish.format = QStringLiteral("jpg");
    job.publish.namePattern = QStringLiteral("{name}");
    // Both are "shot" as JPEG; the name is taken by a file already.
    EXPECT_EQ(WriteMarkedCopy(jpeg, job), out + QStringLiteral("/shot[1].jpg"));
    EXPECT_EQ(WriteMarkedCopy(png, job), out + QStringLiteral("/shot[2].jpg"));
    EXPECT_EQ(FileBytes(out + QStringLiteral("/shot.jpg")), QByteArray("not a copy"));
    // Marked before: passed over, whichever of the names its copy took.
    EXPECT_EQ(WriteMarkedCopy(jpeg, job), std::nullopt);
    EXPECT_EQ(WriteMarkedCopy(png, job), std::nullopt);

    // The number placed by the pattern, the day taken and the extension.
    job.publish.namePattern = QStringLiteral("{date}_{name}-{ext}_{n}");
    job.markAgain = true;
    EXPECT_EQ(WriteMarkedCopy(jpeg, job), out + QStringLiteral("/2021-06-15_shot-jpg_1.jpg"));
    EXPECT_EQ(WriteMarkedCopy(jpeg, job), out + QStringLiteral("/2021-06-15_shot-jpg_2.jpg"));
    EXPECT_EQ(WriteMarkedCopy(png, job), out + QStringLiteral("/undated_shot-png_1.jpg"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"shot.jpg", "shot.png"}))
        << "nothing beside the originals";
}

// A folder without a full path (the web preset's "web") lies below each
// original's own folder, made where missing.
TEST(FolderOfCopies, WithoutAFullPathLiesBelowEachOriginalsFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("day2")));
    const QString first = Put(dir, "photo/photo.jpg", QStringLiteral("shot.jpg"));
    const QString second = Put(dir, "photo/upright.png", QStringLiteral("day2/dusk.png"));
    TMarkJob job = RedBlock();
    job.publish.folder = QStringLiteral("web");
    EXPECT_EQ(WriteMarkedCopy(first, job), dir.filePath(QStringLiteral("web/shot[1].jpg")));
    EXPECT_EQ(WriteMarkedCopy(second, job), dir.filePath(QStringLiteral("day2/web/dusk[1].png")));
    EXPECT_EQ(PublishedFolder(job.publish, first, QStringLiteral("sub")), dir.filePath(QStringLiteral("web/sub")));
}

namespace {
struct PatternCase {
    const char* pattern;
    const char* refusal; // nothing when the pattern is good
};
void PrintTo(const PatternCase& c, std::ostream* out) { *out << '"' << c.pattern << '"'; }
} // namespace

class NamePattern : public testing::TestWithParam<PatternCase> {};

TEST_P(NamePattern, IsTakenOrRefusedWithTheReason)
{
    const PatternCase& c = GetParam();
    EXPECT_EQ(NamePatternError(QString::fromUtf8(c.pattern)), QString::fromUtf8(c.refusal ? c.refusal : ""));
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, NamePattern,
    testing::Values(PatternCase{"{name}[{n}]", nullptr}, PatternCase{"{date}-{name}", nullptr},
                    PatternCase{"web {name} {ext}", nullptr}, PatternCase{"", "The name pattern is empty."},
                    PatternCase{"web/{name}", "The name pattern \"web/{name}\" names a folder; choose the folder as "
                                              "the copies' place."},
                    PatternCase{"{name}-{nr}", "The name pattern \"{name}-{nr}\" holds {nr}; it takes {name}, {n}, "
                                               "{date} and {ext}."},
                    PatternCase{"{n}-{name}-{n}", "The name pattern \"{n}-{name}-{n}\" holds {n} more than once."}),
    [](const testing::TestParamInfo<PatternCase>& info) { return "Case" + std::to_string(info.index); });
