#pragma once
// The user's settings, kept between runs in one INI file in the user's
// configuration folder (~/.config/Tarvik quillopix+/quillopix.conf), and the
// folders that the file dialogs start in when nothing is remembered yet.

#include <QString>
#include <QVariant>

// The settings file's full name.
[[nodiscard]] QString UserSettingsFile();

// A remembered value, or fallback when none is.
[[nodiscard]] QVariant UserSetting(const QString& key, const QVariant& fallback = {});
void SetUserSetting(const QString& key, const QVariant& value);

// The user's pictures folder ("Pictures" in the home folder), or the home
// folder when there is none.
[[nodiscard]] QString PicturesFolder();

// The folder remembered under the key when it still exists, else the
// pictures folder.
[[nodiscard]] QString RememberedFolder(const QString& key);
