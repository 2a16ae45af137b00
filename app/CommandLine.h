#pragma once
// The program's command line: without arguments the desktop program; with
// files or folders the desktop program with the pictures among them in its
// file list; with --mark (a picture) or --text (a text) a batch that marks
// them without any window.

#include "TextMarkOptions.h"
#include "compose/Placement.h"
#include "compose/PublishSettings.h"

#include <QRgb>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

enum class TStartMode : std::uint8_t {
    Window,   // the desktop program, with the pictures among the inputs (if any)
    Help,     // print the usage and exit
    Version,  // print the version and exit
    Mark,     // mark the inputs without a window
    SavePreset,  // save the options as a preset and exit
    ListPresets, // print the presets' names and exit
    BadUsage, // print the error and exit with 2
};

enum class TKeyChoice : std::uint8_t {
    Auto,   // the mark's key colour, unless it has its own alpha
    None,   // no colour keyed out
    Colour, // the given colour keyed out
};

struct TMarkOptions {
    QString mark;
    TAnchor anchor = TAnchor::BottomRight;
    double marginPercent = 3;  // of the picture's shorter side
    // When given ("--margin X,Y"), the margins across and down apart, as a
    // placement by eye has them; in the middle column or row an offset from
    // the centre line. Else marginPercent from the anchor's edges.
    std::optional<double> marginDownPercent;
    double sizePercent = 25;   // the mark's width, of the picture's shorter side
    int opacity = 255;         // 0 to 255
    TKeyChoice key = TKeyChoice::Auto;
    QRgb keyColour = 0;
    bool softKey = false;
    // Where the copies go, their names, size, format, coding and metadata
    // (--strip-metadata is --metadata none).
    TPublishSettings publish;
    bool again = false; // mark what was marked before too: copies, and the files they came from
    bool reencode = false; // JPEG copies decoded and encoded whole, not in the photo's own blocks
    int jobs = 0; // pictures in flight at once; 0: one per core
    TTextMarkChoices textMark; // --text and its looks, --tile, --angle
    // The mark is the user's default mark (the mark window's "Save as
    // default"), looked for when the run starts: what a preset without a
    // mark of its own takes where neither --mark nor --text is given.
    bool defaultMark = false;
    // A preset's folder without a full path lies below the one folder given
    // to mark, or below the current folder when files are given; --out
    // takes the current folder as always.
    bool folderBelowInput = false;
};

struct TCommandLine {
    TStartMode mode = TStartMode::Window;
    TMarkOptions options;
    QStringList inputs; // files and folders, as given
    QString error;      // what is wrong, for BadUsage
    QString preset;     // the preset loaded, if any
    QString savePreset; // the name to keep the options under, if any
};

// Reads the arguments that follow the program's name. Options take their
// value as the next argument or after "="; "--" ends the options.
[[nodiscard]] TCommandLine ParseCommandLine(const QStringList& arguments);

// Takes the value of one option that takes a value ("--anchor", "top")
// into the options; what is wrong with it as the user reads it, or empty.
[[nodiscard]] QString TakeOption(const QString& name, const QString& value, TMarkOptions& options);

// A value as a shell reads it back: as it is, or in single quotes where it
// holds a space, a quote or a character the shell treats specially.
[[nodiscard]] QString ShellQuoted(const QString& value);

// A colour as --key and the text options take it: six hexadecimal digits,
// RRGGBB.
[[nodiscard]] QString RgbDigits(QRgb colour);

// The key as --key names it: "auto", "none" or "RRGGBB".
[[nodiscard]] QString KeyChoiceText(const TMarkOptions& options);

// The options that place a mark as the placement does, for a script:
// "--anchor bottom-right --margin 3.1,2.8 --size 25 --opacity 180 --key none".
[[nodiscard]] QString PlacementOptions(const TPlacement& placement, int opacity, const QString& key);

// The options that publish copies as the settings do, each after a space,
// where they differ from the command line's defaults; the metadata policy
// always: " --out web --long-side 2048 --format jpg --metadata web".
[[nodiscard]] QString PublishOptions(const TPublishSettings& settings);

// The text --help prints.
[[nodiscard]] QString UsageText();

// The line --version prints: "quillopix 1.0.0".
[[nodiscard]] QString VersionText();
