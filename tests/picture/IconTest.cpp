// Reading Windows icons: the entry chosen among several sizes, bitmap
// entries with their AND masks, PNG entries, and loading an icon file into a
// bitmap of the size the program draws icons at.

#include "FormatFixtures.h"
#include "common/ExpectRefused.h"
#include "picture/formats/Icon.h"
#include "picture/io/loading.h"
#include "picture/model/Error.h"

#include <QBuffer>
#include <QImageReader>
#include <gtest/gtest.h>

namespace {
// Test files live under the "ico/" folder of the shared test data.
QString Fixture(const char* name) { return TestData(QStringLiteral("ico/") + QString::fromLatin1(name)); }

// One icon fixture and the size of the entry that the reader should pick when icons are drawn at
// 64 pixels.
struct IconCase {
    const char* file;
    QSize chosen;
    // Qt ignores the AND mask of 24-bit entries; Windows applies it there
    // too, as the reader does.
    bool qtAppliesTheMask = true;
};

// Gives each parameterised case its fixture file name in gtest output.
void PrintTo(const IconCase& c, std::ostream* os) { *os << c.file; }

class IconFixture : public testing::TestWithParam<IconCase> {};

// Qt's icon reader decodes the same entry independently.
TEST_P(IconFixture, ChoosesTheEntryForSixtyFourPixelsAndDecodesItAsQtDoes)
{
    const IconCase& c = GetParam();
    const QByteArray data = FileBytes(Fixture(c.file));
    const QImage image = ReadIcon(data);
    ASSERT_EQ(image.size(), c.chosen);
    EXPECT_EQ(image.format(), QImage::Format_ARGB32);

    QImageReader qt(Fixture(c.file), "ico");
    // Qt's reader is sent to the index that ChooseIconEntry picks from the directory for 64
    // pixels, so both decoders read the same entry rather than Qt's default one.
    ASSERT_TRUE(qt.jumpToImage(static_cast<int>(ChooseIconEntry(ReadIconDirectory(data), 64))));
    const QImage expected = qt.read().convertToFormat(QImage::Format_ARGB32);
    // If Qt fails to read the entry, its error string is streamed with the failure.
    ASSERT_EQ(expected.size(), c.chosen) << qt.errorString().toStdString();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb ours = image.pixel(x, y), theirs = expected.pixel(x, y);
            // For mask24.ico Qt leaves masked pixels opaque, so alpha is compared only where Qt
            // also applies the AND mask.
            if (c.qtAppliesTheMask) {
                ASSERT_EQ(qAlpha(ours), qAlpha(theirs)) << x << "," << y;
            }
            // Colour is compared only where our pixel is fully opaque, because the colour under a
            // see-through pixel is never drawn.
            if (qAlpha(ours) == 255) {
                ASSERT_EQ(ours & 0xFFFFFFu, theirs & 0xFFFFFFu) << x << "," << y;
            }
        }
}

// Each expected size must be the one ChooseIconEntry picks for 64 pixels: sizes.ico has an exact
// 64 entry, while mixed.ico must yield 96.
INSTANTIATE_TEST_SUITE_P(Entries, IconFixture,
                         testing::Values(IconCase{"sizes.ico", {64, 64}}, IconCase{"png256.ico", {256, 256}},
                                         IconCase{"mixed.ico", {96, 96}}, IconCase{"png-small.ico", {24, 24}},
                                         IconCase{"mask1.ico", {21, 19}}, IconCase{"mask4.ico", {21, 19}},
                                         IconCase{"mask8.ico", {21, 19}}, IconCase{"mask24.ico", {21, 19}, false}),
                         [](const testing::TestParamInfo<IconCase>& info) {
                             return FixtureTestName(QString::fromLatin1(info.param.file));
                         });

// With the band where (x + y) % 7 == 0, as in the test below, (0,0) and (2,2) fall in the corner,
// (4,3) sums to 7 and lies on the band, and (4,2) sums to 6 and stays opaque.
TEST(IconReader, TheMaskMakesPixelsSeeThrough)
{
    // The fixtures mask the top-left 3 x 3 corner and a diagonal band.
    for (const char* file : {"mask1.ico", "mask8.ico", "mask24.ico", "alpha-zero32.ico"}) {
        const QImage image = ReadIcon(FileBytes(Fixture(file)));
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << file;
        EXPECT_EQ(qAlpha(image.pixel(2, 2)), 0) << file;
        EXPECT_EQ(qAlpha(image.pixel(4, 3)), 0) << file;
        EXPECT_EQ(qAlpha(image.pixel(4, 2)), 255) << file;
    }
}

