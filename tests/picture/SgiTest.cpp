// Reading SGI image files: verbatim and run-length storage, one to four
// channels, 8 and 16 bits, rows stored from the bottom up.

#include "FormatFixtures.h"
#include "common/ExpectRefused.h"
#include "picture/formats/Sgi.h"
#include "picture/model/Error.h"

#include <gtest/gtest.h>

namespace {
// Fixture files live in the sgi folder of the test data.
QString Fixture(const char* name) { return TestData(QStringLiteral("sgi/") + QString::fromLatin1(name)); }

struct SgiCase {
    const char* file;
    const char* reference;
    QImage::Format format;
    int tolerance = 0; // ImageMagick rounds grey differently for each format it writes
};

void PrintTo(const SgiCase& c, std::ostream* os) { *os << c.file; }

class SgiFixture : public testing::TestWithParam<SgiCase> {};

// Checks the pixel format the reader picked, then compares each pixel with a PNG reference,
// allowing the case's tolerance.
TEST_P(SgiFixture, DecodesToItsReferencePixels)
{
    const SgiCase& c = GetParam();
    const QImage image = ReadSgi(FileBytes(Fixture(c.file)));
    EXPECT_EQ(image.format(), c.format);
    ExpectSameColours(image, QImage(Fixture(c.reference)), c.file, c.tolerance);
}

// The 16-bit verbatim file compares against the same 8-bit source, so its samples must come out
// reduced to 8 bits. Grey files come out as 8-bit palette images.
INSTANTIATE_TEST_SUITE_P(
    Storage, SgiFixture,
    testing::Values(SgiCase{"rgb-rle.sgi", "source.png", QImage::Format_BGR888},
                    SgiCase{"rgb-verbatim.rgb", "source.png", QImage::Format_BGR888},
                    SgiCase{"rgb16-verbatim.sgi", "source.png", QImage::Format_BGR888},
                    SgiCase{"grey-rle.bw", "grey-reference.png", QImage::Format_Indexed8, 1},
                    SgiCase{"grey-verbatim.bw", "grey-reference.png", QImage::Format_Indexed8, 1},
                    SgiCase{"rgba-rle.rgba", "source.png", QImage::Format_ARGB32}),
    [](const testing::TestParamInfo<SgiCase>& info) { return FixtureTestName(QString::fromLatin1(info.param.file)); });

TEST(SgiReader, KeepsTheAlphaChannel)
{
    const QImage image = ReadSgi(FileBytes(Fixture("rgba-rle.rgba")));
    // The fixture's left edge is fully transparent at row 5 and its right edge nearly opaque, so a
    // reader that dropped alpha would fail.
    EXPECT_EQ(qAlpha(image.pixel(0, 5)), 0);
    EXPECT_GE(qAlpha(image.pixel(image.width() - 1, 5)), 240);
}

// SGI header fields are big-endian, so the high byte goes first. Bits above 16 are dropped.
void Put16(QByteArray& d, int at, int v)
{
    d[at] = static_cast<char>((v >> 8) & 0xFF);
    d[at + 1] = static_cast<char>(v & 0xFF);
}

QByteArray Header(int storage, int bytesPerSample, int dimension, int width, int height, int channels)
{
    // The header is a fixed 512 bytes. The fields not set here stay zero, which includes the
    // colour-map field.
    QByteArray d(512, '\0');
    Put16(d, 0, 474);
    d[2] = static_cast<char>(storage);
    d[3] = static_cast<char>(bytesPerSample);
    Put16(d, 4, dimension);
    Put16(d, 6, width);
    Put16(d, 8, height);
    Put16(d, 10, channels);
    return d;
}

QByteArray Be32(std::uint32_t v)
{
    QByteArray b(4, '\0');
    // The most significant byte comes first. For example, 528 becomes 00 00 02 10.
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
    return b;
}

// A run-length file whose rows (channel after channel, bottom row first) are
// the given runs, the tables of starts and lengths before them.
QByteArray RleFile(int bytesPerSample, int width, int height, int channels, const std::vector<QByteArray>& rows)
{
    QByteArray data = Header(1, bytesPerSample, 3, width, height, channels);
    // Row data begins past the header and the two tables of 4 bytes per row. Four rows put it at
    // 512 + 32 = 544, and each start is an absolute file offset.
    std::uint32_t at = 512 + static_cast<std::uint32_t>(rows.size()) * 8;
    QByteArray starts, lengths, body;
    for (const QByteArray& row : rows) {
        starts += Be32(at + static_cast<std::uint32_t>(body.size()));
        lengths += Be32(static_cast<std::uint32_t>(row.size()));
        body += row;
    }
    return data + starts + lengths + body;
}

TEST(SgiReader, ReadsSixteenBitRunsAndGreyWithAlpha)
{
    // 3 x 2, grey and alpha. Bottom grey row: a run of three 0x8000; top
    // row: literal 0x0000, 0xFFFF, 0x1234. Alpha: all 0xFFFF, then 0.
    const std::vector<QByteArray> rows = {
        QByteArray::fromHex("0003 8000 0000"),
        QByteArray::fromHex("0083 0000 ffff 1234 0000"),
        QByteArray::fromHex("0003 ffff 0000"),
        QByteArray::fromHex("0003 0000 0000"),
    };
    // Two bytes a sample, 3 x 2, two channels. Grey with alpha comes out as ARGB32, and 16-bit
    // samples keep their high byte.
    const QImage image = ReadSgi(RleFile(2, 3, 2, 2, rows));
    ASSERT_EQ(image.format(), QImage::Format_ARGB32);
    // Image row 1 is the file's bottom row, since the file stores rows bottom first.
    EXPECT_EQ(image.pixel(0, 1), qRgba(128, 128, 128, 255));
    EXPECT_EQ(image.pixel(2, 1), qRgba(128, 128, 128, 255));
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qRed(image.pixel(1, 0)), 255);
    EXPECT_EQ(qRed(image.pixel(2, 0)), 0x12);
}

