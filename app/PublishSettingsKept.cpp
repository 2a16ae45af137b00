/*
 * Reads and writes the window's publish settings in an INI file through QSettings, one key for
 * each setting. Reading starts from default options and passes each kept value through TakeOption,
 * the command line's own parser, so a kept value is accepted or refused by the same rules as the
 * option. A refused or absent value leaves that setting at its default. Writing stores every
 * setting in that command-line form, and removes the quality and subsampling keys when those are
 * unset, so a later read leaves them at their defaults.
 */
#include "PublishSettingsKept.h"

#include "CommandLine.h"

#include <QSettings>

namespace {
const QString kFolderKey = QStringLiteral("publish/folder");
const QString kNamesKey = QStringLiteral("publish/names");
const QString kSizeKey = QStringLiteral("publish/size");
const QString kSideKey = QStringLiteral("publish/side");
const QString kScaleKey = QStringLiteral("publish/scale");
const QString kFormatKey = QStringLiteral("publish/format");
const QString kQualityKey = QStringLiteral("publish/quality");
const QString kSubsamplingKey = QStringLiteral("publish/subsampling");
const QString kMetadataKey = QStringLiteral("publish/metadata");

// Takes the kept value as the command line takes the option; a value it
// refuses leaves the setting as it was.
void TakeKept(const QSettings& file, const QString& key, const char* option, TMarkOptions& options)
{
    // An absent key gives an invalid QVariant, and the setting stays as it is.
    const QVariant value = file.value(key);
    if (!value.isValid())
        return;
    // TakeOption works on a copy, so anything it changed before refusing the value is thrown away
    // with the copy; an empty reason means the value was taken.
    TMarkOptions taken = options;
    if (TakeOption(QLatin1StringView(option), value.toString(), taken).isEmpty())
        options = std::move(taken);
}
} // namespace

TPublishSettings KeptPublishSettings(const QString& settingsFile)
{
    const QSettings file(settingsFile, QSettings::IniFormat);
    TMarkOptions options;
    TakeKept(file, kFolderKey, "--out", options);
    TakeKept(file, kNamesKey, "--name", options);
    // The side and the share are kept whichever size is chosen, as the
    // dialog keeps them; the size then chooses.
    TakeKept(file, kSideKey, "--long-side", options);
    TakeKept(file, kScaleKey, "--scale", options);
    // Set only after the side and the share are taken, so the kept size is the one that stands; a
    // missing or unknown name gives Full.
    options.publish.size = CopySizeFromName(file.value(kSizeKey).toString()).value_or(TCopySize::Full);
    TakeKept(file, kFormatKey, "--format", options);
    TakeKept(file, kQualityKey, "--quality", options);
    TakeKept(file, kSubsamplingKey, "--subsampling", options);
    TakeKept(file, kMetadataKey, "--metadata", options);
    return options.publish;
}

void KeepPublishSettings(const QString& settingsFile, const TPublishSettings& settings)
{
    QSettings file(settingsFile, QSettings::IniFormat);
    file.setValue(kFolderKey, settings.folder);
    file.setValue(kNamesKey, settings.namePattern);
    file.setValue(kSizeKey, CopySizeName(settings.size));
    file.setValue(kSideKey, settings.sidePixels);
    file.setValue(kScaleKey, settings.sharePercent);
    file.setValue(kFormatKey, settings.format);
    // Without a quality the key is removed rather than left stale, so the next read keeps the
    // default.
    if (settings.quality)
        file.setValue(kQualityKey, *settings.quality);
    else
        file.remove(kQualityKey);
    // Stored as the words --subsampling takes: Full as "444", anything else as "420".
    if (settings.subsampling)
        file.setValue(kSubsamplingKey, *settings.subsampling == TChromaSubsampling::Full ? QStringLiteral("444")
                                                                                         : QStringLiteral("420"));
    else
        file.remove(kSubsamplingKey);
    file.setValue(kMetadataKey, MetadataPolicyName(settings.metadata));
    // Writes the file now rather than when QSettings is destroyed.
    file.sync();
}
