/*
 * Reads and writes settings in one INI file, using a new QSettings for each call. Also picks start
 * folders that still exist.
 */
#include "UserSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

QString UserSettingsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/quillopix.conf");
}

QVariant UserSetting(const QString& key, const QVariant& fallback)
{
    const QSettings settings(UserSettingsFile(), QSettings::IniFormat);
    return settings.value(key, fallback);
}

void SetUserSetting(const QString& key, const QVariant& value)
{
    QSettings settings(UserSettingsFile(), QSettings::IniFormat);
    settings.setValue(key, value);
    // Syncing at once writes the value to the file, so the next call's new QSettings reads it
    // back.
    settings.sync();
}

QString PicturesFolder()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return !pictures.isEmpty() && QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
}

QString RememberedFolder(const QString& key)
{
    const QString remembered = UserSetting(key).toString();
    // A remembered folder that was removed, or is no longer a folder, falls back to the pictures
    // folder.
    return !remembered.isEmpty() && QFileInfo(remembered).isDir() ? remembered : PicturesFolder();
}
