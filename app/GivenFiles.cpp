#include "GivenFiles.h"

#include "FileList.h"
#include "NaturalOrder.h"
#include "picture/formats/FormatTable.h"
#include "picture/model/FileIO.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

namespace {
[[nodiscard]] QString FullName(const QString& input) { return QDir::cleanPath(QFileInfo(input).absoluteFilePath()); }

// Appends the folder's pictures that are not hidden, in natural name order,
// and counts its other files.
void ScanForPictures(const QString& folder, QStringList& pictures, qsizetype& passedOver)
{
    const qsizetype first = pictures.size();
    QDirIterator entries(folder, QDir::Files | QDir::Hidden | QDir::System);
    while (entries.hasNext()) {
        entries.next();
        if (entries.fileName().startsWith(u'.'))
            continue; // hidden on this platform
        if (IsReadablePictureName(entries.fileName()))
            pictures << entries.filePath();
        else
            ++passedOver;
    }
    SortNaturally(pictures, first);
}
} // namespace

bool IsReadablePictureName(const QString& fileName)
{
    return ReadableExtension(QStringView(ExtractFileExt(fileName)).mid(1));
}

TGivenFiles PicturesOf(const QStringList& inputs)
{
    TGivenFiles given;
    QStringList found;
    for (const QString& input : inputs) {
        if (IsFolder(input))
            ScanForPictures(FullName(input), found, given.passedOver);
        else if (IsReadablePictureName(input))
            found << FullName(input);
        else
            given.notPictures << input;
    }
    // A file named and found in a folder named too is marked once.
    QSet<QString> seen;
    for (const QString& name : found)
        if (!seen.contains(name)) {
            seen.insert(name);
            given.pictures << name;
        }
    return given;
}
