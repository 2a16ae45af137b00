#include "GivenFiles.h"

#include "FileList.h"
#include "NaturalOrder.h"
#include "picture/formats/FormatTable.h"
#include "picture/model/FileIO.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <vector>

namespace {
[[nodiscard]] QString FullName(const QString& input) { return QDir::cleanPath(QFileInfo(input).absoluteFilePath()); }

// A picture found, and its folder relative to the folder given.
struct TFound {
    QString name;
    QString subfolder;
};

// Appends the folder's pictures that are not hidden, in natural name order,
// and counts its other files; with subfolders, those of every subfolder that
// is not hidden and not leftOut, after the folder's own.
void ScanForPictures(const QString& root, const QString& folder, TFolderScan scan, const QString& leftOut,
                     std::vector<TFound>& found, qsizetype& passedOver)
{
    const QString subfolder = folder == root ? QString() : QDir(root).relativeFilePath(folder);
    const std::size_t first = found.size();
    QDirIterator entries(folder, QDir::Files | QDir::Hidden | QDir::System);
    while (entries.hasNext()) {
        entries.next();
        if (entries.fileName().startsWith(u'.'))
            continue; // hidden on this platform
        if (IsReadablePictureName(entries.fileName()))
            found.push_back({entries.filePath(), subfolder});
        else
            ++passedOver;
    }
    std::sort(found.begin() + static_cast<std::ptrdiff_t>(first), found.end(),
              [](const TFound& a, const TFound& b) { return NaturallyBefore(a.name, b.name); });
    if (scan == TFolderScan::TopOnly)
        return;
    QStringList inner = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    SortNaturally(inner);
    for (const QString& name : inner) {
        const QString path = FullName(folder + u'/' + name);
        if (!name.startsWith(u'.') && path != leftOut)
            ScanForPictures(root, path, scan, leftOut, found, passedOver);
    }
}
} // namespace

bool IsReadablePictureName(const QString& fileName)
{
    return ReadableExtension(QStringView(ExtractFileExt(fileName)).mid(1));
}

TGivenFiles PicturesOf(const QStringList& inputs, TFolderScan scan, const QString& leftOut)
{
    TGivenFiles given;
    std::vector<TFound> found;
    const QString leftOutFolder = leftOut.isEmpty() ? QString() : FullName(leftOut);
    for (const QString& input : inputs) {
        if (IsFolder(input)) {
            const QString root = FullName(input);
            ScanForPictures(root, root, scan, leftOutFolder, found, given.passedOver);
        } else if (IsReadablePictureName(input)) {
            found.push_back({FullName(input), {}});
        } else {
            given.notPictures << input;
        }
    }
    // A file named and found in a folder named too is marked once.
    QSet<QString> seen;
    for (const TFound& picture : found)
        if (!seen.contains(picture.name)) {
            seen.insert(picture.name);
            given.pictures << picture.name;
            given.subfolders << picture.subfolder;
        }
    return given;
}
