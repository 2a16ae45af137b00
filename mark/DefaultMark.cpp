/*
 * Works out where default.png is read from and written to. DefaultMarkTarget picks the program
 * folder when it is writable or there is no data folder, and the data folder otherwise.
 * DefaultMarkCandidates lists that same target first.
 */
#include "DefaultMark.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
const QString kDefaultMarkName = QStringLiteral("default.png");
}

TMarkFolders DefaultMarkFolders()
{
    return {QCoreApplication::applicationDirPath(),
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)};
}

QString WithSeparator(const QString& folder)
{
    // A folder that already ends in '/' or the native separator is returned as it is, so no
    // separator is doubled.
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QDir::separator()))
        return folder;
    return folder + QLatin1Char('/');
}

QStringList DefaultMarkCandidates(const TMarkFolders& folders, bool programFolderWritable)
{
    QStringList names;
    const QString program = WithSeparator(folders.program) + kDefaultMarkName;
    // An empty data folder yields no candidate, which leaves the program folder as the only name.
    const QString data = folders.data.isEmpty() ? QString() : WithSeparator(folders.data) + kDefaultMarkName;
    if (programFolderWritable || data.isEmpty()) {
        names << program;
        if (!data.isEmpty())
            names << data;
    } else {
        names << data << program;
    }
    return names;
}

QString DefaultMarkTarget(const TMarkFolders& folders, bool programFolderWritable)
{
    if (programFolderWritable || folders.data.isEmpty())
        return WithSeparator(folders.program) + kDefaultMarkName;
    return WithSeparator(folders.data) + kDefaultMarkName;
}

bool FolderWritable(const QString& folder)
{
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}
