// Reading ZSoft PCX: every plane layout, palettes from the header and from
// the end of the file, plain and run-length data, and files that claim more
// than they hold.

#include "FormatFixtures.h"
#include "common/ExpectRefused.h"
#include "picture/formats/Pcx.h"
#include "picture/model/Error.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {
// Test data for this reader lives under a pcx/ folder, and each name given is taken relative to
// it.
QString Fixture(const char* name) { return TestData(QStringLiteral("pcx/") + QString::fromLatin1(name)); }

// One decoding case: the PCX file to read, the picture whose colours it must match, and the QImage
// format the reader must choose for that plane layout.
struct PcxCase {
    const char* file;
    const char* reference;
    QImage::Format format;
};

void PrintTo(const PcxCase& c, std::ostream* os) { *os << c.file; }

class PcxFixture : public testing::TestWithParam<PcxCase> {};

// Reads the fixture's bytes, checks the format picked, then compares colours with the reference as
// QImage loads it, so palette and direct layouts are judged alike.
TEST_P(PcxFixture, DecodesToItsReferencePixels)
{
    const PcxCase& c = GetParam();
    const QImage image = ReadPcx(FileBytes(Fixture(c.file)));
    EXPECT_EQ(image.format(), c.format);
    ExpectSameColours(image, QImage(Fixture(c.reference)), c.file);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, PcxFixture,
    testing::Values(PcxCase{"rgb24.pcx", "source.png", QImage::Format_BGR888},
                    PcxCase{"palette8.pcx", "source.png", QImage::Format_Indexed8},
                    PcxCase{"rgba32.pcx", "source.png", QImage::Format_ARGB32},
                    PcxCase{"mono1.pcx", "mono1-reference.ppm", QImage::Format_Mono},
                    PcxCase{"cga2.pcx", "cga2-reference.ppm", QImage::Format_Indexed8},
                    PcxCase{"nibble4.pcx", "nibble4-reference.ppm", QImage::Format_Indexed8},
                    PcxCase{"ega4.pcx", "ega4-reference.ppm", QImage::Format_Indexed8},
                    PcxCase{"ega4-plain.pcx", "ega4-plain-reference.ppm", QImage::Format_Indexed8},
                    PcxCase{"ega3-runs-across-lines.pcx", "ega3-runs-across-lines-reference.ppm",
                            QImage::Format_Indexed8}),
    [](const testing::TestParamInfo<PcxCase>& info) { return FixtureTestName(QString::fromLatin1(info.param.file)); });

// A 128-byte header; the picture window starts at (xMin, 0).
QByteArray Header(int width, int height, int bits, int planes, int bytesPerLine, int encoding = 1, int xMin = 0)
{
    // Offsets follow the PCX header: signature 0x0A at 0, version, encoding, bits per plane, then
    // the window's corners, plane count at 65 and bytes per plane line at 66; yMin stays 0, so
    // yMax is height - 1.
    QByteArray h(128, '\0');
    // Little-endian: 500 is stored as 0xF4 then 0x01.
    const auto put16 = [&h](int at, int v) {
        h[at] = static_cast<char>(v & 0xFF);
        h[at + 1] = static_cast<char>((v >> 8) & 0xFF);
    };
    h[0] = 0x0A;
    h[1] = 5;
    h[2] = static_cast<char>(encoding);
    h[3] = static_cast<char>(bits);
    put16(4, xMin);
    // The window is inclusive: xMin 0 and width 3 store xMax 2.
    put16(8, xMin + width - 1);
    put16(10, height - 1);
    h[65] = static_cast<char>(planes);
    put16(66, bytesPerLine);
    return h;
}

// Encoding 0 is plain data; with 4 bytes a line for 3 pixels, the fourth byte is padding. Without
// a closing palette, index i shows as grey (i, i, i).
TEST(PcxReader, AnEightBitFileWithoutItsClosingPaletteIsGrey)
{
    // Three plain bytes; no palette marker at the end of the file.
    const QImage image = ReadPcx(Header(3, 1, 8, 1, 4, 0) + QByteArray::fromHex("00 80 ff 00"));
    ASSERT_EQ(image.format(), QImage::Format_Indexed8);
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(1, 0), qRgb(128, 128, 128));
    EXPECT_EQ(image.pixel(2, 0), qRgb(255, 255, 255));
}

