// Rows deflated in bands on several threads make one zlib stream that
// inflates, Adler-32 checked, to exactly the rows given, whatever the shape.

#include "picture/formats/ParallelDeflate.h"

#include <QByteArray>

#include <cstdint>
#include <gtest/gtest.h>
#include <span>
#include <stdexcept>
#include <vector>
#include <zlib.h>

namespace {

struct DeflateShape {
    const char* label;
    int rows;
    std::size_t rowBytes;
    int level;
    int strategy;
};

void PrintTo(const DeflateShape& s, std::ostream* os) { *os << s.label; }

// Data that repeats at a distance of 5 rows and some bytes: deflate then
// refers back across band starts, into the data a band was primed with, so
// wrong priming shows as wrong bytes rather than only a larger stream.
[[nodiscard]] std::uint8_t ByteAt(std::size_t row, std::size_t column)
{
    const std::size_t r = row % 5;
    return static_cast<std::uint8_t>((r * 131 + column * 7 + (column / 97) * 13 + (column * column) % 11) & 0xFF);
}

void MakeRows(std::size_t rowBytes, int begin, int end, std::uint8_t* out)
{
    for (int y = begin; y < end; ++y)
        for (std::size_t x = 0; x < rowBytes; ++x)
            *out++ = ByteAt(static_cast<std::size_t>(y), x);
}

class DeflatedBands : public ::testing::TestWithParam<DeflateShape> {};

TEST_P(DeflatedBands, InflateToTheRowsGiven)
{
    const DeflateShape& s = GetParam();
    std::vector<std::uint8_t> stream;
    DeflateRowsInBands(
        s.rows, s.rowBytes,
        [&s](int begin, int end, std::uint8_t* out) { MakeRows(s.rowBytes, begin, end, out); },
        DeflateSettings{s.level, s.strategy},
        [&stream](std::span<const std::uint8_t> piece) { stream.insert(stream.end(), piece.begin(), piece.end()); });

    std::vector<std::uint8_t> expected(static_cast<std::size_t>(s.rows) * s.rowBytes);
    MakeRows(s.rowBytes, 0, s.rows, expected.data());
    std::vector<std::uint8_t> inflated(expected.size() + 1);
    uLongf length = static_cast<uLongf>(inflated.size());
    ASSERT_EQ(uncompress(inflated.data(), &length, stream.data(), static_cast<uLong>(stream.size())), Z_OK)
        << "a valid zlib stream with the right Adler-32";
    inflated.resize(length);
    EXPECT_TRUE(inflated == expected) << "inflated " << length << " bytes, expected " << expected.size();
    if (s.rows > 10 && s.level > 0 && 5 * s.rowBytes <= 32768) {
        EXPECT_LT(stream.size(), expected.size() / 4) << "the repeats within deflate's window were found";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, DeflatedBands,
    ::testing::Values(DeflateShape{"ManyBandsOfPhotoRows", 900, 6001, 8, Z_FILTERED},
                      DeflateShape{"RowsWiderThanTheWindow", 40, 70001, 8, Z_FILTERED},
                      DeflateShape{"RowsNotDividingTheBand", 517, 1023, 6, Z_DEFAULT_STRATEGY},
                      DeflateShape{"OneRow", 1, 300, 8, Z_DEFAULT_STRATEGY},
                      DeflateShape{"NoRows", 0, 300, 8, Z_DEFAULT_STRATEGY},
                      DeflateShape{"StoredOnly", 300, 4001, 0, Z_DEFAULT_STRATEGY}),
    [](const ::testing::TestParamInfo<DeflateShape>& info) { return std::string(info.param.label); });

// The stream's first two bytes say what zlib itself would say for the level.
TEST(DeflatedBands, HeaderNamesTheLevelAsZlibDoes)
{
    for (const int level : {1, 6, 8, 9}) {
        std::vector<std::uint8_t> ours;
        DeflateRowsInBands(
            3, 10, [](int begin, int end, std::uint8_t* out) { MakeRows(10, begin, end, out); },
            DeflateSettings{level, Z_FILTERED},
            [&ours](std::span<const std::uint8_t> piece) { ours.insert(ours.end(), piece.begin(), piece.end()); });
        std::vector<std::uint8_t> data(30);
        MakeRows(10, 0, 3, data.data());
        std::vector<std::uint8_t> theirs(compressBound(30));
        uLongf length = static_cast<uLongf>(theirs.size());
        ASSERT_EQ(compress2(theirs.data(), &length, data.data(), 30, level), Z_OK);
        ASSERT_GE(ours.size(), 2u);
        EXPECT_EQ(ours[0], theirs[0]) << "level " << level;
        EXPECT_EQ(ours[1], theirs[1]) << "level " << level;
    }
}

// An exception from the rows reaches the caller once the other bands end.
TEST(DeflatedBands, FailureOfTheRowsReachesTheCaller)
{
    const auto failing = [](int begin, int end, std::uint8_t* out) {
        if (begin <= 450 && 450 < end)
            throw std::runtime_error("rows failed");
        MakeRows(6001, begin, end, out);
    };
    EXPECT_THROW(DeflateRowsInBands(900, 6001, failing, DeflateSettings{6, Z_DEFAULT_STRATEGY},
                                    [](std::span<const std::uint8_t>) {}),
                 std::runtime_error);
}

} // namespace
