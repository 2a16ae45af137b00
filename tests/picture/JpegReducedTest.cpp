// The reduced JPEG decode that previews use: libjpeg-turbo's DCT scaling to
// the smallest eighth that keeps the asked side, within a memory limit.

#include "JpegPatching.h"
#include "PixelCompare.h"
#include "common/ExpectRefused.h"
#include "common/TestSupport.h"
#include "picture/formats/JpegDecode.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {
struct ReducedCase {
    const char* fixture; // 24 x 16 pictures
    int minimumSide;
    QSize expected;
};

void PrintTo(const ReducedCase& c, std::ostream* os) { *os << c.fixture << " to " << c.minimumSide; }

class JpegReduced : public testing::TestWithParam<ReducedCase> {};

TEST_P(JpegReduced, TakesTheSmallestEighthThatKeepsTheSide)
{
    const QByteArray data = FileBytes(TestData(QString::fromLatin1(GetParam().fixture)));
    const ReducedJpeg jpeg = ReadJpegReduced(data, GetParam().minimumSide);
    EXPECT_EQ(jpeg.pictureSize, QSize(24, 16));
    const QImage& reduced = jpeg.image;
    EXPECT_EQ(reduced.size(), GetParam().expected);
    EXPECT_EQ(reduced.format(), QImage::Format_RGB32);
    // The same picture as the full decode, averaged down.
    const QImage full = ReadJpeg(data).scaled(reduced.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const int difference = MaxChannelDifference(reduced, full);
    EXPECT_GE(difference, 0);
    EXPECT_LE(difference, 48);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, JpegReduced,
    testing::Values(ReducedCase{"jpeg/rgb.jpg", 3, {3, 2}},          // one eighth
                    ReducedCase{"jpeg/rgb.jpg", 4, {6, 4}},          // two eighths: 3 is too short
                    ReducedCase{"jpeg/progressive.jpg", 12, {12, 8}}, // half
                    ReducedCase{"jpeg/grey.jpg", 7, {9, 6}},          // three eighths
                    ReducedCase{"jpeg/cmyk_adobe.jpg", 6, {6, 4}},
                    ReducedCase{"jpeg/ycck_adobe.jpg", 24, {24, 16}}, // full size
                    ReducedCase{"jpeg/rgb.jpg", 500, {24, 16}}),      // never enlarged
    [](const testing::TestParamInfo<ReducedCase>& info) {
        QString name = QFileInfo(QString::fromLatin1(info.param.fixture)).baseName();
        return name.toStdString() + "_" + std::to_string(info.param.minimumSide);
    });

// A progressive file keeps the coefficients of the whole picture, whatever
// the scale; past the memory limit it is refused, not decoded. The file
// declares 6000 x 6000 (over 100 MB of coefficients) and is long enough for
// that size, so only the memory limit stops it.
TEST(JpegReducedLimits, AProgressiveFileBeyondTheMemoryLimitIsRefused)
{
    const QByteArray data =
        WithComments(WithJpegSize(FileBytes(TestData(QStringLiteral("jpeg/progressive.jpg"))), 6000, 6000), 4);
    ExpectRefused(data, [](const QByteArray& d) { return ReadJpegReduced(d, 160).image.size(); },
                  {QStringLiteral("JPEG error: a picture of 6000x6000 needs more than 64 MB of working memory")});
    // The full decode allows for it, and finds the data too short.
    ExpectRefused(data, [](const QByteArray& d) { return ReadJpeg(d).size(); },
                  {QStringLiteral("Invalid JPEG file: the picture data ends early")});
}

// The reduced decode keeps the reader's limits.
TEST(JpegReducedLimits, HostileFilesAreRefusedAsByTheFullDecode)
{
    const struct {
        const char* file;
        const char* message;
    } cases[] = {
        {"hostile/jpeg-baseline-declares-20000x20000.jpg",
         "The file declares 20000x20000 pixels but holds only 331 bytes"},
        {"hostile/jpeg-progressive-hits-marker-in-data.jpg", "Invalid JPEG file: the picture data ends early"},
    };
    for (const auto& c : cases)
        ExpectRefused(FileBytes(TestData(QString::fromLatin1(c.file))),
                      [](const QByteArray& d) { return ReadJpegReduced(d, 160).image.size(); },
                      {QString::fromLatin1(c.message)});
}
} // namespace