// A byte with its top two bits set is a count in its low six bits: C1 C5 gives one 0xC5, and C2 10
// gives two 0x10.
TEST(PcxReader, ByteValuesOfC0AndAboveAreStoredAsRunsOfOne)
{
    // 0xC1 0xC5: one byte of value 0xC5; 0x07 stands for itself.
    const QByteArray body = QByteArray::fromHex("c1c5 07 c2 10");
    // A closing palette is the marker byte 12 followed by 256 RGB triples, so entry n starts at 1
    // + 3n.
    QByteArray palette(769, '\0');
    palette[0] = 12;
    palette[1 + 3 * 0xC5] = char(200); // entry 0xC5 is red 200
    palette[1 + 3 * 0x07 + 1] = char(100); // entry 7 is green 100
    const QImage image = ReadPcx(Header(4, 1, 8, 1, 4) + body + palette);
    EXPECT_EQ(image.pixel(0, 0), qRgb(200, 0, 0));
    EXPECT_EQ(image.pixel(1, 0), qRgb(0, 100, 0));
    // Entry 0x10 is black like most of this palette, so the index itself is checked.
    EXPECT_EQ(image.pixelIndex(2, 0), 0x10);
    EXPECT_EQ(image.pixelIndex(3, 0), 0x10);
}

TEST(PcxReader, ThePictureWindowNeedNotStartAtZero)
{
    // Three 8-bit planes in plain data, each line holding all red, then all green, then all blue:
    // ff00, 00ff, 8080 make (255, 0, 128) and (0, 255, 128). The window runs 500 to 501.
    const QImage image = ReadPcx(Header(2, 1, 8, 3, 2, 0, 500) + QByteArray::fromHex("ff00 00ff 8080"));
    ASSERT_EQ(image.size(), QSize(2, 1));
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 128));
    EXPECT_EQ(image.pixel(1, 0), qRgb(0, 255, 128));
}

TEST(PcxGraphic, LoadsAsItsOwnKindAndKeepsItsPixelFormat)
{
    TPCXGraphic graphic;
    graphic.LoadFromFile(Fixture("palette8.pcx"));
    EXPECT_EQ(graphic.PixelFormat(), pf8bit);
    EXPECT_EQ(graphic.Width(), 23);
    EXPECT_EQ(graphic.Height(), 17);
    EXPECT_STREQ(graphic.Clone()->ClassName(), "TPCXGraphic");
}

class PcxRefusal : public testing::TestWithParam<RefusalCase> {};

// Each damaged file must fail with either the PCX message or one of the shared size refusals.
TEST_P(PcxRefusal, IsRefusedWithAMessageNamingTheFormat)
{
    ExpectRefused(GetParam().data, [](const QByteArray& d) { return ReadPcx(d).size(); },
                  QStringList{QStringLiteral("Invalid PCX file: ")} + kSizeRefusals);
}

// Works on a copy, so the header it is given stays as it was.
QByteArray WithByte(QByteArray data, int at, int value)
{
    data[at] = static_cast<char>(value);
    return data;
}

// window_ends_before_it_starts puts xMax at 4 under xMin 5; lines_narrower gives 19 bytes for 20
// pixels; plain_too_short needs 40 × 40 × 3 = 4800 bytes and holds 4799; runs_end_early ends on a
// count with no value after it.
INSTANTIATE_TEST_SUITE_P(
    Damage, PcxRefusal,
    testing::Values(RefusalCase{"empty", QByteArray()},
                    RefusalCase{"header_cut_short", Header(2, 2, 8, 3, 2).first(127)},
                    RefusalCase{"no_signature", WithByte(Header(2, 2, 8, 3, 2) + QByteArray(12, 'a'), 0, 0x0B)},
                    RefusalCase{"unknown_encoding", Header(2, 2, 8, 3, 2, 2) + QByteArray(12, 'a')},
                    RefusalCase{"eight_bits_in_two_planes", Header(2, 2, 8, 2, 2) + QByteArray(8, 'a')},
                    RefusalCase{"window_ends_before_it_starts", WithByte(Header(2, 2, 8, 1, 2, 1, 5), 8, 4) + "\x05"},
                    RefusalCase{"lines_narrower_than_the_picture", Header(20, 2, 8, 1, 19) + QByteArray(40, 'a')},
                    RefusalCase{"wider_than_the_limit", Header(65536, 1, 1, 1, 8192) + QByteArray(100, 'a')},
                    // 4000 x 4000 at 24 bits from a few hundred bytes.
                    RefusalCase{"runs_too_short_for_the_size", Header(4000, 4000, 8, 3, 4000) + QByteArray(300, 'a')},
                    RefusalCase{"plain_too_short_for_the_size", Header(40, 40, 8, 3, 40, 0) + QByteArray(4799, 'a')},
                    RefusalCase{"runs_end_early", Header(4, 4, 8, 1, 4) + QByteArray::fromHex("c4 01 c4 02 c4")}),
    RefusalCaseName);
} // namespace
