// Every reader fixture, cut short at many lengths and with bytes changed, is
// read or refused cleanly. (BMP Suite, PngSuite and Targa files have their
// own tables beside their readers' tests.) Hostile files, whose headers
// declare far more than their data holds, are refused by the limit that
// each guards, before the work their declared size would take.

#include "FormatFixtures.h"
#include "ReaderRobustness.h"
#include "common/ExpectRefused.h"
#include "picture/formats/GifImage.h"
#include "picture/formats/Icon.h"
#include "picture/formats/Jpeg2000Bitmap.h"
#include "picture/formats/JpegImage.h"
#include "picture/formats/Netpbm.h"
#include "picture/formats/Pcx.h"
#include "picture/formats/PngImage.h"
#include "picture/formats/Psd.h"
#include "picture/formats/Sgi.h"
#include "picture/formats/TiffGraphic.h"

#include <gtest/gtest.h>

namespace {
struct DamageCase {
    QString file;
    ReadFunction read;
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.file.toStdString(); }

class DamagedFixture : public testing::TestWithParam<DamageCase> {};

TEST_P(DamagedFixture, IsReadOrRefusedCleanly)
{
    const QByteArray data = ReadFixture(GetParam().file);
    ASSERT_FALSE(data.isEmpty());
    ExpectReadsOrRefuses(data, GetParam().read, "whole file");
    ExpectTruncationsHandled(data, GetParam().read);
    ExpectFlippedBytesHandled(data, GetParam().read);
}

std::vector<DamageCase> Cases()
{
    struct Kind {
        const char* folder;
        QStringList patterns;
        ReadFunction read;
    };
    const Kind kinds[] = {
        {"pcx", {QStringLiteral("*.pcx")}, [](const QByteArray& d) { (void)ReadPcx(d); }},
        {"ico", {QStringLiteral("*.ico")}, [](const QByteArray& d) { (void)ReadIcon(d); }},
        {"netpbm",
         {QStringLiteral("*.pbm"), QStringLiteral("*.pgm"), QStringLiteral("*.ppm")},
         [](const QByteArray& d) { (void)ReadNetpbm(d); }},
        {"sgi",
         {QStringLiteral("*.sgi"), QStringLiteral("*.rgb"), QStringLiteral("*.rgba"), QStringLiteral("*.bw")},
         [](const QByteArray& d) { (void)ReadSgi(d); }},
        {"psd", {QStringLiteral("*.psd"), QStringLiteral("*.pdd")}, [](const QByteArray& d) { (void)ReadPsd(d); }},
        {"jpeg", {QStringLiteral("*.jpg")}, [](const QByteArray& d) { (void)ReadJpeg(d); }},
        {"gif", {QStringLiteral("*.gif")}, [](const QByteArray& d) { (void)ReadGif(d); }},
        {"tiff", {QStringLiteral("*.tif")}, [](const QByteArray& d) { (void)ReadTiff(d); }},
        {"jpeg2000",
         {QStringLiteral("*.jp2"), QStringLiteral("*.j2k"), QStringLiteral("*.jpc")},
         [](const QByteArray& d) { (void)ReadJpeg2000(d); }},
        {"png", {QStringLiteral("*.png")}, [](const QByteArray& d) { (void)ReadPng(d); }},
        {"hostile", {QStringLiteral("*.jpg")}, [](const QByteArray& d) { (void)ReadJpeg(d); }},
        {"hostile", {QStringLiteral("*.gif")}, [](const QByteArray& d) { (void)ReadGif(d); }},
        {"hostile", {QStringLiteral("*.tif")}, [](const QByteArray& d) { (void)ReadTiff(d); }},
        {"hostile", {QStringLiteral("*.png")}, [](const QByteArray& d) { (void)ReadPng(d); }},
    };
    std::vector<DamageCase> cases;
    for (const Kind& kind : kinds)
        for (const QString& file : FixtureFiles(QString::fromLatin1(kind.folder), kind.patterns))
            cases.push_back({file, kind.read});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DamagedFixture, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<DamageCase>& info) {
                             return QFileInfo(info.param.file).dir().dirName().toStdString() + "_" +
                                    FixtureTestName(info.param.file);
                         });
struct HostileCase {
    const char* file;
    RefusedReader read;
    const char* message; // how the refusal starts
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.file; }

class HostileFile : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileFile, IsRefusedByItsLimit)
{
    const QByteArray data = ReadFixture(TestData(QStringLiteral("hostile/") + QString::fromLatin1(GetParam().file)));
    ASSERT_FALSE(data.isEmpty());
    ExpectRefused(data, GetParam().read, {QString::fromLatin1(GetParam().message)});
}

const RefusedReader kJpeg = [](const QByteArray& d) { return ReadJpeg(d).size(); };
const RefusedReader kGif = [](const QByteArray& d) { return ReadGif(d).image.size(); };
const RefusedReader kTiff = [](const QByteArray& d) { return ReadTiff(d).size(); };
const RefusedReader kPng = [](const QByteArray& d) { return ReadPng(d).image.size(); };

INSTANTIATE_TEST_SUITE_P(
    Limits, HostileFile,
    testing::Values(
        // A 331-byte baseline file patched to declare 20000x20000: too short
        // for the blocks of such a picture, refused before decoding.
        HostileCase{"jpeg-baseline-declares-20000x20000.jpg", kJpeg, "Invalid JPEG file: the picture data ends early"},
        HostileCase{"jpeg-progressive-declares-20000x20000.jpg", kJpeg,
                    "Invalid JPEG file: the picture data ends early"},
        // Long enough for their declared 64x256, but the scan data meets the
        // end-of-picture marker after a quarter of the rows.
        HostileCase{"jpeg-baseline-hits-marker-in-data.jpg", kJpeg, "Invalid JPEG file: the picture data ends early"},
        HostileCase{"jpeg-progressive-hits-marker-in-data.jpg", kJpeg,
                    "Invalid JPEG file: the picture data ends early"},
        HostileCase{"jpeg-progressive-150-scans.jpg", kJpeg, "Invalid JPEG file: more than 100 scans"},
        HostileCase{"gif-1x1-image-on-65535x6103-screen.gif", kGif,
                    "GIF error: the screen of 65535x6103 is far larger than its picture of 1x1"},
        HostileCase{"gif-65535x6103-image-data-ends-early.gif", kGif,
                    "GIF error: the file is too short for a picture of 65535x6103"},
        HostileCase{"tiff-deflate-declares-20000x20000.tif", kTiff,
                    "TIFF error: the file is too short for a picture of 20000x20000"},
        HostileCase{"tiff-strip-past-end-of-file.tif", kTiff,
                    "TIFF error: the picture data of strip 0 lies past the end of the file"},
        HostileCase{"tiff-unsupported-compression-declares-20000x20000.tif", kTiff,
                    "TIFF error: compression scheme 9 is not supported"},
        // A chunk after a damaged one claims 1.9 GB; libpng only warns about
        // the chunk size limit, and the allocator refuses.
        HostileCase{"png-chunk-length-claims-1.9gb.png", kPng, "PNG error: the file ends before the picture is complete"},
        HostileCase{"png-declares-20000x20000.png", kPng, "PNG error: the file is too short for the picture it declares"}),
    [](const testing::TestParamInfo<HostileCase>& info) { return FixtureTestName(QString::fromLatin1(info.param.file)); });
} // namespace
