#pragma once
// The command line's options for a text mark and for tiling and turning
// any mark: their values read into the options, and the notes a run gives
// about them (the font that stands in for one the system lacks).

#include "compose/TextMark.h"
#include "compose/Tiling.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

enum class TTextMarkOption : std::uint8_t { Text, Font, Color, Outline, Shadow, Align, Tile, Angle };

// What these options set.
struct TTextMarkChoices {
    TTextMark text;      // its text empty: no text mark
    TTiling tiling;      // shown when --tile was given
    double degrees = 0;  // --angle
    bool gridAngleGiven = false; // --tile gave the grid's angle: --angle leaves it
    QStringList given;   // the text-only options given ("--font", ...), for the check that --text is there
};

// Takes one option's value; an error text, as the usage error shows it, when it is bad.
[[nodiscard]] QString TakeTextMarkValue(TTextMarkOption option, const QString& name, const QString& value,
                                        TTextMarkChoices& choices);

// Whether the argument is a value of --tile ("ACROSS,DOWN[,SHIFT[,ANGLE]]"),
// so that "--tile 40,60" takes it and "--tile photos/" does not.
[[nodiscard]] bool LooksLikeTileSpacing(const QString& argument);

// What is wrong with the choices as a whole (text-only options without
// --text, unknown fields in the text); empty when nothing is.
[[nodiscard]] QString TextMarkChoicesError(const TTextMarkChoices& choices);

// The note a run prints when the font asked for is not on the system:
// "the font "Foo" is not on this system; "DejaVu Sans Book" is used
// instead". Empty when the font is there, or none was asked for.
[[nodiscard]] QString FontStandInNote(const TTextMark& text);

// The lines --help gives these options.
[[nodiscard]] QString TextMarkUsage();

// The options that turn and tile a mark as given (" --tile 50,50 --angle
// 15"; the row shift and the grid's angle only where they are not the
// defaults), with a space before each; empty for an upright mark laid once.
[[nodiscard]] QString TurnAndTileOptions(double degrees, const TTiling& tiling);
