// Copies of JPEG files in which only the blocks under a change are coded
// again. Outside the whole MCUs that cover the change, every coefficient of
// every block is the file's own, read back through libjpeg's coefficient
// API; inside them, the copy decodes as the changed picture encoded whole
// with the file's own tables would, within ±3; the file keeps its sampling,
// tables, progression, coding and restart interval. Both ways of writing
// the coded data (copied around the change, or coded anew from the
// coefficients) give the same blocks.
#include "JpegPatching.h"
#include "common/JpegFiles.h"
#include "common/TestSupport.h"

#include "picture/formats/JpegBlocks.h"
#include "picture/formats/JpegDecode.h"

#include <gtest/gtest.h>


namespace {
// What the tests paint: diagonal stripes of two colours (two greys on a
// grey picture), opaque on the left half of the change and a little
// transparent on the right, over the pixels of area that the change covers.
void PaintStripes(QImage& pixels, const TRect& area, const TRect& change, bool grey)
{
    const TRect on = IntersectRect(area, change);
    for (int y = on.Top; y < on.Bottom; ++y) {
        auto* row = reinterpret_cast<QRgb*>(pixels.scanLine(y - area.Top));
        for (int x = on.Left; x < on.Right; ++x) {
            const bool first = ((x - change.Left + y - change.Top) / 5) % 2 == 0;
            const QRgb mark = grey ? (first ? qRgb(235, 235, 235) : qRgb(40, 40, 40))
                                   : (first ? qRgb(230, 40, 30) : qRgb(30, 60, 200));
            const int alpha = x - change.Left < change.Width() / 2 ? 255 : 160;
            QRgb& p = row[x - area.Left];
            const auto mix = [alpha](int m, int b) { return (m * alpha + b * (255 - alpha) + 127) / 255; };
            p = qRgb(mix(qRed(mark), qRed(p)), mix(qGreen(mark), qGreen(p)), mix(qBlue(mark), qBlue(p)));
        }
    }
}

[[nodiscard]] TBlockPainter Stripes(const TRect& change, bool grey)
{
    return [change, grey](QImage& pixels, const TRect& area) { PaintStripes(pixels, area, change, grey); };
}

struct BlocksCase {
    const char* what;
    TJpegMaking making;
    TRect change;              // stored picture pixels
    bool copiesCodedData;      // whether the untouched blocks' coded data is copied as it stands
};
void PrintTo(const BlocksCase& c, std::ostream* out) { *out << c.what; }

[[nodiscard]] TJpegMaking Making(QSize size, TJpegSampling sampling, int quality)
{
    TJpegMaking making;
    making.size = size;
    making.sampling = sampling;
    making.quality = quality;
    return making;
}

[[nodiscard]] TJpegMaking With(TJpegMaking making, const std::function<void(TJpegMaking&)>& change)
{
    change(making);
    return making;
}

const TJpegMaking k420 = Making({203, 157}, TJpegSampling::S420, 95);

class JpegBlockCopy : public testing::TestWithParam<BlocksCase> {
protected:
    [[nodiscard]] bool Grey() const { return GetParam().making.sampling == TJpegSampling::Grey; }
    [[nodiscard]] TJpegBlocksCopy Copy(const QByteArray& file, TEntropyData entropy) const
    {
        const auto copy = CopyJpegChangingBlocks(file, GetParam().change, Stripes(GetParam().change, Grey()), {}, entropy);
        EXPECT_TRUE(std::holds_alternative<TJpegBlocksCopy>(copy)) << "refused";
        return std::holds_alternative<TJpegBlocksCopy>(copy) ? std::get<TJpegBlocksCopy>(copy) : TJpegBlocksCopy{};
    }
};
} // namespace

TEST_P(JpegBlockCopy, KeepsEveryBlockOutsideTheChangedMcusAndTheFilesOwnCoding)
{
    const QByteArray file = CameraLikeJpeg(GetParam().making);
    const TJpegFileBlocks original = ReadJpegBlocks(file);
    const TJpegBlocksCopy copy = Copy(file, TEntropyData::CopiedWherePossible);
    const TJpegFileBlocks copied = ReadJpegBlocks(copy.file);
    ASSERT_TRUE(original.read && copied.read);
    EXPECT_EQ(copy.entropyDataCopied, GetParam().copiesCodedData);

    ASSERT_EQ(copied.size, original.size);
    EXPECT_EQ(copied.progressive, original.progressive);
    EXPECT_EQ(copied.arithmetic, original.arithmetic);
    EXPECT_EQ(copied.restartInterval, original.restartInterval);
    EXPECT_EQ(copied.scans, original.scans);
    ASSERT_EQ(copied.components.size(), original.components.size());
    for (std::size_t ci = 0; ci < original.components.size(); ++ci) {
        EXPECT_EQ(std::pair(copied.components[ci].h, copied.components[ci].v),
                  std::pair(original.components[ci].h, original.components[ci].v));
        EXPECT_EQ(copied.components[ci].quantisation, original.components[ci].quantisation) << "component " << ci;
    }
    const TRect box = McuPixelsCovering(original, GetParam().change);
    EXPECT_EQ(copy.area, box);
    const TBlockChanges changes = BlockChanges(original, copied, box);
    EXPECT_EQ(changes.outside, 0) << "blocks outside the changed MCUs lost their own coefficients";
    EXPECT_GT(changes.inside, 0) << "the change is in the copy";
    EXPECT_EQ(copy.blocksCoded, changes.blocksInside);
    EXPECT_EQ(copy.blocksInPicture, changes.blocks);
}

