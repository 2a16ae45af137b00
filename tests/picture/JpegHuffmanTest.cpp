// The Huffman tables that the copy of a JPEG in its own blocks reads the
// coded data with: a table from a hostile file either builds into a prefix
// code that decodes each code to its own symbol, or is refused.
#include "picture/formats/JpegHuffman.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {
struct TableCase {
    const char* what;
    std::vector<std::pair<int, int>> codesOfLength; // (length, count)
    std::vector<int> symbols;
    bool dc;
    bool builds;
};
void PrintTo(const TableCase& c, std::ostream* out) { *out << c.what; }

[[nodiscard]] bool Built(const TableCase& c, THuffmanTable& table)
{
    unsigned char bits[17] = {};
    unsigned char symbols[256] = {};
    for (const auto& [length, count] : c.codesOfLength)
        bits[length] = static_cast<unsigned char>(count);
    int i = 0;
    for (const int symbol : c.symbols)
        symbols[i++] = static_cast<unsigned char>(symbol);
    return table.Build(bits, symbols, c.dc);
}
} // namespace

class HuffmanTableFromAFile : public testing::TestWithParam<TableCase> {};

TEST_P(HuffmanTableFromAFile, BuildsOnlyAPrefixCodeOfDistinctSymbols)
{
    THuffmanTable table;
    EXPECT_EQ(Built(GetParam(), table), GetParam().builds);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, HuffmanTableFromAFile,
    testing::Values(TableCase{"two short codes", {{1, 1}, {2, 1}}, {0x01, 0x02}, false, true},
                    TableCase{"codes beyond the lookup's bits", {{2, 2}, {12, 3}, {16, 2}}, {1, 2, 3, 4, 5, 6, 7}, false, true},
                    TableCase{"a symbol twice", {{2, 2}, {12, 2}}, {0x11, 0x22, 0x33, 0x11}, false, false},
                    TableCase{"a DC symbol beyond the categories", {{2, 2}}, {3, 16}, true, false},
                    TableCase{"more codes than the length holds", {{1, 2}}, {1, 2}, false, false}),
    [](const testing::TestParamInfo<TableCase>& info) { return "Case" + std::to_string(info.index); });

// Every code, also those longer than the lookup's bits, decodes to its own
// symbol; bits that begin no code decode to nothing.
TEST(HuffmanTableDecoding, GivesEachCodeItsOwnSymbol)
{
    THuffmanTable table;
    // Lengths 2, 2, 12, 12, 12: codes 00, 01, then 100000000000 and on.
    ASSERT_TRUE(Built({"", {{2, 2}, {12, 3}}, {0xA1, 0xA2, 0xB1, 0xB2, 0xB3}, false, true}, table));
    const auto decode = [&](std::uint32_t code, int length) { return table.Decode(code << (16 - length)); };
    EXPECT_EQ(decode(0b00, 2).symbol, 0xA1);
    EXPECT_EQ(decode(0b01, 2).symbol, 0xA2);
    for (int i = 0; i < 3; ++i) {
        const THuffmanTable::Decoded d = decode(0b100000000000u + static_cast<std::uint32_t>(i), 12);
        EXPECT_EQ(d.symbol, 0xB1 + i);
        EXPECT_EQ(d.length, 12);
    }
    EXPECT_EQ(decode(0b1111111111111111u, 16).length, 0) << "no code";
}
