#include "saving_names.h"

#include "picture/formats/FormatTable.h"
#include "picture/model/FileIO.h"

#include <QFileInfo>
#include <QStringList>

QString WritableExtension(const QString& fileName)
{
    const QString ext = ExtractFileExt(fileName).toLower();
    if (ext.size() < 2)
        return {};
    return WriterForExtension(QStringView(ext).mid(1)) ? ext : QString();
}

QString ReplaceExtension(const QString& fileName, const QString& ext)
{
    return fileName.left(fileName.size() - ExtractFileExt(fileName).size()) + ext;
}

QString NumberedFileName(const QString& fileName)
{
    // Anything already there, a folder too, makes a name taken: a folder
    // cannot be written over, so "Save" must look further.
    if (!QFileInfo::exists(fileName))
        return fileName;
    const QString ext = ExtractFileExt(fileName);
    const QString stem = fileName.left(fileName.size() - ext.size());
    for (qint64 n = 1;; ++n) {
        const QString candidate = stem + QStringLiteral("[%1]%2").arg(n).arg(ext);
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}