TEST_P(JpegBlockCopy, DecodesInTheChangedMcusAsTheChangedPictureEncodedWholeWithTheFilesTables)
{
    const QByteArray file = CameraLikeJpeg(GetParam().making);
    QImage whole = ReadJpeg(file);
    PaintStripes(whole, {0, 0, whole.width(), whole.height()}, GetParam().change, Grey());
    const QImage reference = ReadJpeg(EncodedLike(whole, file));
    const QImage copy = ReadJpeg(Copy(file, TEntropyData::CopiedWherePossible).file);
    const TRect box = McuPixelsCovering(ReadJpegBlocks(file), GetParam().change);
    ASSERT_EQ(copy.size(), reference.size());
    EXPECT_LE(LargestDifference(copy, reference, box), 3);
}

TEST_P(JpegBlockCopy, CopyingTheCodedDataAndCodingItAnewGiveTheSameBlocks)
{
    const QByteArray file = CameraLikeJpeg(GetParam().making);
    const TJpegBlocksCopy copied = Copy(file, TEntropyData::CopiedWherePossible);
    const TJpegBlocksCopy anew = Copy(file, TEntropyData::CodedAnew);
    EXPECT_FALSE(anew.entropyDataCopied);
    const TJpegFileBlocks a = ReadJpegBlocks(copied.file);
    const TJpegFileBlocks b = ReadJpegBlocks(anew.file);
    ASSERT_TRUE(a.read && b.read);
    ASSERT_EQ(a.components.size(), b.components.size());
    for (std::size_t ci = 0; ci < a.components.size(); ++ci)
        EXPECT_TRUE(a.components[ci].blocks == b.components[ci].blocks) << "component " << ci;
}

TEST_P(JpegBlockCopy, KeepsTheFilesSizeWhereTheChangeLeavesThePixelsAsTheyAre)
{
    // The blocks of the box come back from one more decode and encode with
    // the file's tables, the rest as they stand: the file is as large as the
    // original give or take a little of the box's blocks. A copy whose
    // untouched blocks were coded at other tables or in another coding
    // would miss by far more.
    const QByteArray file = CameraLikeJpeg(GetParam().making);
    for (const TEntropyData entropy : {TEntropyData::CopiedWherePossible, TEntropyData::CodedAnew}) {
        const auto copy = CopyJpegChangingBlocks(file, GetParam().change, [](QImage&, const TRect&) {}, {}, entropy);
        ASSERT_TRUE(std::holds_alternative<TJpegBlocksCopy>(copy));
        EXPECT_NEAR(static_cast<double>(std::get<TJpegBlocksCopy>(copy).file.size()), static_cast<double>(file.size()),
                    0.02 * static_cast<double>(file.size()) + 32)
            << (entropy == TEntropyData::CodedAnew ? "coded anew" : "copied");
    }
}

