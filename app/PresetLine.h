#pragma once
// The command line that gives the copies the window's batch gives, as its
// summary shows it: by the preset loaded, with only the options in which
// the window now differs from it after "--preset NAME".

#include "CommandLine.h"
#include "compose/Compositor.h"
#include "compose/MarkKey.h"

#include <QString>

// The key as the command line names it: "none", "RRGGBB" or
// "RRGGBB --soft-key".
[[nodiscard]] QString KeyOption(const TMarkKey& key);

// The placement the options give a mark: the two margins apart where they
// are given so, else the same margin from each edge the anchor lies on.
[[nodiscard]] TPlacement PlacementOfOptions(const TMarkOptions& options);

// "quillopix --preset web --opacity 200 FILES": the preset and the options
// that differ from it, each of them; empty when a difference has no option
// that undoes the preset's value (its soft key, tiling or coding cannot be
// turned off after it), so that the full options must be given instead.
[[nodiscard]] QString PresetCommandLine(const QString& name, const TMarkOptions& preset, const TMarkOptions& current);

// The options that name the mark as the window holds it: its file, a text
// with its font and looks ("--text '© {artist}' --font 'DejaVu Sans:Bold'
// --outline 202020,6"), or "--mark MARK" for a picture of no file of its own.
[[nodiscard]] QString MarkOptions(const TMarkSettings& mark, const QString& file);
