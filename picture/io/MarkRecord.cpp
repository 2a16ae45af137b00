#include "MarkRecord.h"

#include "Exiv2Setup.h"

// exiv2 0.27 hands its images and streams over in std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

#include <cstring>
#include <string>

#ifndef QPX_VERSION
#define QPX_VERSION "unknown"
#endif

namespace {
const std::string kPrefix = std::string("Xmp.") + kProgramXmpPrefix + '.';
// Which program wrote the copy, and from which file.
const std::string kMarkedBy = kPrefix + "MarkedBy";
const std::string kMarkedFrom = kPrefix + "MarkedFrom";
constexpr const char* kProgram = "Tarvik quillopix+ " QPX_VERSION;

// exiv2's image of the file, reading straight from its bytes, for the
// containers that copies are written in (and TIFF); null for any other.
[[nodiscard]] Exiv2::Image::AutoPtr OpenContainer(const QByteArray& bytes)
{
    const auto startsWith = [&bytes](const char* magic, std::size_t length) {
        return static_cast<std::size_t>(bytes.size()) >= length && std::memcmp(bytes.constData(), magic, length) == 0;
    };
    const auto io = [&bytes] {
        return Exiv2::BasicIo::AutoPtr(
            new Exiv2::MemIo(reinterpret_cast<const Exiv2::byte*>(bytes.constData()), static_cast<long>(bytes.size())));
    };
    if (startsWith("\xFF\xD8\xFF", 3))
        return Exiv2::Image::AutoPtr(new Exiv2::JpegImage(io(), false));
    if (startsWith("\x89PNG\r\n\x1A\n", 8))
        return Exiv2::Image::AutoPtr(new Exiv2::PngImage(io(), false));
    if (startsWith("II*\0", 4) || startsWith("MM\0*", 4))
        return Exiv2::Image::AutoPtr(new Exiv2::TiffImage(io(), false));
    if (startsWith("\0\0\0\x0CjP  \r\n\x87\n", 12))
        return Exiv2::Image::AutoPtr(new Exiv2::Jp2Image(io(), false));
    return Exiv2::Image::AutoPtr();
}
} // namespace

QByteArray XmpWithMarkRecord(const QByteArray& xmpPacket, const TMarkRecord& record)
{
    try {
        PrepareExiv2();
        Exiv2::XmpData xmp;
        if (!xmpPacket.isEmpty() && Exiv2::XmpParser::decode(xmp, xmpPacket.toStdString()) != 0)
            xmp.clear();
        xmp[kMarkedBy] = kProgram;
        xmp[kMarkedFrom] = record.source.toStdString();
        std::string packet;
        if (Exiv2::XmpParser::encode(packet, xmp, Exiv2::XmpParser::useCompactFormat) != 0)
            return xmpPacket;
        return QByteArray::fromStdString(packet);
    } catch (...) {
        return xmpPacket;
    }
}

std::optional<TMarkRecord> MarkRecordOf(const QByteArray& fileBytes)
{
    try {
        Exiv2::Image::AutoPtr image = OpenContainer(fileBytes);
        if (!image.get())
            return std::nullopt;
        PrepareExiv2();
        image->readMetadata();
        const Exiv2::XmpData& xmp = image->xmpData();
        const auto by = xmp.findKey(Exiv2::XmpKey(kMarkedBy));
        if (by == xmp.end())
            return std::nullopt;
        const auto from = xmp.findKey(Exiv2::XmpKey(kMarkedFrom));
        return TMarkRecord{from == xmp.end() ? QString() : QString::fromStdString(from->toString())};
    } catch (...) {
        // A file whose metadata cannot be read carries no record that counts.
        return std::nullopt;
    }
}

#pragma GCC diagnostic pop