TEST(SgiReader, AOneDimensionalFileIsOneRow)
{
    // Dimension 1 ignores the height and channel fields.
    const QImage image = ReadSgi(Header(0, 1, 1, 3, 9, 9) + QByteArray::fromHex("00 80 ff"));
    ASSERT_EQ(image.size(), QSize(3, 1));
    EXPECT_EQ(image.pixel(1, 0), qRgb(128, 128, 128));
}

TEST(SgiReader, RowsThatShareTheirRunsAreRead)
{
    // Both rows point at the same runs. (The file still holds as many bytes
    // as two rows of their own would take: a shorter one is refused as cut.)
    QByteArray data = Header(1, 1, 2, 4, 2, 1);
    // Two table entries put the runs at 512 + 16 = 528. The run 04 40 repeats 0x40 (64) four
    // times, and 00 ends the row.
    data += Be32(528) + Be32(528) + Be32(3) + Be32(3) + QByteArray::fromHex("04 40 00 00");
    const QImage image = ReadSgi(data);
    EXPECT_EQ(image.pixel(3, 0), qRgb(64, 64, 64));
    EXPECT_EQ(image.pixel(3, 1), qRgb(64, 64, 64));
}

TEST(SgiGraphic, LoadsAsItsOwnKind)
{
    TSGIGraphic graphic;
    graphic.LoadFromFile(Fixture("grey-rle.bw"));
    // An 8-bit grey file maps to the pf8bit pixel format, and a clone keeps the SGI class.
    EXPECT_EQ(graphic.PixelFormat(), pf8bit);
    EXPECT_STREQ(graphic.Clone()->ClassName(), "TSGIGraphic");
}

class SgiRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(SgiRefusal, IsRefusedWithAMessageNamingTheFormat)
{
    // The refusal message must start with the SGI prefix or be one of the shared size refusals.
    ExpectRefused(GetParam().data, [](const QByteArray& d) { return ReadSgi(d).size(); },
                  QStringList{QStringLiteral("Invalid SGI file: ")} + kSizeRefusals);
}

QByteArray WithColourMap(int kind)
{
    QByteArray d = Header(0, 1, 2, 2, 2, 1) + QByteArray(4, '\0');
    // Byte 107 is the low byte of the big-endian colour-map field at offset 104.
    d[107] = static_cast<char>(kind);
    return d;
}

INSTANTIATE_TEST_SUITE_P(
    Damage, SgiRefusal,
    testing::Values(RefusalCase{"empty", QByteArray()},
                    RefusalCase{"header_cut_short", Header(0, 1, 2, 2, 2, 1).first(511)},
                    RefusalCase{"no_signature", Header(0, 1, 2, 2, 2, 1).replace(0, 2, "xx") + QByteArray(4, '\0')},
                    RefusalCase{"unknown_storage", Header(2, 1, 2, 2, 2, 1) + QByteArray(4, '\0')},
                    RefusalCase{"three_byte_samples", Header(0, 3, 2, 2, 2, 1) + QByteArray(12, '\0')},
                    RefusalCase{"five_channels", Header(0, 1, 3, 2, 2, 5) + QByteArray(20, '\0')},
                    RefusalCase{"dimension_four", Header(0, 1, 4, 2, 2, 1) + QByteArray(4, '\0')},
                    RefusalCase{"colour_map_file", WithColourMap(3)},
                    RefusalCase{"zero_width", Header(0, 1, 2, 0, 2, 1)},
                    RefusalCase{"verbatim_too_short", Header(0, 1, 3, 200, 200, 3) + QByteArray(1000, '\0')},
                    // 60000 x 6000 x 4 claimed by a few kilobytes of runs.
                    RefusalCase{"runs_too_short", Header(1, 1, 3, 60000, 6000, 4) + QByteArray(5000, '\0')},
                    RefusalCase{"row_start_outside_the_file",
                                Header(1, 1, 2, 1, 1, 1) + Be32(99999) + Be32(2) + QByteArray::fromHex("0101")},
                    RefusalCase{"row_ends_early",
                                Header(1, 1, 2, 4, 1, 1) + Be32(520) + Be32(3) + QByteArray::fromHex("0201 00 00")}),
    RefusalCaseName);
} // namespace
