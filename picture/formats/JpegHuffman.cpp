#include "JpegHuffman.h"


bool THuffmanTable::Build(const unsigned char (&bits)[17], const unsigned char (&symbols)[256], bool dc)
{
    // The canonical codes: of each length in turn, counting up.
    int count = 0;
    std::uint32_t code = 0;
    maxCode_.fill(-1);
    codeLength_.fill(0);
    for (int length = 1; length <= 16; ++length) {
        const int ofLength = bits[length];
        if (count + ofLength > 256)
            return false;
        valueOffset_[static_cast<std::size_t>(length)] = count - static_cast<std::int32_t>(code);
        for (int i = 0; i < ofLength; ++i, ++count, ++code) {
            const int symbol = symbols[count];
            if (dc && symbol > 15)
                return false;
            // A symbol with two codes has no one code to write it with, and
            // the shorter code would be missing from the lookup, where the
            // search of DecodeLong does not expect it (libjpeg's coder
            // refuses such a table too).
            if (codeLength_[static_cast<std::size_t>(symbol)] != 0)
                return false;
            values_[static_cast<std::size_t>(count)] = static_cast<std::uint8_t>(symbol);
            code_[static_cast<std::size_t>(symbol)] = static_cast<std::uint16_t>(code);
            codeLength_[static_cast<std::size_t>(symbol)] = static_cast<std::uint8_t>(length);
        }
        if (ofLength > 0)
            maxCode_[static_cast<std::size_t>(length)] = static_cast<std::int32_t>(code) - 1;
        // A code of all ones would be confused with the padding, and any
        // further code would not fit its length.
        if (code >= (1u << length))
            return false;
        code <<= 1;
    }
    maxCode_[17] = 0x7FFFFFFF; // ends the search of DecodeLong
    count_ = count;

    fast_.fill(0);
    step_.fill(0);
    for (int i = 0; i < count; ++i) {
        const int symbol = values_[static_cast<std::size_t>(i)];
        const int length = codeLength_[static_cast<std::size_t>(symbol)];
        if (length > kLookupBits)
            continue;
        const std::uint32_t first = std::uint32_t{code_[static_cast<std::size_t>(symbol)]} << (kLookupBits - length);
        const std::uint32_t last = first + (1u << (kLookupBits - length));
        const int run = symbol >> 4;
        const int magnitude = symbol & 15;
        // As libjpeg reads a block: a symbol without magnitude ends it,
        // unless it stands for sixteen zeros.
        const int covers = magnitude != 0 ? run + 1 : run == 15 ? 16 : kEndOfBlock;
        for (std::uint32_t bits = first; bits < last; ++bits) {
            fast_[bits] = static_cast<std::uint16_t>(length << 8 | symbol);
            step_[bits] = static_cast<std::uint16_t>(covers << 6 | (length + magnitude));
        }
    }
    return true;
}

THuffmanTable::Decoded THuffmanTable::DecodeLong(std::uint32_t next16) const
{
    for (int length = kLookupBits + 1; length <= 16; ++length) {
        const auto code = static_cast<std::int32_t>(next16 >> (16 - length));
        if (code <= maxCode_[static_cast<std::size_t>(length)]) {
            const std::int32_t index = code + valueOffset_[static_cast<std::size_t>(length)];
            if (index < 0 || index >= count_)
                return {}; // no code of this table, whatever the data says
            return {values_[static_cast<std::size_t>(index)], length};
        }
    }
    return {};
}
