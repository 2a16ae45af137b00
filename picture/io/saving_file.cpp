#include "saving_file.h"

#include "saving_sink.h"
#include "picture/model/Error.h"

#include <QFileInfo>
#include <QSaveFile>

void WriteFileAtomically(const QString& fileName, const std::function<void(QIODevice&)>& write)
{
    // A folder cannot be replaced by a file; say so before any work is done.
    if (QFileInfo(fileName).isDir())
        throw CannotCreate(fileName, QStringLiteral("Is a directory"));
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw CannotCreate(fileName, file.errorString());
    TCheckedSink sink(file);
    // On an exception the save file's destructor removes the temporary file.
    // An encoder that stopped because the file could not take its data
    // reports the system's reason for the file.
    try {
        write(sink);
    } catch (const EPictureError&) {
        if (sink.Failed())
            throw CannotCreate(fileName, sink.Reason());
        throw;
    }
    if (!sink.Flush()) {
        file.cancelWriting();
        throw CannotCreate(fileName, sink.Reason());
    }
    if (!file.commit())
        throw CannotCreate(fileName, file.errorString());
}
