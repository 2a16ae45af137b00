#pragma once
// The file-name rules of saving: which of the writable extensions a name
// names, and the numbered names that "Save" writes beside a loaded file.

#include <QString>

// The lower-case extension of fileName when it is exactly one of the
// writable ones, else an empty text.
[[nodiscard]] QString WritableExtension(const QString& fileName);

// fileName with its extension (as ExtractFileExt finds it) replaced by ext;
// a name without extension gets ext appended.
[[nodiscard]] QString ReplaceExtension(const QString& fileName, const QString& ext);
