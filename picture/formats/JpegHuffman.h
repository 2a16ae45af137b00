#pragma once
// A Huffman table of a JPEG file, for reading its coded data and coding
// blocks with it: codes looked up by the next bits of the data (a table of
// the first kLookupBits bits, the rest by the canonical code's bounds, as
// the JPEG standard's decoding procedure has it), and each symbol's code
// for writing. For the AC tables, each lookup also says how far a block's
// reading steps: the code and the magnitude bits that follow it, and how
// many coefficients the symbol covers, so that a block is passed over
// without its values.

#include <array>
#include <cstdint>

inline constexpr int kLookupBits = 10;

class THuffmanTable {
public:
    // The table from the counts of codes of each length (bits[1] to
    // bits[16]) and the symbols in code order, as a DHT segment and libjpeg's
    // JHUFF_TBL hold them; false for a table that is not a prefix code,
    // that has a symbol twice, or whose DC symbols are no magnitude
    // categories.
    [[nodiscard]] bool Build(const unsigned char (&bits)[17], const unsigned char (&symbols)[256], bool dc);

    // The symbol whose code begins the 16 bits given (most significant bit
    // first), and the code's length; a length of 0 for bits that begin no
    // code.
    struct Decoded {
        int symbol = 0;
        int length = 0;
    };
    [[nodiscard]] Decoded Decode(std::uint32_t next16) const
    {
        const std::uint16_t fast = fast_[next16 >> (16 - kLookupBits)];
        if (fast != 0)
            return {fast & 0xFF, fast >> 8};
        return DecodeLong(next16);
    }

    // For an AC table: the step of a block's reading at the kLookupBits bits
    // given: the bits the symbol and its magnitude take (low 6 bits), and
    // the coefficients it covers (bits 6 to 11: run + 1, 16 for a run of
    // sixteen zeros, kEndOfBlock for the end of the block). Zero where the
    // code is longer than kLookupBits: then Decode reads it.
    static constexpr int kEndOfBlock = 63;
    [[nodiscard]] std::uint16_t Step(std::uint32_t nextLookupBits) const { return step_[nextLookupBits]; }

    // The symbol's code, right-aligned, and its length; a length of 0 when
    // the table has no code for it.
    [[nodiscard]] std::uint16_t Code(int symbol) const { return code_[static_cast<std::size_t>(symbol)]; }
    [[nodiscard]] int CodeLength(int symbol) const { return codeLength_[static_cast<std::size_t>(symbol)]; }

private:
    [[nodiscard]] Decoded DecodeLong(std::uint32_t next16) const;

    std::array<std::uint16_t, 1 << kLookupBits> fast_{}; // length << 8 | symbol
    std::array<std::uint16_t, 1 << kLookupBits> step_{};
    std::array<std::int32_t, 18> maxCode_{};   // the largest code of each length, -1 for none
    std::array<std::int32_t, 17> valueOffset_{}; // symbol index minus code, for each length
    std::array<std::uint8_t, 256> values_{};
    std::array<std::uint16_t, 256> code_{};
    std::array<std::uint8_t, 256> codeLength_{};
    std::int32_t count_ = 0; // symbols in the table
};

// The number of bits of a coefficient's (or a DC difference's) magnitude:
// its category.
[[nodiscard]] inline int MagnitudeBits(int value)
{
    unsigned magnitude = static_cast<unsigned>(value < 0 ? -value : value);
    int bits = 0;
    while (magnitude != 0) {
        ++bits;
        magnitude >>= 1;
    }
    return bits;
}

// The value of `bits` magnitude bits as read (the JPEG standard's EXTEND).
[[nodiscard]] inline int ExtendedValue(std::uint32_t raw, int bits)
{
    if (bits == 0)
        return 0;
    const auto value = static_cast<int>(raw);
    return value < (1 << (bits - 1)) ? value - (1 << bits) + 1 : value;
}

// The magnitude bits that code a value of its category.
[[nodiscard]] inline std::uint32_t MagnitudeCode(int value, int bits)
{
    return static_cast<std::uint32_t>(value < 0 ? value - 1 : value) & ((1u << bits) - 1u);
}
