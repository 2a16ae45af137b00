#pragma once
#include <QByteArray>
#include <QString>

// Reads a whole file by its Unicode name. Throws EFOpenError with
// "Cannot open file "%s". %s" when it cannot be opened or read.
[[nodiscard]] QByteArray ReadWholeFile(const QString& fileName);

// The extension of a file name: from the last "." to the end, dot included,
// unless a "/" , "\" or ":" follows that dot; otherwise empty.
[[nodiscard]] QString ExtractFileExt(const QString& fileName);
