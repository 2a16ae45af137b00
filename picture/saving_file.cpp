#include "saving_file.h"

#include "Error.h"

#include <QFileInfo>
#include <QSaveFile>

namespace {
[[nodiscard]] EFOpenError CannotCreate(const QString& fileName, const QString& reason)
{
    return EFOpenError(QStringLiteral("Cannot create file \"%1\". %2")
                           .arg(QFileInfo(fileName).absoluteFilePath(), reason));
}
} // namespace

void WriteFileAtomically(const QString& fileName, const std::function<void(QIODevice&)>& write)
{
    // A folder cannot be replaced by a file; say so before any work is done.
    if (QFileInfo(fileName).isDir())
        throw CannotCreate(fileName, QStringLiteral("Is a directory"));
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw CannotCreate(fileName, file.errorString());
    write(file); // On an exception the destructor removes the temporary file.
    if (file.error() != QFileDevice::NoError) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw CannotCreate(fileName, reason);
    }
    if (!file.commit())
        throw CannotCreate(fileName, file.errorString());
}
