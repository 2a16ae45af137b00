#pragma once
// Appends little-endian integers to a byte vector, for writers that build
// headers and records in memory.

#include <cstdint>
#include <vector>

class LittleEndianOut {
public:
    explicit LittleEndianOut(std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    void U8(std::uint8_t v) { bytes_.push_back(v); }
    void U16(std::uint16_t v)
    {
        bytes_.push_back(static_cast<std::uint8_t>(v));
        bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    void U32(std::uint32_t v)
    {
        U16(static_cast<std::uint16_t>(v));
        U16(static_cast<std::uint16_t>(v >> 16));
    }
    void I16(std::int16_t v) { U16(static_cast<std::uint16_t>(v)); }
    void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }

private:
    std::vector<std::uint8_t>& bytes_;
};
