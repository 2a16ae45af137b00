#pragma once
#include <QByteArray>
#include <QString>

class QIODevice;

// Reads a whole file by its Unicode name. Throws EFOpenError with
// "Cannot open file "%s". %s" when it cannot be opened or read.
[[nodiscard]] QByteArray ReadWholeFile(const QString& fileName);

// What is left to read of a stream, all of it: the bytes of a memory buffer
// read from its start are shared rather than copied (a file's bytes, read
// once, are not copied again for its reader).
[[nodiscard]] QByteArray StreamBytes(QIODevice& stream);

// The extension of a file name: from the last "." to the end, dot included,
// unless a "/" , "\" or ":" follows that dot; otherwise empty.
[[nodiscard]] QString ExtractFileExt(const QString& fileName);
