// Reading the merged picture of Photoshop documents: colour modes, 8 and 16
// bits, raw and PackBits rows, and documents whose layers come first.

#include "FormatFixtures.h"
#include "common/ExpectRefused.h"
#include "picture/formats/Psd.h"
#include "picture/model/Error.h"

#include <gtest/gtest.h>

namespace {
// Checks ReadPsd against fixture documents and against documents built byte by byte. The
// parameterised suite decodes each fixture and compares its format and colours with a reference
// picture, within a per-case tolerance. Document and PutBe build minimal big-endian documents, so
// single paths can be hit exactly: bitmap mode, PackBits runs and extra channels. The refusal
// suite feeds damaged or unsupported documents and expects either the Photoshop message or one of
// the shared size refusals. Fixture resolves a name inside the psd test-data folder.
QString Fixture(const char* name) { return TestData(QStringLiteral("psd/") + QString::fromLatin1(name)); }

// One fixture case: the document, the picture it must match, the QImage format the reader must
// produce, and the tolerance passed to ExpectSameColours.
struct PsdCase {
    const char* file;
    const char* reference;
    QImage::Format format;
    int tolerance;
};

// gtest prints parameters with PrintTo, so failures show the file name instead of the struct's raw
// bytes.
void PrintTo(const PsdCase& c, std::ostream* os) { *os << c.file; }

class PsdFixture : public testing::TestWithParam<PsdCase> {};

TEST_P(PsdFixture, DecodesTheMergedPictureToItsReferencePixels)
{
    const PsdCase& c = GetParam();
    // The reader works on the whole file as bytes, not on a path.
    const QImage image = ReadPsd(FileBytes(Fixture(c.file)));
    EXPECT_EQ(image.format(), c.format);
    ExpectSameColours(image, QImage(Fixture(c.reference)), c.file, c.tolerance);
}

// The 16-bit fixtures must also come out as BGR888, so 16-bit samples are reduced to 8 bits per
// channel. The .pdd fixture has alpha, yet it also yields BGR888. Each instance is named after its
// file through FixtureTestName.
INSTANTIATE_TEST_SUITE_P(
    Modes, PsdFixture,
    testing::Values(PsdCase{"rgb-rle.psd", "source.png", QImage::Format_BGR888, 0},
                    PsdCase{"rgb-raw.psd", "source.png", QImage::Format_BGR888, 0},
                    PsdCase{"rgb16-rle.psd", "source.png", QImage::Format_BGR888, 0},
                    PsdCase{"rgb16-raw.psd", "source.png", QImage::Format_BGR888, 0},
                    // ImageMagick rounds grey differently for each format it writes.
                    PsdCase{"grey-rle.psd", "grey-reference.png", QImage::Format_Indexed8, 1},
                    PsdCase{"indexed-raw.psd", "source.png", QImage::Format_Indexed8, 0},
                    PsdCase{"indexed-rle.psd", "source.png", QImage::Format_Indexed8, 0},
                    // The CMYK conversion is a plain one, without colour profiles.
                    PsdCase{"cmyk-rle.psd", "cmyk-reference.png", QImage::Format_BGR888, 1},
                    PsdCase{"rgba-rle.pdd", "source.png", QImage::Format_BGR888, 0}),
    [](const testing::TestParamInfo<PsdCase>& info) { return FixtureTestName(QString::fromLatin1(info.param.file)); });

// Appends the low `bytes` bytes of value, most significant first. For example, PutBe(d, 70000, 4)
// appends 00 01 11 70.
void PutBe(QByteArray& d, int value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        d += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A document without resources or layers: header, colour mode data, then
// the compression and whatever follows.
QByteArray Document(int channels, int width, int height, int depth, int mode, const QByteArray& modeData,
                    int compression, const QByteArray& rest)
{
    // The fields follow the PSD header order: signature, version, six reserved bytes, channels,
    // height, width, depth and colour mode. Then come three length-prefixed sections. Resources
    // and layers are written empty, so the pixel data follows right after the compression word.
    QByteArray d("8BPS");
    PutBe(d, 1, 2);
    d += QByteArray(6, '\0');
    PutBe(d, channels, 2);
    // Height is written before width, as the format requires; the parameters are in the other
    // order.
    PutBe(d, height, 4);
    PutBe(d, width, 4);
    PutBe(d, depth, 2);
    PutBe(d, mode, 2);
    PutBe(d, static_cast<int>(modeData.size()), 4);
    d += modeData;
    PutBe(d, 0, 4); // image resources
    PutBe(d, 0, 4); // layers and masks
    // 0 is raw rows and 1 is PackBits with a byte-count table; 2 is refused below.
    PutBe(d, compression, 2);
    return d + rest;
}

// Mode 0 at depth 1 packs eight pixels per byte and pads each row to a whole byte: 10 pixels take
// 2 bytes. In row 0, 0x80 sets pixel 0 and 0x40 sets pixel 9, and both read as black. In row 1,
// 0xC0 in the second byte sets pixels 8 and 9.
TEST(PsdReader, ReadsBitmapModeWithOneAsBlack)
{
    // 10 x 2: rows of two bytes each.
    const QImage image = ReadPsd(Document(1, 10, 2, 1, 0, {}, 0, QByteArray::fromHex("8040 ffc0")));
    ASSERT_EQ(image.format(), QImage::Format_Mono);
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(1, 0), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(9, 0), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(9, 1), qRgb(0, 0, 0));
}

TEST(PsdReader, PackBitsRunsLiteralsAndNoOpsMakeTheRows)
{
    // Grey 5 x 1: a run of three 0x10 (0xFE), the no-op 0x80, a literal of two.
    const QByteArray rows = QByteArray::fromHex("0006") + QByteArray::fromHex("fe10 80 01 2030");
    // 0006 is the row's entry in the byte-count table: the run takes 2 bytes, the no-op 1 and the
    // literal 3.
    const QImage image = ReadPsd(Document(1, 5, 1, 8, 1, {}, 1, rows));
    EXPECT_EQ(image.pixel(0, 0), qRgb(0x10, 0x10, 0x10));
    EXPECT_EQ(image.pixel(2, 0), qRgb(0x10, 0x10, 0x10));
    EXPECT_EQ(image.pixel(3, 0), qRgb(0x20, 0x20, 0x20));
    EXPECT_EQ(image.pixel(4, 0), qRgb(0x30, 0x30, 0x30));
}

TEST(PsdReader, ExtraChannelsAfterTheColoursAreSkipped)
{
    // RGB with a fourth (alpha) channel, 1 x 1, PackBits: the byte count
    // table covers all four channels.
    const QByteArray rows = QByteArray::fromHex("0002 0002 0002 0002") + QByteArray::fromHex("00ff 0080 0010 0000");
    // Each channel's count is 2 bytes, a literal header 00 followed by one value. The fourth
    // value, 00, must not affect the colour.
    const QImage image = ReadPsd(Document(4, 1, 1, 8, 3, {}, 1, rows));
    EXPECT_EQ(image.pixel(0, 0), qRgb(0xFF, 0x80, 0x10));
}

TEST(PsdGraphic, LoadsAsItsOwnKind)
{
    // The picture class must load through the generic file path and report 24-bit pixels. Clone
    // must keep the PSD class, not fall back to a base class.
    TPSDGraphic graphic;
    graphic.LoadFromFile(Fixture("rgb-rle.psd"));
    EXPECT_EQ(graphic.PixelFormat(), pf24bit);
    EXPECT_STREQ(graphic.Clone()->ClassName(), "TPSDGraphic");
}

class PsdRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(PsdRefusal, IsRefusedWithAMessageNamingTheFormat)
{
    // The lambda returns the size, so the decoded picture is used. Any message in the list counts
    // as a proper refusal.
    ExpectRefused(GetParam().data, [](const QByteArray& d) { return ReadPsd(d).size(); },
                  QStringList{QStringLiteral("Invalid Photoshop file: ")} + kSizeRefusals);
}

// Byte 5 is the low byte of the two-byte version that follows the four-byte signature, so this
// document claims version 2.
QByteArray Version2()
{
    QByteArray d = Document(3, 1, 1, 8, 3, {}, 0, QByteArray(3, '\0'));
    d[5] = 2;
    return d;
}

// Worked sizes for the harder cases. over_the_side_limit asks for a 70000-pixel side.
// raw_too_short needs 300 × 300 × 3 = 270000 raw bytes but has 1000. count_table_too_short needs 3
// × 6000 two-byte counts, 36000 bytes, before any row data. row_counts_past_the_end claims 256
// bytes per row with only 2 present. row_runs_end_early decodes a run of 3 bytes where 4 are
// needed. Modes 9 and 2 without a full palette, depth 32 and compression 2 are refused as
// unsupported.
INSTANTIATE_TEST_SUITE_P(
    Damage, PsdRefusal,
    testing::Values(
        RefusalCase{"empty", QByteArray()},
        RefusalCase{"no_signature", QByteArray("8BPX") + Document(3, 1, 1, 8, 3, {}, 0, QByteArray(3, '\0')).mid(4)},
        RefusalCase{"large_document_format", Version2()},
        RefusalCase{"no_channels", Document(0, 1, 1, 8, 1, {}, 0, QByteArray(1, '\0'))},
        RefusalCase{"too_few_channels_for_rgb", Document(2, 1, 1, 8, 3, {}, 0, QByteArray(2, '\0'))},
        RefusalCase{"lab_mode", Document(3, 1, 1, 8, 9, {}, 0, QByteArray(3, '\0'))},
        RefusalCase{"thirty_two_bit_samples", Document(3, 1, 1, 32, 3, {}, 0, QByteArray(12, '\0'))},
        RefusalCase{"indexed_without_palette", Document(1, 1, 1, 8, 2, QByteArray(10, '\0'), 0, QByteArray(1, '\0'))},
        RefusalCase{"zip_compression", Document(1, 1, 1, 8, 1, {}, 2, QByteArray(16, '\0'))},
        RefusalCase{"over_the_side_limit", Document(1, 70000, 1, 8, 1, {}, 0, QByteArray(70000, '\0'))},
        RefusalCase{"raw_too_short", Document(3, 300, 300, 8, 3, {}, 0, QByteArray(1000, '\0'))},
        RefusalCase{"count_table_too_short", Document(3, 60000, 6000, 8, 3, {}, 1, QByteArray(1000, '\0'))},
        // Row counts of 2 bytes cannot hold rows of 1000 pixels.
        RefusalCase{"rows_too_short_for_the_width",
                    Document(1, 1000, 2, 8, 1, {}, 1, QByteArray::fromHex("0002 0002 ff00 ff00"))},
        RefusalCase{"row_counts_past_the_end",
                    Document(1, 2, 2, 8, 1, {}, 1, QByteArray::fromHex("0100 0100 ff00"))},
        RefusalCase{"row_runs_end_early", Document(1, 4, 1, 8, 1, {}, 1, QByteArray::fromHex("0002 fe00"))},
        RefusalCase{"resources_past_the_end",
                    Document(1, 1, 1, 8, 1, {}, 0, {}).first(34) + QByteArray::fromHex("7fffffff")}),
    RefusalCaseName);
} // namespace
