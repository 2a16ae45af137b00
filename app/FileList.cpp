#include "FileList.h"

#include "picture/formats/FormatTable.h"
#include "picture/model/FileIO.h"

#include <QDirIterator>
#include <QFileInfo>

bool PassesExtensionTest(const QString& fileName)
{
    const QString ext = ExtractFileExt(fileName);
    if (ext.isEmpty())
        return false;
    return WritableExtensionsText().toUpper().contains(ext.toUpper());
}

bool IsFolder(const QString& fileName)
{
    if (fileName.isEmpty())
        return false;
    return QFileInfo(fileName).isDir();
}

void ScanFolder(const QString& folder, QStringList& list)
{
    QString prefix = folder;
    if (!prefix.endsWith(u'/'))
        prefix += u'/';
    // Unsorted and without stat calls beyond what the filters need: a folder
    // of tens of thousands of entries lists in time proportional to its size.
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        const QString name = entries.fileName();
        if (name.startsWith(u'.'))
            continue; // hidden on this platform
        if (PassesExtensionTest(name))
            list.append(prefix + name);
    }
}
