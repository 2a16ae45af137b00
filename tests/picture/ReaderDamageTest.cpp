// Every reader fixture, cut short at many lengths and with bytes changed, is
// read or refused cleanly. (BMP Suite, PngSuite and Targa files have their
// own tables beside their readers' tests.) The hostile files, whose headers
// declare far more than their data holds, are here too; what each costs to
// refuse is measured in HostileFilesTest.

#include "FormatFixtures.h"
#include "ReaderRobustness.h"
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
// A fixture path and the reader to feed it. The reader discards its result, since only whether it
// returns or throws matters.
struct DamageCase {
    QString file;
    ReadFunction read;
};

// Shows the fixture path in gtest failure messages.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.file.toStdString(); }

class DamagedFixture : public testing::TestWithParam<DamageCase> {};

TEST_P(DamagedFixture, IsReadOrRefusedCleanly)
{
    const QByteArray data = ReadFixture(GetParam().file);
    // ReadFixture reports a missing file and returns empty bytes. Stopping here keeps the damage
    // checks from running on nothing.
    ASSERT_FALSE(data.isEmpty());
    // The intact file is checked first, then every cut length near the end, then 400 single-byte
    // changes.
    ExpectReadsOrRefuses(data, GetParam().read, "whole file");
    ExpectTruncationsHandled(data, GetParam().read);
    ExpectFlippedBytesHandled(data, GetParam().read);
}

std::vector<DamageCase> Cases()
{
    // A folder, the name patterns to collect in it, and the reader for those files.
    struct Kind {
        const char* folder;
        QStringList patterns;
        ReadFunction read;
    };
    // The hostile folder appears once per pattern, so each hostile file goes to the reader of its
    // own format.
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
    // A folder with no matching files adds no cases; it does not add an empty one.
    std::vector<DamageCase> cases;
    for (const Kind& kind : kinds)
        for (const QString& file : FixtureFiles(QString::fromLatin1(kind.folder), kind.patterns))
            cases.push_back({file, kind.read});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DamagedFixture, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<DamageCase>& info) {
                             // The folder name is prefixed because the same file name can occur in
                             // several folders, and gtest needs unique test names.
                             return QFileInfo(info.param.file).dir().dirName().toStdString() + "_" +
                                    FixtureTestName(info.param.file);
                         });
} // namespace
