#pragma once
// The bits of a JPEG file's coded data: read from the data with its stuffed
// zero bytes taken out, and written with them put in (a 0xFF byte of data is
// followed by a 0x00, so that it cannot be taken for a marker).

#include <QByteArray>

#include <algorithm>
#include <cstdint>
#include <cstring>

// Bits of data with its stuffing taken out, read from any bit position. The
// data must be followed by kBitReadSlack readable bytes (zeros), so that a
// read near its end, or a little beyond it in damaged data, stays within
// the buffer; whoever reads checks the position against Size() in time.
inline constexpr int kBitReadSlack = 4096;

class TBitData {
public:
    TBitData() = default;
    TBitData(const std::uint8_t* data, std::uint64_t sizeInBits) : data_(data), size_(sizeInBits) {}

    [[nodiscard]] std::uint64_t Size() const { return size_; }

    // The bits from the position on, left-aligned: at least the first 57
    // of them are the data's.
    [[nodiscard]] std::uint64_t Word(std::uint64_t position) const
    {
        std::uint64_t word;
        std::memcpy(&word, data_ + (position >> 3), sizeof word);
        return __builtin_bswap64(word) << (position & 7);
    }
    static constexpr int kBitsInWord = 57;

    // The n bits (1 to 32) from the position on, right-aligned.
    [[nodiscard]] std::uint32_t At(std::uint64_t position, int n) const
    {
        return static_cast<std::uint32_t>(Word(position) >> (64 - n));
    }

private:
    const std::uint8_t* data_ = nullptr;
    std::uint64_t size_ = 0;
};

// Coded data written at the end of a byte array, with its stuffing. The
// array has its final size once the writer is gone.
class TBitWriter {
public:
    explicit TBitWriter(QByteArray& out) : out_(out), used_(out.size()) {}
    ~TBitWriter()
    {
        Flush();
        out_.resize(used_);
    }
    TBitWriter(const TBitWriter&) = delete;
    TBitWriter& operator=(const TBitWriter&) = delete;

    // The n low bits of value (n from 0 to 32).
    void Put(std::uint32_t value, int n)
    {
        if (n == 0)
            return;
        pending_ = (pending_ << n) | (value & (n == 32 ? 0xFFFFFFFFu : (1u << n) - 1u));
        count_ += n;
        if (count_ >= 32) {
            count_ -= 32;
            Emit(static_cast<std::uint32_t>(pending_ >> count_));
        }
    }

    // The bits [from, to) of the data.
    void Copy(const TBitData& data, std::uint64_t from, std::uint64_t to)
    {
        for (; to - from >= 32; from += 32)
            Put(data.At(from, 32), 32);
        if (to > from)
            Put(data.At(from, static_cast<int>(to - from)), static_cast<int>(to - from));
    }

    // Fills the last byte with one bits, as the data before a marker ends.
    void PadToByte()
    {
        Put(0x7F, (8 - count_ % 8) % 8);
        Flush();
    }

    // Bytes as they are, a marker or the stuffed data of another file: the
    // bits before them must end on a byte.
    void PutBytes(const char* bytes, qsizetype size)
    {
        Flush();
        std::memcpy(Room(size), bytes, static_cast<std::size_t>(size));
        used_ += size;
    }
    void PutMarker(std::uint8_t code)
    {
        const char marker[2] = {static_cast<char>(0xFF), static_cast<char>(code)};
        PutBytes(marker, 2);
    }

private:
    [[nodiscard]] char* Room(qsizetype size)
    {
        if (used_ + size > out_.size())
            out_.resize(std::max(out_.size() * 2, used_ + size + (qsizetype{1} << 16)));
        return out_.data() + used_;
    }

    // The whole bytes of the pending bits.
    void Flush()
    {
        while (count_ >= 8) {
            count_ -= 8;
            Byte(static_cast<std::uint8_t>(pending_ >> count_));
        }
    }

    void Emit(std::uint32_t word)
    {
        // A word without a 0xFF byte (its inverse without a zero byte) goes
        // as it is.
        const std::uint32_t inverse = ~word;
        if (((inverse - 0x01010101u) & ~inverse & 0x80808080u) == 0) {
            const std::uint32_t big = __builtin_bswap32(word);
            std::memcpy(Room(4), &big, 4);
            used_ += 4;
            return;
        }
        for (int shift = 24; shift >= 0; shift -= 8)
            Byte(static_cast<std::uint8_t>(word >> shift));
    }

    void Byte(std::uint8_t byte)
    {
        char* at = Room(2);
        at[0] = static_cast<char>(byte);
        at[1] = 0;
        used_ += byte == 0xFF ? 2 : 1;
    }

    QByteArray& out_;
    qsizetype used_;
    std::uint64_t pending_ = 0; // the low count_ bits are still to be written
    int count_ = 0;
};
