/*
 * Decides which names count as pictures and gathers them, from a drop, a folder scan or the
 * command line, into TFileList, which keeps the names, the position on show and the status text.
 * Drop and Take reset the position to 0 and hand back the first name, and Step moves it and hands
 * back the next name to load. The caller brackets each load with LoadStarted and LoadSucceeded,
 * which rebuild the status text.
 */
#include "FileList.h"

#include "NaturalOrder.h"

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
    const qsizetype first = list.size();
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        const QString name = entries.fileName();
        if (name.startsWith(u'.'))
            continue; // hidden on this platform
        if (PassesExtensionTest(name))
            list.append(prefix + name);
    }
    // In the order a file manager shows them, not the file system's.
    SortNaturally(list, first);
}

TFileList::TFileList() { SetStatus(0); }

void TFileList::SetStatus(int n)
{
    // With n = 2, five names and "/p/a.jpg" current, the text reads "[2/5] Loaded file: /p/a.jpg".
    statusText_ = QStringLiteral("[%1/%2] Loaded file: %3").arg(n).arg(names_.size()).arg(currentName_);
}

std::optional<QString> TFileList::Drop(const QStringList& dropped)
{
    names_.clear();
    index_ = 0;
    if (dropped.isEmpty())
        return std::nullopt;
    // Only the first dropped name is tested as a folder; when it is one, the rest of the drop is
    // ignored, and when it is not, a later folder is kept only if its name passes the extension
    // test.
    if (IsFolder(dropped.first())) {
        ScanFolder(dropped.first(), names_);
    } else {
        for (const QString& name : dropped)
            if (PassesExtensionTest(name))
                names_.append(name);
    }
    if (names_.isEmpty())
        return std::nullopt; // the name on show and the status text stay
    return names_.at(index_);
}

std::optional<QString> TFileList::Take(const QStringList& pictures)
{
    names_ = pictures;
    index_ = 0;
    if (names_.isEmpty())
        return std::nullopt; // the name on show and the status text stay
    return names_.at(index_);
}

std::optional<QString> TFileList::Step(int key, Qt::KeyboardModifiers modifiers)
{
    // With three names at index 2, last is 2, so Page Down returns nothing and the index stays.
    if (names_.size() < 2 || (modifiers & Qt::ControlModifier))
        return std::nullopt;
    const int last = static_cast<int>(names_.size()) - 1;
    switch (key) {
    case Qt::Key_PageDown:
        if (index_ >= last)
            return std::nullopt;
        ++index_;
        break;
    case Qt::Key_PageUp:
        if (index_ <= 0)
            return std::nullopt;
        --index_;
        break;
    case Qt::Key_Home:
        index_ = 0;
        break;
    case Qt::Key_End:
        index_ = last;
        break;
    default:
        return std::nullopt;
    }
    return names_.at(index_);
}

void TFileList::LoadStarted()
{
    currentName_.clear();
    SetStatus(index_);
}

void TFileList::LoadSucceeded(const QString& fileName)
{
    currentName_ = fileName;
    SetStatus(index_ + 1);
}

void TFileList::TakeClipboardPicture()
{
    names_.clear();
    index_ = 0;
    currentName_ = kClipboardImageName;
    SetStatus(0);
}

void TFileList::Clear()
{
    names_.clear();
    index_ = 0;
    currentName_.clear();
    SetStatus(0);
}
