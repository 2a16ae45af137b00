#pragma once
// The file-list rules: which names count as pictures, whether a name is a
// folder, and the scan of a dropped folder.

#include <QString>
#include <QStringList>

// True when the name's extension, upper-cased, occurs anywhere in the text of
// the writable formats' extensions (".bmp.jpg..."), upper-cased: so ".jp"
// passes and ".jpeg" does not. An empty extension fails.
[[nodiscard]] bool PassesExtensionTest(const QString& fileName);

// True only for an existing folder. A name whose attributes cannot be read is
// not a folder, so such a file is never scanned as one.
[[nodiscard]] bool IsFolder(const QString& fileName);

// Appends the full names of the folder's entries that are not hidden, do not
// begin with "." and pass the extension test, in the order the file system
// gives them. Does not empty the list and does not descend; a folder that
// cannot be read adds nothing.
void ScanFolder(const QString& folder, QStringList& list);
