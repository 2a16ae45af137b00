// The PNG reader against PngSuite: every valid file decodes to the pixels
// that Qt's own PNG reader gives, every damaged ("x") file is refused with
// libpng's message, and the transparent colour kept for the loading rules
// is the colour of the pixels the transparency chunk hides.

#include "PixelCompare.h"
#include "common/TestSupport.h"
#include "picture/formats/PngImage.h"
#include "picture/model/Error.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {
[[nodiscard]] std::vector<std::string> SuiteFiles(bool damaged)
{
    std::vector<std::string> names;
    const QStringList files = QDir(TestData(QStringLiteral("pngsuite"))).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    for (const QString& f : files)
        if (f.startsWith(u'x') == damaged)
            names.push_back(f.toStdString());
    return names;
}

[[nodiscard]] QString SuiteFile(const std::string& name)
{
    return TestData(QStringLiteral("pngsuite/") + QString::fromStdString(name));
}

// Whether the PNG file holds a chunk of the given type, read from the file's
// own chunk list (length, type, data, CRC) and not from the reader.
[[nodiscard]] bool HasChunk(const QByteArray& png, const char* type)
{
    qsizetype at = 8; // behind the signature
    while (at + 8 <= png.size()) {
        const quint32 length = (quint32(quint8(png[at])) << 24) | (quint32(quint8(png[at + 1])) << 16) |
                               (quint32(quint8(png[at + 2])) << 8) | quint32(quint8(png[at + 3]));
        if (png.mid(at + 4, 4) == QByteArray(type, 4))
            return true;
        at += 12 + static_cast<qsizetype>(length);
    }
    return false;
}

std::string CaseName(const ::testing::TestParamInfo<std::string>& info)
{
    return info.param.substr(0, info.param.find('.'));
}

class PngSuiteValid : public ::testing::TestWithParam<std::string> {};
class PngSuiteDamaged : public ::testing::TestWithParam<std::string> {};

TEST_P(PngSuiteValid, MatchesAnIndependentDecoder)
{
    const QByteArray file = FileBytes(SuiteFile(GetParam()));
    const DecodedPng png = ReadPng(file);
    const QImage ours = png.image.convertToFormat(QImage::Format_ARGB32);
    const QImage theirs = QImage(SuiteFile(GetParam())).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(theirs.isNull());
    ASSERT_EQ(ours.size(), theirs.size());
    // Qt's reader mishandles 16-bit RGB files with a transparency chunk (it
    // keeps them opaque and changes their colours); their transparency is
    // checked by TransparentColorHidesExactlyItsPixels.
    if (HasChunk(file, "tRNS") && GetParam().find("2c16") != std::string::npos)
        GTEST_SKIP() << "Qt's reader is no reference for this file";
    for (int y = 0; y < ours.height(); ++y)
        for (int x = 0; x < ours.width(); ++x) {
            const QRgb a = ours.pixel(x, y);
            const QRgb b = theirs.pixel(x, y);
            ASSERT_LE(std::abs(qAlpha(a) - qAlpha(b)), 1) << x << "," << y;
            if (qAlpha(b) == 0)
                continue; // hidden pixels may keep any colour
            ASSERT_LE(std::abs(qRed(a) - qRed(b)), 1) << x << "," << y;
            ASSERT_LE(std::abs(qGreen(a) - qGreen(b)), 1) << x << "," << y;
            ASSERT_LE(std::abs(qBlue(a) - qBlue(b)), 1) << x << "," << y;
        }
}

// A transparent colour is reported exactly for the files that have a
// transparency chunk. Loading marks the bitmap with this colour, so it must
// be the colour that the hidden pixels decode to, at every bit depth. In grey
// and RGB files the pixels of that colour are exactly the hidden ones.
TEST_P(PngSuiteValid, TransparentColorHidesExactlyItsPixels)
{
    const QByteArray file = FileBytes(SuiteFile(GetParam()));
    const DecodedPng png = ReadPng(file);
    ASSERT_EQ(png.transparentColor.has_value(), HasChunk(file, "tRNS"));
    if (!png.transparentColor)
        return; // no transparency chunk: nothing is hidden by a colour
    const bool paletteFile = GetParam().find("3p") != std::string::npos;
    int hidden = 0;
    for (int y = 0; y < png.image.height(); ++y)
        for (int x = 0; x < png.image.width(); ++x) {
            const QRgb p = png.image.pixel(x, y);
            const bool isKey = ColorFromRgb(p) == *png.transparentColor;
            hidden += qAlpha(p) == 0 ? 1 : 0;
            if (qAlpha(p) == 0 || !paletteFile) {
                ASSERT_EQ(qAlpha(p) == 0, isKey) << x << "," << y;
            }
        }
    EXPECT_GT(hidden, 0);
}

TEST_P(PngSuiteDamaged, IsRefusedWithLibpngsMessage)
{
    try {
        (void)ReadPng(FileBytes(SuiteFile(GetParam())));
        FAIL() << "a damaged file was accepted";
    } catch (const EInvalidGraphic& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("PNG error: "))) << e.what();
        EXPECT_GT(e.Message().size(), QStringLiteral("PNG error: ").size() + 5) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(PngSuite, PngSuiteValid, ::testing::ValuesIn(SuiteFiles(false)), CaseName);
INSTANTIATE_TEST_SUITE_P(PngSuite, PngSuiteDamaged, ::testing::ValuesIn(SuiteFiles(true)), CaseName);

TEST(PngTransparency, FlagFollowsAlphaChannelOrTransparencyChunk)
{
    struct Case {
        const char* file;
        bool transparent;
        std::optional<TColor> color;
    };
    const Case cases[] = {
        {"basn2c08.png", false, std::nullopt},          // RGB, nothing hidden
        {"basn6a08.png", true, std::nullopt},           // alpha channel, no single colour
        {"tbrn2c08.png", true, RGBColor(255, 255, 255)}, // RGB with a transparent colour
        {"tbbn0g04.png", true, RGBColor(255, 255, 255)}, // 4-bit grey, value scaled to 8 bits
        {"tm3n3p02.png", true, RGBColor(0, 0, 255)},     // palette: the first entry with alpha 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const DecodedPng png = ReadPng(FileBytes(SuiteFile(QString::fromLatin1(c.file).toStdString())));
        EXPECT_EQ(png.hasTransparency, c.transparent);
        EXPECT_EQ(png.transparentColor, c.color);
    }
}
} // namespace