INSTANTIATE_TEST_SUITE_P(
    CameraLike, JpegBlockCopy,
    testing::Values(
        BlocksCase{"4:2:0, a change in the middle", k420, {37, 41, 121, 90}, true},
        BlocksCase{"4:2:0, a change over the partial MCUs of the bottom-right corner", k420, {150, 120, 203, 157}, true},
        BlocksCase{"4:2:0, a change of one pixel", k420, {64, 64, 65, 65}, true},
        BlocksCase{"4:2:0, a change over the whole picture", k420, {-5, -5, 300, 300}, true},
        BlocksCase{"4:2:2, a change in the top-left corner", Making({190, 131}, TJpegSampling::S422, 92), {0, 0, 60, 40}, true},
        BlocksCase{"4:4:4 at quality 98", Making({150, 101}, TJpegSampling::S444, 98), {70, 30, 149, 100}, true},
        BlocksCase{"grey", Making({133, 97}, TJpegSampling::Grey, 90), {10, 50, 80, 97}, true},
        BlocksCase{"progressive 4:2:0", With(Making({205, 150}, TJpegSampling::S420, 90), [](TJpegMaking& m) { m.progressive = true; }),
                   {50, 40, 130, 100}, false},
        BlocksCase{"4:2:0 with a restart every 3 MCUs", With(k420, [](TJpegMaking& m) { m.restartInterval = 3; }),
                   {37, 41, 121, 90}, true},
        BlocksCase{"4:4:4 with a restart every MCU", With(Making({150, 101}, TJpegSampling::S444, 95), [](TJpegMaking& m) { m.restartInterval = 1; }),
                   {20, 20, 90, 60}, true},
        BlocksCase{"4:2:0 with restart intervals that span rows", With(k420, [](TJpegMaking& m) { m.restartInterval = 17; }),
                   {100, 10, 190, 150}, true},
        BlocksCase{"grey with restarts", With(Making({133, 97}, TJpegSampling::Grey, 90), [](TJpegMaking& m) { m.restartInterval = 7; }),
                   {40, 0, 133, 30}, true},
        BlocksCase{"progressive 4:2:2 with restarts",
                   With(Making({190, 131}, TJpegSampling::S422, 92), [](TJpegMaking& m) { m.progressive = true; m.restartInterval = 4; }),
                   {100, 60, 190, 131}, false},
        BlocksCase{"arithmetic-coded 4:2:0", With(k420, [](TJpegMaking& m) { m.arithmetic = true; }), {37, 41, 121, 90}, false}),
    [](const testing::TestParamInfo<BlocksCase>& info) { return "Case" + std::to_string(info.index); });

TEST(JpegBlockCopyOfOptimisedTables, KeepsTheBlocksWhateverCodesItsTablesLack)
{
    // Tables made for a picture lack codes that the change may need: the
    // copy is then coded anew, with tables made for it.
    const QByteArray file = CameraLikeJpeg(With(k420, [](TJpegMaking& m) { m.optimise = true; }));
    const TRect change{37, 41, 121, 90};
    const auto copy = CopyJpegChangingBlocks(file, change, Stripes(change, false), {});
    ASSERT_TRUE(std::holds_alternative<TJpegBlocksCopy>(copy));
    const TJpegFileBlocks original = ReadJpegBlocks(file);
    const TJpegFileBlocks copied = ReadJpegBlocks(std::get<TJpegBlocksCopy>(copy).file);
    EXPECT_EQ(BlockChanges(original, copied, McuPixelsCovering(original, change)).outside, 0);
}

namespace {
struct RefusalCase {
    const char* what;
    std::function<QByteArray()> file;
    bool colour; // the change paints colour
    TJpegBlocksRefusal refusal;
};
void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.what; }
} // namespace

class JpegBlockCopyRefused : public testing::TestWithParam<RefusalCase> {};

TEST_P(JpegBlockCopyRefused, SaysWhy)
{
    const TRect change{4, 4, 30, 20};
    const auto copy = CopyJpegChangingBlocks(GetParam().file(), change, Stripes(change, !GetParam().colour), {});
    ASSERT_TRUE(std::holds_alternative<TJpegBlocksRefusal>(copy));
    EXPECT_EQ(std::get<TJpegBlocksRefusal>(copy), GetParam().refusal);
}

INSTANTIATE_TEST_SUITE_P(
    Files, JpegBlockCopyRefused,
    testing::Values(
        RefusalCase{"CMYK", [] { return FileBytes(TestData(QStringLiteral("jpeg/cmyk_adobe.jpg"))); }, true,
                    TJpegBlocksRefusal::Cmyk},
        RefusalCase{"YCCK", [] { return FileBytes(TestData(QStringLiteral("jpeg/ycck_adobe.jpg"))); }, true,
                    TJpegBlocksRefusal::Cmyk},
        RefusalCase{"a coloured change on a grey picture",
                    [] { return CameraLikeJpeg(Making({64, 48}, TJpegSampling::Grey, 90)); }, true,
                    TJpegBlocksRefusal::ColourOnGrey},
        RefusalCase{"a file cut short", [] { return CameraLikeJpeg(k420).left(2000); }, true,
                    TJpegBlocksRefusal::Unreadable},
        RefusalCase{"a PNG", [] { return FileBytes(TestData(QStringLiteral("photo/upright.png"))); }, true,
                    TJpegBlocksRefusal::Unreadable},
        // Coding the changed blocks divides by every step of their tables.
        RefusalCase{"a quantisation table with a zero step",
                    [] { return WithZeroQuantisationStep(CameraLikeJpeg(k420)); }, true,
                    TJpegBlocksRefusal::Unreadable},
        RefusalCase{"a scan header naming a Huffman table beyond the four",
                    [] { return WithScanTableBeyondTheFour(CameraLikeJpeg(k420)); }, true,
                    TJpegBlocksRefusal::Unreadable}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return "Case" + std::to_string(info.index); });
