/*
 * Gives format decoders a read cursor over a byte view that it does not copy. Seek, Skip and Take
 * move pos_ only after the request has been compared with what remains. The integer readers build
 * little- or big-endian values from the bytes Take hands back. Every error leaves through Fail,
 * which throws EInvalidGraphic with the format name set into the message, and FailFormat gives the
 * same text where no reader exists.
 */
#pragma once
// A bounds-checked cursor over the bytes of a picture file. Every read that
// would pass the end throws EInvalidGraphic naming the format, so a reader
// never looks past its data whatever the file claims.

#include "picture/model/Error.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstddef>
#include <cstdint>

// Holds a QByteArrayView and a raw format pointer, so the bytes and the name must outlive the
// reader.
class ByteReader {
public:
    ByteReader(QByteArrayView data, const char* formatName) : data_(data), format_(formatName) {}

    [[nodiscard]] std::size_t Size() const { return static_cast<std::size_t>(data_.size()); }
    [[nodiscard]] std::size_t Position() const { return pos_; }
    [[nodiscard]] std::size_t Remaining() const { return Size() - pos_; }
    [[nodiscard]] bool AtEnd() const { return pos_ >= Size(); }
    [[nodiscard]] QByteArrayView Data() const { return data_; }

    // A position equal to Size() is allowed, leaving the cursor just after the last byte; only
    // positions beyond it throw.
    void Seek(std::uint64_t position)
    {
        if (position > Size())
            Truncated();
        pos_ = static_cast<std::size_t>(position);
    }
    // Checked runs before the addition, so count is already known to fit in Remaining() and pos_ +
    // count cannot wrap.
    void Skip(std::uint64_t count) { Seek(pos_ + Checked(count)); }

    // The next count bytes; the cursor moves past them.
    [[nodiscard]] const std::uint8_t* Take(std::uint64_t count)
    {
        // Checked throws before pos_ moves, so a failed Take leaves the cursor where it was.
        const std::size_t n = Checked(count);
        const auto* p = reinterpret_cast<const std::uint8_t*>(data_.data()) + pos_;
        pos_ += n;
        return p;
    }
    [[nodiscard]] QByteArrayView TakeView(std::uint64_t count)
    {
        const std::size_t n = Checked(count);
        const QByteArrayView view = data_.sliced(static_cast<qsizetype>(pos_), static_cast<qsizetype>(n));
        pos_ += n;
        return view;
    }

    [[nodiscard]] std::uint8_t U8() { return *Take(1); }
    [[nodiscard]] std::uint16_t U16LE()
    {
        const std::uint8_t* p = Take(2);
        // Example: bytes 0x34 then 0x12 give 0x1234.
        return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
    }
    [[nodiscard]] std::uint32_t U32LE()
    {
        const std::uint8_t* p = Take(4);
        return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
               (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    }
    // The unsigned bits are reinterpreted, so 0xFFFF reads as -1.
    [[nodiscard]] std::int16_t I16LE() { return static_cast<std::int16_t>(U16LE()); }
    [[nodiscard]] std::int32_t I32LE() { return static_cast<std::int32_t>(U32LE()); }
    [[nodiscard]] std::uint16_t U16BE()
    {
        const std::uint8_t* p = Take(2);
        return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
    }
    [[nodiscard]] std::uint32_t U32BE()
    {
        const std::uint8_t* p = Take(4);
        return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
               (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
    }
    [[nodiscard]] std::int16_t I16BE() { return static_cast<std::int16_t>(U16BE()); }
    [[nodiscard]] std::int32_t I32BE() { return static_cast<std::int32_t>(U32BE()); }

    [[noreturn]] void Truncated() const { Fail(QStringLiteral("the file is truncated")); }
    [[noreturn]] void Fail(const QString& reason) const
    {
        throw EInvalidGraphic(QStringLiteral("Invalid %1 file: %2").arg(QString::fromLatin1(format_), reason));
    }

private:
    // Compares with Remaining() rather than adding count to pos_, so a huge count from a damaged
    // header cannot overflow the sum.
    [[nodiscard]] std::size_t Checked(std::uint64_t count) const
    {
        if (count > Remaining())
            Truncated();
        return static_cast<std::size_t>(count);
    }

    QByteArrayView data_;
    const char* format_;
    std::size_t pos_ = 0;
};

// The same message as ByteReader::Fail, for code that has no reader at hand.
[[noreturn]] inline void FailFormat(const char* formatName, const QString& reason)
{
    throw EInvalidGraphic(QStringLiteral("Invalid %1 file: %2").arg(QString::fromLatin1(formatName), reason));
}
