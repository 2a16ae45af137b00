#pragma once
// Presets: a mark with its placement and looks and the publish settings,
// kept under a name for the next shoot. Each is a readable JSON file of its
// own, NAME.json in the presets folder of the user's configuration
// ("~/.config/Tarvik quillopix+/presets"), with a version field. A preset
// that cannot be read (damaged, or written by a newer version) raises an
// error that says so; no other preset and no other setting is touched.

#include "CommandLine.h"
#include "picture/model/Error.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdio>

// The version of the preset files this program writes, and the newest it
// reads. Version 2 added a text mark, the tiling (with its row shift and
// grid angle), the angle and the default mark; a version 1 file, which
// holds none of them, reads as it always did. A program that reads only
// version 1 refuses a version 2 file instead of laying its mark without
// the text, tiling or angle it holds.
inline constexpr int kPresetVersion = 2;

// The folder of the presets: $XDG_CONFIG_HOME (or ~/.config) and the
// program's name, then "presets".
[[nodiscard]] QString PresetsFolder();

// Why a preset name cannot be used, as the user reads it; empty when it can.
[[nodiscard]] QString PresetNameError(const QString& name);

// The names of the presets: those in the folder and those that come with
// the program ("web"), sorted.
[[nodiscard]] QStringList PresetNames(const QString& folder = PresetsFolder());
// The names of the presets kept as files in the folder, sorted.
[[nodiscard]] QStringList SavedPresetNames(const QString& folder = PresetsFolder());
// Whether the program comes with a preset of the name.
[[nodiscard]] bool IsBuiltInPreset(const QString& name);
// Whether a preset of the name can be loaded: built in, or a file in the folder.
[[nodiscard]] bool PresetExists(const QString& name, const QString& folder = PresetsFolder());

// The preset file of the options' mark, placement, looks and publish
// settings (not what a run does with them: --again, --reencode, --jobs).
// The mark's file is kept with its full name.
[[nodiscard]] QByteArray PresetFile(const TMarkOptions& options);

// The options of a preset file, over the ones given (what the file does
// not hold stays as given). Throws EPictureError with the reason when the
// file is damaged or of a newer version; name is the preset's, for the
// message.
[[nodiscard]] TMarkOptions OptionsOfPreset(const QByteArray& file, const QString& name, TMarkOptions over);

// Reads the preset of the name from the folder, or the program's own of
// that name where the folder has none; throws EPictureError when there is
// neither or it cannot be read.
[[nodiscard]] TMarkOptions LoadPreset(const QString& name, const TMarkOptions& over,
                                      const QString& folder = PresetsFolder());

// Writes the preset under its name in the folder (made where missing),
// whole or not at all, over an earlier preset of that name. Throws
// EPictureError when it cannot.
void SavePreset(const QString& name, const TMarkOptions& options, const QString& folder = PresetsFolder());

// Removes the preset's file from the folder, and the mark picture kept for
// it. Throws EPictureError when there is none, or the preset comes with the
// program (a file of that name is removed; the program's own stays).
void DeletePreset(const QString& name, const QString& folder = PresetsFolder());

// Where a preset keeps its mark when the mark is no file of its own (a
// pasted picture): NAME.mark.png beside the preset.
[[nodiscard]] QString PresetMarkPictureName(const QString& name, const QString& folder = PresetsFolder());

// The command line's preset commands: --list-presets prints the names, one
// a line, to out; --save-preset keeps the options and says where to out.
// Returns the exit status: 0, or 1 with the reason on err.
[[nodiscard]] int ListPresets(std::FILE* out, const QString& folder = PresetsFolder());
[[nodiscard]] int KeepPreset(const QString& name, const TMarkOptions& options, std::FILE* out, std::FILE* err,
                             const QString& folder = PresetsFolder());
