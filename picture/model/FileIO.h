#pragma once
#include <QByteArray>
#include <QString>

#include <cstdint>

class QIODevice;

// The largest file any reader takes: the largest picture at the most bytes
// a pixel that any format spends, and room for extras.
inline constexpr std::uint64_t kMaxPictureFileBytes = std::uint64_t{400'000'000} * 20 + (std::uint64_t{64} << 20);

// Reads a whole file by its Unicode name: the one routine through which
// every picture file's bytes are read. Only a regular file (after links are
// followed) of at most maxBytes is read: a device, a FIFO or a socket is
// refused without waiting on it, and so is a larger file, before anything is
// read. Throws EFOpenError with "Cannot open file "%s". %s" when the file
// cannot be opened or read, or is refused.
[[nodiscard]] QByteArray ReadWholeFile(const QString& fileName, std::uint64_t maxBytes = kMaxPictureFileBytes);

// What is left to read of a stream, all of it: the bytes of a memory buffer
// read from its start are shared rather than copied (a file's bytes, read
// once, are not copied again for its reader).
[[nodiscard]] QByteArray StreamBytes(QIODevice& stream);

// The extension of a file name: from the last "." to the end, dot included,
// unless a "/" , "\" or ":" follows that dot; otherwise empty.
[[nodiscard]] QString ExtractFileExt(const QString& fileName);