// A 32-bit entry whose alpha is zero everywhere never filled its alpha in:
// its AND mask decides, as for the other depths. (Qt shows it all see-through.)
TEST(IconReader, AThirtyTwoBitEntryWithoutAlphaKeepsItsColoursAndUsesItsMask)
{
    const QImage image = ReadIcon(FileBytes(Fixture("alpha-zero32.ico")));
    ASSERT_EQ(image.size(), QSize(17, 17));
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 17; ++x) {
            // For example, (3,4) is masked because 7 % 7 == 0, and (1,2) is masked because it lies
            // in the corner.
            const bool masked = (x + y) % 7 == 0 || (x < 3 && y < 3); // as make_ico.py writes it
            ASSERT_EQ(qAlpha(image.pixel(x, y)), masked ? 0 : 255) << x << "," << y;
            if (!masked) {
                // The colour is the entry's own. At (7,1), for example, it is qRgb(280 & 255 = 24,
                // 30, 160).
                ASSERT_EQ(image.pixel(x, y), qRgb((x * 40) & 255, (y * 30) & 255, ((x + y) * 20) & 255))
                    << x << "," << y;
            }
        }
}

struct ChoiceCase {
    const char* name;
    std::vector<IconEntry> entries;
    std::size_t chosen;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class IconChoice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(IconChoice, PicksTheEntryThatSuitsSixtyFourPixels)
{
    // ChooseIconEntry returns an index into the entries, and that index is compared with the
    // expected one.
    EXPECT_EQ(ChooseIconEntry(GetParam().entries, 64), GetParam().chosen);
}

// The side is masked to one byte as the directory stores it, so Entry(256, …) gets 0. Width and
// height are equal, and the remaining fields are zero.
IconEntry Entry(int side, int bits) { return IconEntry{side & 255, side & 255, bits, 0, 0}; }

INSTANTIATE_TEST_SUITE_P(
    Directories, IconChoice,
    testing::Values(ChoiceCase{"the_exact_size", {Entry(16, 32), Entry(64, 8), Entry(128, 32)}, 1},
                    ChoiceCase{"most_colours_among_equals", {Entry(64, 4), Entry(64, 32), Entry(64, 8)}, 1},
                    ChoiceCase{"smallest_larger_one", {Entry(256, 32), Entry(48, 32), Entry(96, 32)}, 2},
                    // A side of 0 in the directory stands for 256.
                    ChoiceCase{"zero_is_256", {Entry(48, 32), Entry(256, 32)}, 1},
                    ChoiceCase{"largest_when_all_are_smaller", {Entry(16, 32), Entry(48, 4), Entry(32, 32)}, 1},
                    ChoiceCase{"a_single_entry", {Entry(16, 1)}, 0}),
    [](const testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

// An icon loaded as a bitmap is always 64 × 64, whatever size its chosen entry has, and it comes
// with transparency on in automatic mode.
TEST(IconLoading, AnIconFileGivesASixtyFourPixelBitmapWithTheAutomaticTransparentMode)
{
    for (const char* file : {"mask24.ico", "png256.ico", "sizes.ico"}) {
        const std::unique_ptr<TBitmap> bitmap = LoadBitmapFromFile(Fixture(file));
        EXPECT_EQ(bitmap->Width(), 64) << file;
        EXPECT_EQ(bitmap->Height(), 64) << file;
        EXPECT_TRUE(bitmap->Transparent()) << file;
        EXPECT_EQ(bitmap->TransparentMode(), tmAuto) << file;
    }
    // The see-through corner is drawn as the white under the icon.
    const std::unique_ptr<TBitmap> masked = LoadBitmapFromFile(Fixture("mask24.ico"));
    // The masked top-left corner of mask24.ico must come out white, not the colour stored under
    // the mask.
    EXPECT_EQ(masked->Image().pixel(0, 0), qRgb(255, 255, 255));
}

TEST(IconGraphic, SavesTheFileItReadAndClonesAsItsOwnKind)
{
    TIcon icon;
    // mixed.ico's chosen entry is 96 pixels wide, as in the first test, and the clone must keep
    // that width.
    icon.LoadFromFile(Fixture("mixed.ico"));
    EXPECT_TRUE(icon.Transparent());
    const std::unique_ptr<TGraphic> copy = icon.Clone();
    EXPECT_STREQ(copy->ClassName(), "TIcon");
    EXPECT_EQ(copy->Width(), 96);
    QByteArray saved;
    QBuffer buffer(&saved);
    buffer.open(QIODevice::WriteOnly);
    copy->SaveToStream(buffer);
    // Saving writes back exactly the bytes that were loaded, not a re-encoding of the chosen
    // entry.
    EXPECT_EQ(saved, FileBytes(Fixture("mixed.ico")));
}

class IconRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(IconRefusal, IsRefusedWithAClearMessage)
{
    // Each damaged input must fail with a message that starts with one of these prefixes, or with
    // one of the shared size refusals.
    ExpectRefused(GetParam().data, [](const QByteArray& d) { return ReadIcon(d).size(); },
                  QStringList{QStringLiteral("Invalid icon file: "), QStringLiteral("PNG error: ")} + kSizeRefusals);
}

// A directory of one entry pointing just behind itself, then the entry's bytes.
QByteArray OneEntry(const QByteArray& entry, int type = 1)
{
    // Six-byte header: reserved 0, the type as a 16-bit little-endian value, and a count of 1.
    QByteArray d = QByteArray::fromHex("0000") + char(type) + QByteArray::fromHex("00 0100");
    // Directory entry: 16 × 16, no palette count, 1 plane, 32 bits. The data size follows, then
    // offset 0x16 = 22, which is the 6 header bytes plus the 16 entry bytes.
    d += QByteArray::fromHex("1010 0000 0100 2000");
    const auto size = static_cast<std::uint32_t>(entry.size());
    for (int i = 0; i < 4; ++i)
        d += static_cast<char>((size >> (8 * i)) & 0xFF);
    d += QByteArray::fromHex("16000000");
    return d + entry;
}

// A 40-byte info header of the given size, twice the height for the mask.
QByteArray InfoHeader(int width, int height, int bits)
{
    QByteArray h(40, '\0');
    const auto put32 = [&h](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            h[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    // The header size of 40 comes first, then the width, then the height doubled because the AND
    // mask is stored below the colour rows.
    put32(0, 40);
    put32(4, static_cast<std::uint32_t>(width));
    put32(8, static_cast<std::uint32_t>(height * 2));
    // Offset 12 holds the plane count and offset 14 the bit depth, both 16-bit with a zero high
    // byte.
    h[12] = 1;
    h[14] = static_cast<char>(bits);
    return h;
}

// Examples: type 3 is neither icon nor cursor; a count of 0 gives no entries; 15 bytes cut the
// 22-byte directory short; 40 of 62 bytes leave the entry's 40 bytes at offset 22 unfinished; a
// header with no pixel rows lacks pixels; and a width of 70000 must hit a size limit.
INSTANTIATE_TEST_SUITE_P(
    Damage, IconRefusal,
    testing::Values(RefusalCase{"empty", QByteArray()},
                    RefusalCase{"not_an_icon", QByteArray::fromHex("0000 0300 0100") + QByteArray(16, '\0')},
                    RefusalCase{"no_entries", QByteArray::fromHex("0000 0100 0000")},
                    RefusalCase{"directory_cut_short", OneEntry(QByteArray(40, '\0')).first(15)},
                    RefusalCase{"entry_outside_the_file", OneEntry(InfoHeader(16, 16, 32)).first(40)},
                    RefusalCase{"entry_of_unknown_kind", OneEntry(QByteArray(64, 'x'))},
                    RefusalCase{"damaged_png_entry", OneEntry(QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(30, 'x'))},
                    RefusalCase{"bitmap_entry_without_pixels", OneEntry(InfoHeader(16, 16, 32))},
                    RefusalCase{"bitmap_entry_too_wide", OneEntry(InfoHeader(70000, 1, 32) + QByteArray(64, '\0'))}),
    RefusalCaseName);
} // namespace
