/*
 * Writes and reads a small XMP record of which program made a copy and from which file.
 * XmpWithMarkRecord adds both values to an XMP packet. MarkRecordOf and MarkRecordOfFile look for
 * the record in a file's bytes or on disk: they pick a container from the leading bytes, build the
 * matching exiv2 image over a memory or file stream, and RecordIn reads its XMP after
 * PrepareExiv2. Every exception is caught, so an unreadable file reads as having no record and a
 * failed write returns the packet unchanged.
 */
#include "MarkRecord.h"

#include "Exiv2Setup.h"

#include <QFile>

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
// Full keys take the form "Xmp.<prefix>.<name>".
const std::string kPrefix = std::string("Xmp.") + kProgramXmpPrefix + '.';
// Which program wrote the copy, and from which file.
const std::string kMarkedBy = kPrefix + "MarkedBy";
const std::string kMarkedFrom = kPrefix + "MarkedFrom";
constexpr const char* kProgram = "Tarvik quillopix+ " QPX_VERSION;

// The containers that copies are written in (and TIFF), by their first bytes.
enum class TContainer { None, Jpeg, Png, Tiff, Jp2 };

// At most the first 12 bytes are compared. A shorter head can still match the shorter signatures.
[[nodiscard]] TContainer ContainerOf(const QByteArray& head)
{
    const auto startsWith = [&head](const char* magic, std::size_t length) {
        return static_cast<std::size_t>(head.size()) >= length && std::memcmp(head.constData(), magic, length) == 0;
    };
    if (startsWith("\xFF\xD8\xFF", 3))
        return TContainer::Jpeg;
    if (startsWith("\x89PNG\r\n\x1A\n", 8))
        return TContainer::Png;
    if (startsWith("II*\0", 4) || startsWith("MM\0*", 4))
        return TContainer::Tiff;
    if (startsWith("\0\0\0\x0CjP  \r\n\x87\n", 12))
        return TContainer::Jp2;
    return TContainer::None;
}

// exiv2's image of the container over the stream; null for none.
[[nodiscard]] Exiv2::Image::AutoPtr OpenContainer(TContainer container, Exiv2::BasicIo::AutoPtr io)
{
    switch (container) {
    case TContainer::Jpeg: return Exiv2::Image::AutoPtr(new Exiv2::JpegImage(io, false));
    case TContainer::Png: return Exiv2::Image::AutoPtr(new Exiv2::PngImage(io, false));
    case TContainer::Tiff: return Exiv2::Image::AutoPtr(new Exiv2::TiffImage(io, false));
    case TContainer::Jp2: return Exiv2::Image::AutoPtr(new Exiv2::Jp2Image(io, false));
    case TContainer::None: break;
    }
    return Exiv2::Image::AutoPtr();
}

// The record in the image's XMP.
[[nodiscard]] std::optional<TMarkRecord> RecordIn(Exiv2::Image& image)
{
    // PrepareExiv2 runs before any key is built, so the program's prefix is registered by the time
    // XmpKey parses it.
    PrepareExiv2();
    image.readMetadata();
    const Exiv2::XmpData& xmp = image.xmpData();
    // The record counts as present only when the marked-by key exists. A missing source key gives
    // an empty source.
    const auto by = xmp.findKey(Exiv2::XmpKey(kMarkedBy));
    if (by == xmp.end())
        return std::nullopt;
    const auto from = xmp.findKey(Exiv2::XmpKey(kMarkedFrom));
    return TMarkRecord{from == xmp.end() ? QString() : QString::fromStdString(from->toString())};
}
} // namespace

QByteArray XmpWithMarkRecord(const QByteArray& xmpPacket, const TMarkRecord& record)
{
    try {
        PrepareExiv2();
        Exiv2::XmpData xmp;
        // A packet that fails to decode is dropped, and the record goes into a fresh one, so that
        // packet's other properties are lost.
        if (!xmpPacket.isEmpty() && Exiv2::XmpParser::decode(xmp, xmpPacket.toStdString()) != 0)
            xmp.clear();
        // Values already under either key are replaced, not added to.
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
        // A file of no known container returns before exiv2 is used, which also keeps
        // OpenContainer's null result away from RecordIn.
        const TContainer container = ContainerOf(fileBytes.left(12));
        if (container == TContainer::None)
            return std::nullopt;
        Exiv2::Image::AutoPtr image = OpenContainer(
            container, Exiv2::BasicIo::AutoPtr(new Exiv2::MemIo(reinterpret_cast<const Exiv2::byte*>(fileBytes.constData()),
                                                                static_cast<long>(fileBytes.size()))));
        return RecordIn(*image);
    } catch (...) {
        // A file whose metadata cannot be read carries no record that counts.
        return std::nullopt;
    }
}

std::optional<TMarkRecord> MarkRecordOfFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Only 12 bytes are read to pick the container. The file is closed before exiv2 opens it again
    // by name.
    const TContainer container = ContainerOf(file.read(12));
    file.close();
    if (container == TContainer::None)
        return std::nullopt;
    try {
        // The name goes through QFile::encodeName so that exiv2 opens the same path the QFile did.
        Exiv2::Image::AutoPtr image = OpenContainer(
            container, Exiv2::BasicIo::AutoPtr(new Exiv2::FileIo(QFile::encodeName(fileName).toStdString())));
        return RecordIn(*image);
    } catch (...) {
        // A failure while exiv2 opens or reads the file gives no record, just as for a file
        // without one.
        return std::nullopt;
    }
}

#pragma GCC diagnostic pop
