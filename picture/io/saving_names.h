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

// The extension ext (with its dot) as a copy of a file with the extension
// original writes it: original itself when it is the same extension in
// another case ("IMG_1.JPG" gives ".JPG"), else ext in capitals when
// original is written in capitals ("SCAN.TIF" gives ".PNG"), else ext as
// it is.
[[nodiscard]] QString ExtensionInTheCaseOf(const QString& ext, const QString& original);
