// Reading Netpbm bit, grey and pixel maps in text and binary form, compared
// with Qt's own reader of these files.

#include "FormatFixtures.h"
#include "common/ExpectRefused.h"
#include "picture/formats/Netpbm.h"
#include "picture/model/Error.h"

#include <QImageReader>
#include <gtest/gtest.h>

namespace {
class NetpbmFixture : public testing::TestWithParam<QString> {};

TEST_P(NetpbmFixture, DecodesAsQtDoes)
{
    QImageReader qt(GetParam());
    const QImage expected = qt.read();
    ASSERT_FALSE(expected.isNull()) << qt.errorString().toStdString();
    const QImage image = ReadNetpbm(FileBytes(GetParam()));
    const QString name = QFileInfo(GetParam()).fileName();
    if (name.endsWith(QLatin1String(".pbm")))
        EXPECT_EQ(image.format(), QImage::Format_Mono);
    else if (name.endsWith(QLatin1String(".pgm")))
        EXPECT_EQ(image.format(), QImage::Format_Indexed8);
    else
        EXPECT_EQ(image.format(), QImage::Format_BGR888);
    // Samples above 8 bits are rounded to 8; Qt may round the other way.
    const bool wide = name.contains(QLatin1String("16bit")) || name.contains(QLatin1String("maxval"));
    ExpectSameColours(image, expected, name.toStdString(), wide ? 1 : 0);
    // Read for a 32-bit bitmap, a pixel map gives the same colours in 32 bits
    // (binary 8-bit samples take a row-at-a-time path of their own).
    const QImage wider = ReadNetpbm(FileBytes(GetParam()), NetpbmColour::Rgb32);
    if (name.endsWith(QLatin1String(".ppm"))) {
        EXPECT_EQ(wider.format(), QImage::Format_RGB32);
        EXPECT_EQ(wider, image.convertToFormat(QImage::Format_RGB32));
    } else {
        EXPECT_EQ(wider, image) << "only pixel maps change their layout";
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, NetpbmFixture,
                         testing::ValuesIn(FixtureFiles(QStringLiteral("netpbm"),
                                                        {QStringLiteral("*.pbm"), QStringLiteral("*.pgm"),
                                                         QStringLiteral("*.ppm")})),
                         [](const testing::TestParamInfo<QString>& info) { return FixtureTestName(info.param); });

struct TextCase {
    const char* name;
    const char* file;
    std::vector<QRgb> pixels; // row by row
    int width;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class NetpbmText : public testing::TestWithParam<TextCase> {};

TEST_P(NetpbmText, GivesTheWrittenPixels)
{
    const TextCase& c = GetParam();
    const QImage image = ReadNetpbm(QByteArray(c.file));
    ASSERT_EQ(image.width(), c.width);
    ASSERT_EQ(image.height(), static_cast<int>(c.pixels.size()) / c.width);
    for (std::size_t i = 0; i < c.pixels.size(); ++i) {
        const int x = static_cast<int>(i) % c.width, y = static_cast<int>(i) / c.width;
        EXPECT_EQ(image.pixel(x, y), c.pixels[i]) << "at " << x << "," << y;
    }
}

constexpr QRgb kBlack = 0xFF000000u;
constexpr QRgb kWhite = 0xFFFFFFFFu;

INSTANTIATE_TEST_SUITE_P(
    Forms, NetpbmText,
    testing::Values(
        // Bit map digits may follow each other without a separator; 1 is black.
        TextCase{"bits_run_together", "P1\n3 2\n010\n1\n10", {kWhite, kBlack, kWhite, kBlack, kBlack, kWhite}, 3},
        TextCase{"comments_anywhere", "P2#c\n2#w\n 1 #h\n#m\n4\n0 #s\n 4", {qRgb(0, 0, 0), qRgb(255, 255, 255)}, 2},
        // Values above the largest one are taken as the largest.
        TextCase{"values_above_the_largest", "P2 2 1 10 5 99", {qRgb(128, 128, 128), kWhite}, 2},
        TextCase{"pixel_map_scaled", "P3 1 1 3 1 2 3", {qRgb(85, 170, 255)}, 1},
        // Binary bit maps pad each row to whole bytes.
        TextCase{"packed_bits_padded", "P4 3 2\n\xA0\x40", {kBlack, kWhite, kBlack, kWhite, kBlack, kWhite}, 3},
        TextCase{"sixteen_bit_binary", "P5 2 1 65535\n\xFF\xFF\x80\x01", {kWhite, qRgb(128, 128, 128)}, 2},
        // Only the first picture of a file of several is read.
        TextCase{"first_of_several", "P5 1 1 255\n\x10P5 1 1 255\n\x20", {qRgb(16, 16, 16)}, 1}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(NetpbmGraphic, LoadsAsItsOwnKind)
{
    TPPMGraphic graphic;
    graphic.LoadFromFile(TestData(QStringLiteral("netpbm/p6.ppm")));
    EXPECT_EQ(graphic.PixelFormat(), pf24bit);
    EXPECT_EQ(graphic.Width(), 23);
    EXPECT_STREQ(graphic.Clone()->ClassName(), "TPPMGraphic");
}

class NetpbmRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(NetpbmRefusal, IsRefusedWithAClearMessage)
{
    ExpectRefused(GetParam().data, [](const QByteArray& d) { return ReadNetpbm(d).size(); });
}

INSTANTIATE_TEST_SUITE_P(
    Damage, NetpbmRefusal,
    testing::Values(RefusalCase{"empty", QByteArray()},
                    RefusalCase{"arbitrary_map", QByteArray("P7\nWIDTH 1\n")},
                    RefusalCase{"largest_value_zero", QByteArray("P2 1 1 0 0")},
                    RefusalCase{"largest_value_above_16_bits", QByteArray("P5 1 1 65536\n\0\0", 16)},
                    RefusalCase{"no_space_after_header", QByteArray("P5 1 1 255x")},
                    RefusalCase{"header_cut_short", QByteArray("P6 10 10")},
                    RefusalCase{"zero_width", QByteArray("P5 0 1 255\n")},
                    RefusalCase{"over_the_side_limit", QByteArray("P4 70000 1\n") + QByteArray(8750, '\0')},
                    RefusalCase{"size_overflowing_32_bits", QByteArray("P5 99999999999 1 255\n")},
                    // 60000 x 6000 pixels claimed by a few bytes: refused before allocating.
                    RefusalCase{"binary_too_short", QByteArray("P6 60000 6000 255\n") + QByteArray(1000, '\0')},
                    RefusalCase{"text_too_short", QByteArray("P3 60000 6000 255\n1 2 3")},
                    RefusalCase{"text_sample_not_a_number", QByteArray("P2 2 1 255 1 x")},
                    RefusalCase{"bit_neither_0_nor_1", QByteArray("P1 2 1 0 2")}),
    RefusalCaseName);
} // namespace
