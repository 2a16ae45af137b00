#pragma once
// The window's publish settings kept between runs in the user's settings
// file (an INI file), one value a key under "publish/", each in the form the
// command line takes it ("long-side", "2048", "web"). A value that cannot
// be read (damaged, or of another version) leaves that setting at its
// default; the others are read as kept.

#include "compose/PublishSettings.h"

#include <QString>

// The settings kept in the file; the defaults where it keeps none.
[[nodiscard]] TPublishSettings KeptPublishSettings(const QString& settingsFile);

// Keeps the settings in the file for the next run.
void KeepPublishSettings(const QString& settingsFile, const TPublishSettings& settings);
