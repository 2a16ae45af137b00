#pragma once
// Writing a picture file so that a failure never leaves a partial file and
// never harms a file that was already there.

#include <QString>
#include <functional>

class QIODevice;

// Opens a temporary file in the target's folder, lets write fill it and
// renames it over fileName only when everything was written. A file that
// cannot be created or written raises EFOpenError with
// "Cannot create file "%s". %s" and the system's reason; an exception from
// write passes on unchanged. Either way nothing is left behind.
void WriteFileAtomically(const QString& fileName, const std::function<void(QIODevice&)>& write);
