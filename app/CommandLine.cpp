/*
 * Turns the program's arguments into a TCommandLine: a start mode, the inputs, an error text on
 * bad usage, and the mark and publishing options. It also turns settings back into option text, so
 * a run can be repeated from a shell. ParseCommandLine walks the arguments once, looks each name
 * up in kOptions and hands values to TakeValue, which checks ranges and fills TMarkOptions. A
 * loaded preset replaces the options gathered so far. After the walk it settles help, version, the
 * preset list, picture-versus-text conflicts and finally the mode.
 */
#include "CommandLine.h"

#include "PublishPresets.h"
#include "picture/formats/FormatTable.h"
#include "picture/model/SizeLimits.h"

#include <QRegularExpression>

#include <optional>

#ifndef QPX_VERSION
// A build that does not define QPX_VERSION reports the version as unknown, so VersionText always
// has something to print.
#define QPX_VERSION "unknown"
#endif

namespace {
// Options that take a value, and the switches.
enum class TOption : std::uint8_t {
    Mark,
    Anchor,
    Margin,
    Size,
    Opacity,
    Key,
    Jobs,
    Out,
    Name,
    LongSide,
    ShortSide,
    Scale,
    Format,
    Quality,
    Subsampling,
    Metadata,
    Preset,
    SavePreset,
    ListPresets,
    SoftKey,
    StripMetadata,
    Again,
    Reencode,
    Text,
    Font,
    Color,
    Outline,
    Shadow,
    Align,
    Tile,
    Angle,
    Help,
    Version,
};

// One row of the option table: the exact spelling, the option it names, and whether a value
// follows, either after = or as the next argument.
struct TOptionName {
    const char* name;
    TOption option;
    bool takesValue;
};

// Lookup is by exact spelling, so -h is its own row beside --help. --tile is listed as taking no
// value, yet ParseCommandLine lets it take an optional spacing.
constexpr TOptionName kOptions[] = {
    {"--mark", TOption::Mark, true},       {"--anchor", TOption::Anchor, true},
    {"--margin", TOption::Margin, true},   {"--size", TOption::Size, true},
    {"--opacity", TOption::Opacity, true}, {"--key", TOption::Key, true},
    {"--jobs", TOption::Jobs, true},       {"--out", TOption::Out, true},
    {"--name", TOption::Name, true},       {"--long-side", TOption::LongSide, true},
    {"--short-side", TOption::ShortSide, true}, {"--scale", TOption::Scale, true},
    {"--format", TOption::Format, true},   {"--quality", TOption::Quality, true},
    {"--subsampling", TOption::Subsampling, true}, {"--metadata", TOption::Metadata, true},
    {"--preset", TOption::Preset, true},   {"--save-preset", TOption::SavePreset, true},
    {"--list-presets", TOption::ListPresets, false},
    {"--soft-key", TOption::SoftKey, false},
    {"--strip-metadata", TOption::StripMetadata, false}, {"--again", TOption::Again, false},
    {"--reencode", TOption::Reencode, false},
    {"--text", TOption::Text, true},       {"--font", TOption::Font, true},
    {"--color", TOption::Color, true},     {"--outline", TOption::Outline, true},
    {"--shadow", TOption::Shadow, true},   {"--align", TOption::Align, true},
    {"--tile", TOption::Tile, false},      {"--angle", TOption::Angle, true},
    {"--help", TOption::Help, false},      {"-h", TOption::Help, false},
    {"--version", TOption::Version, false},
};

// A linear scan of kOptions by exact, case-sensitive match. An abbreviation such as --mar, or
// another letter case, finds nothing, and the caller reports an unknown option.
[[nodiscard]] const TOptionName* FindOption(const QString& name)
{
    for (const TOptionName& o : kOptions)
        if (name == QLatin1StringView(o.name))
            return &o;
    return nullptr;
}

// A number within [lowest, highest]; margins given across and down apart may
// be negative (a mark hanging over an edge, or left of the centre line).
[[nodiscard]] std::optional<double> Number(const QString& text, double lowest, double highest)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    // The range test is negated so that a NaN, which compares false with everything, is turned
    // away too. For Number("150", 0, 100) the test fails and nullopt comes back.
    if (!ok || !(value >= lowest && value <= highest))
        return std::nullopt;
    return value;
}

// Both bounds are inclusive: Whole("255", 0, 255) gives 255 and Whole("256", 0, 255) gives
// nullopt. Text such as 12.5, or a value beyond int, makes toInt fail.
[[nodiscard]] std::optional<int> Whole(const QString& text, int smallest, int largest)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < smallest || value > largest)
        return std::nullopt;
    return value;
}

// Takes one option's value into the options; an error text when it is bad.
[[nodiscard]] QString TakeValue(TOption option, const QString& name, const QString& value, TMarkOptions& options)
{
    // Builds the common error text from the option as spelled and the value as given, for example:
    // --opacity takes a whole number from 0 to 255, not "300".
    const auto bad = [&](const char* wanted) {
        return QStringLiteral("%1 takes %2, not \"%3\"").arg(name, QLatin1StringView(wanted), value);
    };
    // An empty return means the value was taken; any other text is the error that ParseCommandLine
    // reports as bad usage.
    switch (option) {
    case TOption::Mark:
        // Only an empty value, as from --mark=, is refused here. Any other text is kept as the
        // mark's file name without checking that the file exists.
        if (value.isEmpty())
            return bad("the name of the mark's picture file");
        options.mark = value;
        // Naming a mark file turns the default mark off. ParseCommandLine checks later that a text
        // mark was not also given.
        options.defaultMark = false;
        return {};
    case TOption::Anchor:
        if (const std::optional<TAnchor> anchor = AnchorFromName(value)) {
            options.anchor = *anchor;
            return {};
        }
        return bad("top-left, top, top-right, left, centre, right, bottom-left, bottom or bottom-right");
    case TOption::Margin: {
        // A single number is the margin from the anchor's edges, 0 to 100. It also clears any
        // separate down margin left by an earlier pair, for instance from a preset. Two
        // comma-separated numbers set across and down apart, each within -1000 to 1000, so 5,-10
        // gives across 5 and down -10. Three or more parts, or any part out of range, fall through
        // to the error.
        const QStringList parts = value.split(u',');
        if (parts.size() == 1) {
            if (const std::optional<double> p = Number(value, 0, 100)) {
                options.marginPercent = *p;
                options.marginDownPercent.reset();
                return {};
            }
        } else if (parts.size() == 2) {
            const std::optional<double> across = Number(parts[0], -1000, 1000);
            const std::optional<double> down = Number(parts[1], -1000, 1000);
            if (across && down) {
                options.marginPercent = *across;
                options.marginDownPercent = *down;
                return {};
            }
        }
        return bad("a percentage of the picture's shorter side from 0 to 100, or two as ACROSS,DOWN");
    }
    case TOption::Size:
        // Zero passes Number's range but fails the *p > 0 test, so sizes run over (0, 1000]: 0.5
        // is taken and 0 is not.
        if (const std::optional<double> p = Number(value, 0, 1000); p && *p > 0) {
            options.sizePercent = *p;
            return {};
        }
        return bad("a percentage of the picture's shorter side above 0, up to 1000");
    case TOption::Opacity:
        if (const std::optional<int> o = Whole(value, 0, 255)) {
            options.opacity = *o;
            return {};
        }
        return bad("a whole number from 0 to 255");
    case TOption::Key:
        if (value == QLatin1StringView("auto")) {
            options.key = TKeyChoice::Auto;
            return {};
        }
        if (value == QLatin1StringView("none")) {
            options.key = TKeyChoice::None;
            return {};
        }
        {
            bool ok = false;
            // Any other value must be exactly six hexadecimal digits. toUInt with base 16 reads
            // the number and the size test refuses shorter or longer text, so ff8000 is taken
            // while fff or 0ff8000 is not.
            const uint colour = value.toUInt(&ok, 16);
            if (value.size() == 6 && ok) {
                options.key = TKeyChoice::Colour;
                // The colour is rebuilt from its three channels, so the stored QRgb has alpha 255
                // whatever the parse gave.
                options.keyColour = qRgb(qRed(colour), qGreen(colour), qBlue(colour));
                return {};
            }
        }
        return bad("auto, none or a colour as six hexadecimal digits, RRGGBB");
    case TOption::Jobs:
        if (const std::optional<int> j = Whole(value, 1, 256)) {
            options.jobs = *j;
            return {};
        }
        return bad("a whole number from 1 to 256");
    case TOption::Out:
        if (value.isEmpty())
            return bad("the folder the copies go into");
        options.publish.folder = value;
        options.folderBelowInput = false;
        return {};
    case TOption::Name:
        // The checker's own message is prefixed with the option as spelled, as in "--name: …",
        // instead of being wrapped by bad().
        if (const QString error = NamePatternError(value); !error.isEmpty())
            return QStringLiteral("%1: %2").arg(name, error);
        options.publish.namePattern = value;
        return {};
    case TOption::LongSide:
    case TOption::ShortSide:
        // One case serves both sides. Which of the two was given decides TCopySize, and the pixel
        // count is bounded by kMaxPictureSide.
        if (const std::optional<int> side = Whole(value, 1, static_cast<int>(kMaxPictureSide))) {
            options.publish.size = option == TOption::LongSide ? TCopySize::LongSide : TCopySize::ShortSide;
            options.publish.sidePixels = *side;
            return {};
        }
        return bad("a number of pixels from 1 to 65535");
    case TOption::Scale:
        if (const std::optional<double> p = Number(value, 0, 100); p && *p > 0) {
            options.publish.size = TCopySize::Share;
            options.publish.sharePercent = *p;
            return {};
        }
        return bad("a percentage of the picture's size above 0, up to 100");
    case TOption::Format:
        // WritableFormatNamed gives an empty string for a format the program cannot write. Its
        // result, not the text as typed, is what gets stored.
        if (!WritableFormatNamed(value).isEmpty()) {
            options.publish.format = WritableFormatNamed(value);
            return {};
        }
        return QStringLiteral("%1 takes a format this program writes (%2), not \"%3\"")
            .arg(name, WritableExtensionsText(), value);
    case TOption::Quality:
        if (const std::optional<int> q = Whole(value, 1, 100)) {
            options.publish.quality = *q;
            return {};
        }
        return bad("a whole number from 1 to 100");
    case TOption::Subsampling:
        // Only these two spellings are taken: 420 stores Half and 444 stores Full. Anything else,
        // such as 4:2:0 or 422, falls to the error.
        if (value == QLatin1StringView("420") || value == QLatin1StringView("444")) {
            options.publish.subsampling =
                value == QLatin1StringView("420") ? TChromaSubsampling::Half : TChromaSubsampling::Full;
            return {};
        }
        return bad("420 or 444");
    case TOption::Metadata:
        // --strip-metadata writes the same field directly in ParseCommandLine, so of the two, the
        // one given later counts.
        if (const std::optional<TMetadataPolicy> policy = MetadataPolicyFromName(value)) {
            options.publish.metadata = *policy;
            return {};
        }
        return bad("all, web, credits or none");
    case TOption::Preset:
    case TOption::SavePreset:
    case TOption::ListPresets:
    case TOption::Text:
        // --text turns the default mark off, as --mark does, before its value is checked.
        // TakeTextMarkValue then stores the value into the text mark's settings.
        options.defaultMark = false;
        return TakeTextMarkValue(TTextMarkOption::Text, name, value, options.textMark);
    case TOption::Font: return TakeTextMarkValue(TTextMarkOption::Font, name, value, options.textMark);
    case TOption::Color: return TakeTextMarkValue(TTextMarkOption::Color, name, value, options.textMark);
    case TOption::Outline: return TakeTextMarkValue(TTextMarkOption::Outline, name, value, options.textMark);
    case TOption::Shadow: return TakeTextMarkValue(TTextMarkOption::Shadow, name, value, options.textMark);
    case TOption::Align: return TakeTextMarkValue(TTextMarkOption::Align, name, value, options.textMark);
    case TOption::Tile: return TakeTextMarkValue(TTextMarkOption::Tile, name, value, options.textMark);
    case TOption::Angle: return TakeTextMarkValue(TTextMarkOption::Angle, name, value, options.textMark);
    // Switches carry no value. ParseCommandLine sets them itself, and neither it nor TakeOption
    // passes them here, so these cases only leave the switch.
    case TOption::SoftKey:
    case TOption::StripMetadata:
    case TOption::Again:
    case TOption::Reencode:
    case TOption::Help:
    case TOption::Version: break;
    }
    return {};
}

// The anchor a tiled mark's grid runs through unless the command line or a
// preset places the mark: the picture's centre.
void CentreTheGridUnlessPlaced(TMarkOptions& options, const QStringList& given, bool presetPlaces)
{
    // Returns early when no tile grid is shown, when a preset is in force, or when --anchor or
    // --margin is among the options given. Otherwise the grid runs through the centre with no
    // margin. So --text X --tile centres the grid, while --tile --anchor top-left keeps the anchor
    // asked for.
    if (!options.textMark.tiling.shown || presetPlaces || given.contains(QStringLiteral("--anchor")) ||
        given.contains(QStringLiteral("--margin")))
        return;
    options.anchor = TAnchor::Centre;
    options.marginPercent = 0;
}
} // namespace

// Checks and stores one option from its spelling and value, outside a full command line. Unknown
// names, switches and the two preset options all give "unknown option", so --soft-key or --preset
// web is refused here. Only value-taking options reach TakeValue.
QString TakeOption(const QString& name, const QString& value, TMarkOptions& options)
{
    const TOptionName* option = FindOption(name);
    if (!option || !option->takesValue || option->option == TOption::Preset || option->option == TOption::SavePreset)
        return QStringLiteral("unknown option %1").arg(name);
    return TakeValue(option->option, name, value, options);
}

TCommandLine ParseCommandLine(const QStringList& arguments)
{
    TCommandLine line;
    // Help, version and the preset list are only recorded during the walk. Any bad-usage error in
    // the arguments returns first, so --help --bogus reports the unknown option, not the help.
    bool help = false;
    bool version = false;
    QStringList markOnly; // options given that only a batch takes
    QStringList marksGiven; // --mark and --text as given, not by a preset
    QString sizeGiven;    // the option that gave the copies' size
    bool listPresets = false;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // A plain word, a lone - and everything after -- are inputs, so a file named -x can be
        // given as -- -x.
        if (optionsEnded || !argument.startsWith(u'-') || argument == QLatin1StringView("-")) {
            line.inputs << argument;
            continue;
        }
        if (argument == QLatin1StringView("--")) {
            optionsEnded = true;
            continue;
        }
        // The --name=value form splits at the first =, so --name={name}=x gives the value
        // {name}=x.
        const qsizetype equals = argument.indexOf(u'=');
        const QString name = equals < 0 ? argument : argument.left(equals);
        const TOptionName* option = FindOption(name);
        if (!option) {
            line.mode = TStartMode::BadUsage;
            line.error = QStringLiteral("unknown option %1").arg(name);
            return line;
        }
        // A switch written with = is an error, except --tile, whose =ACROSS,DOWN is its optional
        // spacing.
        if (!option->takesValue && equals >= 0 && option->option != TOption::Tile) {
            line.mode = TStartMode::BadUsage;
            line.error = QStringLiteral("%1 takes no value").arg(name);
            return line;
        }
        if (option->option == TOption::Help || option->option == TOption::Version) {
            (option->option == TOption::Help ? help : version) = true;
            continue;
        }
        if (option->option == TOption::ListPresets) {
            listPresets = true;
            continue;
        }
        // markOnly gathers every option given except --mark, --text and --preset, repeats and
        // --save-preset included. It feeds the "needs --mark or --text" error and the grid's
        // centring.
        if (option->option != TOption::Mark && option->option != TOption::Preset && option->option != TOption::Text)
            markOnly << name;
        if (option->option == TOption::Mark || option->option == TOption::Text)
            marksGiven << name;
        if (option->option == TOption::Tile) {
            // Its spacing is optional: after "=", or as the next argument
            // when that reads as ACROSS,DOWN.
            QString spacing;
            if (equals >= 0)
                spacing = argument.mid(equals + 1);
            else if (i + 1 < arguments.size() && LooksLikeTileSpacing(arguments[i + 1]))
                spacing = arguments[++i];
            // The spacing, empty when none was given, goes through TakeValue's Tile case on to
            // TakeTextMarkValue.
            if (QString error = TakeValue(option->option, name, spacing, line.options); !error.isEmpty()) {
                line.mode = TStartMode::BadUsage;
                line.error = std::move(error);
                return line;
            }
            continue;
        }
        if (option->option == TOption::LongSide || option->option == TOption::ShortSide ||
            option->option == TOption::Scale) {
            // The same size option may be repeated, and the later value wins, but two different
            // ones are refused. --long-side 800 --long-side 1024 is taken; --long-side 800 --scale
            // 50 is bad usage.
            if (!sizeGiven.isEmpty() && sizeGiven != name) {
                line.mode = TStartMode::BadUsage;
                line.error = QStringLiteral("%1 and %2 both give the copies' size; give one").arg(sizeGiven, name);
                return line;
            }
            sizeGiven = name;
        }
        // A switch sets its field without consuming the next argument.
        if (!option->takesValue) {
            switch (option->option) {
            case TOption::SoftKey: line.options.softKey = true; break;
            case TOption::StripMetadata: line.options.publish.metadata = TMetadataPolicy::None; break;
            case TOption::Again: line.options.again = true; break;
            case TOption::Reencode: line.options.reencode = true; break;
            default: break;
            }
            continue;
        }
        QString value;
        if (equals >= 0) {
            value = argument.mid(equals + 1);
        } else if (i + 1 < arguments.size()) {
            value = arguments[++i];
        } else {
            line.mode = TStartMode::BadUsage;
            line.error = QStringLiteral("%1 needs a value").arg(name);
            return line;
        }
        if (option->option == TOption::Preset || option->option == TOption::SavePreset) {
            // A preset's values are taken where it stands: the options after
            // it override them.
            try {
                if (option->option == TOption::Preset) {
                    // LoadPreset receives the options gathered so far, and its result replaces
                    // line.options whole. The options after --preset are then applied on top of
                    // it.
                    line.options = LoadPreset(value, line.options);
                    line.preset = value;
                    sizeGiven.clear(); // a size after the preset takes over from its own
                } else if (const QString error = PresetNameError(value); !error.isEmpty()) {
                    throw EPictureError(error);
                } else {
                    line.savePreset = value;
                }
            } catch (const EPictureError& e) {
                // An EPictureError from loading the preset or from a bad preset name ends the
                // parse as bad usage, with the option's spelling in front of the message.
                line.mode = TStartMode::BadUsage;
                line.error = QStringLiteral("%1: %2").arg(name, e.Message());
                return line;
            }
            continue;
        }
        if (QString error = TakeValue(option->option, name, value, line.options); !error.isEmpty()) {
            line.mode = TStartMode::BadUsage;
            line.error = std::move(error);
            return line;
        }
    }
    // Help outranks version, and version outranks the preset list. Each ends the parse without
    // checking marks or inputs.
    if (help) {
        line.mode = TStartMode::Help;
        return line;
    }
    if (version) {
        line.mode = TStartMode::Version;
        return line;
    }
    if (listPresets) {
        line.mode = TStartMode::ListPresets;
        return line;
    }
    // A mark given on the command line takes over from a preset's mark of
    // the other kind.
    if (marksGiven.contains(QStringLiteral("--mark")) && !marksGiven.contains(QStringLiteral("--text")))
        line.options.textMark.text.text.clear();
    else if (marksGiven.contains(QStringLiteral("--text")) && !marksGiven.contains(QStringLiteral("--mark")))
        line.options.mark.clear();
    // From here on, a text mark means non-empty text. With both --mark and --text given, neither
    // was cleared above, so the check below refuses the pair.
    const bool text = !line.options.textMark.text.text.isEmpty();
    if (!line.options.mark.isEmpty() && text) {
        line.mode = TStartMode::BadUsage;
        line.error = QStringLiteral("--mark and --text cannot be given together: the mark is a picture or a text");
        return line;
    }
    // The text mark's settings are judged as a whole, after every option and preset has been
    // applied.
    if (QString error = TextMarkChoicesError(line.options.textMark); !error.isEmpty()) {
        line.mode = TStartMode::BadUsage;
        line.error = std::move(error);
        return line;
    }
    // With no mark of any kind and no default mark, the run is not a batch. Mark-only options are
    // then bad usage, naming the first one given; otherwise the line returns with its mode
    // unchanged and its inputs kept.
    if (line.options.mark.isEmpty() && !text && !line.options.defaultMark) {
        if (!markOnly.isEmpty()) {
            line.mode = TStartMode::BadUsage;
            line.error = QStringLiteral("%1 needs --mark or --text").arg(markOnly.first());
        }
        return line;
    }
    // A preset keeps the grid where a run of the same options lays it.
    CentreTheGridUnlessPlaced(line.options, markOnly, !line.preset.isEmpty());
    // --save-preset without inputs only saves. With inputs the batch runs, and savePreset stays
    // set on the line.
    if (line.inputs.isEmpty() && !line.savePreset.isEmpty()) {
        line.mode = TStartMode::SavePreset;
        return line;
    }
    // With only the default mark and no inputs, the error names --preset. A picture mark makes it
    // name --mark, a text mark --text.
    if (line.inputs.isEmpty()) {
        line.mode = TStartMode::BadUsage;
        // Without --mark or --text, the preset's default mark asked for them.
        const QString asking = text                          ? QStringLiteral("--text")
                               : line.options.mark.isEmpty() ? QStringLiteral("--preset")
                                                             : QStringLiteral("--mark");
        line.error = QStringLiteral("%1 needs files or folders to mark").arg(asking);
        return line;
    }
    line.mode = TStartMode::Mark;
    return line;
}

// Writes a placement back as options, turning fractions into percents with two decimals. A marginX
// of 0.03 becomes 3.00, and the width fraction becomes --size, so 0.25 gives --size 25.00.
QString PlacementOptions(const TPlacement& placement, int opacity, const QString& key)
{
    const auto percent = [](double fraction) { return QString::number(fraction * 100, 'f', 2); };
    return QStringLiteral("--anchor %1 --margin %2,%3 --size %4 --opacity %5 --key %6")
        .arg(AnchorName(placement.anchor), percent(placement.marginX), percent(placement.marginY),
             percent(placement.width))
        .arg(opacity)
        .arg(key);
}

QString ShellQuoted(const QString& value)
{
    // The value is returned as it stands when it holds no whitespace and none of the characters a
    // POSIX shell treats specially. An empty value is always quoted, or it would vanish from the
    // command line.
    if (!value.isEmpty() && !value.contains(QRegularExpression(QStringLiteral("[\\s'\"$`\\\\*?\\[\\]{}()&;|<>!#~]"))))
        return value;
    // Single quotes make the shell read everything literally, but a quote cannot appear inside
    // them. Each one is therefore closed, escaped and reopened as '\'', so it's becomes 'it'\''s'.
    return u'\'' + QString(value).replace(u'\'', QStringLiteral("'\\''")) + u'\'';
}

// Six uppercase, zero-padded hexadecimal digits with alpha masked off: qRgb(0, 128, 255) gives
// 0080FF, the form --key reads back.
QString RgbDigits(QRgb colour) { return QStringLiteral("%1").arg(colour & RGB_MASK, 6, 16, QLatin1Char('0')).toUpper(); }

QString KeyChoiceText(const TMarkOptions& options)
{
    // Gives the same three forms TakeValue parses for --key, so the text can be passed back. An
    // enum value outside the three gives an empty string.
    switch (options.key) {
    case TKeyChoice::Auto: return QStringLiteral("auto");
    case TKeyChoice::None: return QStringLiteral("none");
    case TKeyChoice::Colour: return RgbDigits(options.keyColour);
    }
    return {};
}

QString PublishOptions(const TPublishSettings& settings)
{
    // A default-built TPublishSettings is the reference, so a name pattern is written only when it
    // differs. Folder, format, quality and subsampling are written when set. Every option starts
    // with a space, so the text can follow other options directly.
    const TPublishSettings defaults;
    QString text;
    if (!settings.folder.isEmpty())
        text += QStringLiteral(" --out ") + ShellQuoted(settings.folder);
    if (settings.namePattern != defaults.namePattern)
        text += QStringLiteral(" --name ") + ShellQuoted(settings.namePattern);
    switch (settings.size) {
    case TCopySize::Full: break;
    case TCopySize::LongSide: text += QStringLiteral(" --long-side %1").arg(settings.sidePixels); break;
    case TCopySize::ShortSide: text += QStringLiteral(" --short-side %1").arg(settings.sidePixels); break;
    case TCopySize::Share: text += QStringLiteral(" --scale %1").arg(settings.sharePercent); break;
    }
    if (!settings.format.isEmpty())
        text += QStringLiteral(" --format ") + settings.format;
    if (settings.quality)
        text += QStringLiteral(" --quality %1").arg(*settings.quality);
    if (settings.subsampling)
        text += settings.subsampling == TChromaSubsampling::Full ? QStringLiteral(" --subsampling 444")
                                                                : QStringLiteral(" --subsampling 420");
    // The metadata policy is written every time, even when it is the default.
    return text + QStringLiteral(" --metadata ") + MetadataPolicyName(settings.metadata);
}

// %1 is filled with TextMarkUsage's lines, which sit among the other options just before -h.
QString UsageText()
{
    return QStringLiteral(
        "Usage: quillopix [FILE|FOLDER...]\n"
        "       quillopix --mark MARK [options] FILE|FOLDER...\n"
        "       quillopix --text TEXT [options] FILE|FOLDER...\n"
        "\n"
        "Without --mark or --text, the program opens its window with every picture\n"
        "among the files and in the folders in its file list, and says which files it\n"
        "left out.\n"
        "\n"
        "With --mark or --text, every picture file given (and every picture in each\n"
        "folder) gets the mark, upright, in a copy beside it (or in the folder --out names) under\n"
        "the first free numbered name: photo.jpg gives photo[1].jpg. By default the\n"
        "copy is full size and a JPEG, PNG or JPEG 2000 file keeps its format, any\n"
        "other picture's copy is PNG (see Publishing). The original is never\n"
        "changed, and no file is ever written over. Every copy records in its XMP\n"
        "that it was marked and from which file; such copies, and the files they were\n"
        "made from, are passed over, so a second run over a folder marks only what is\n"
        "new. One line per file goes to standard output, original → copy; errors go\n"
        "to standard error, and a closing line there counts what was marked, what\n"
        "failed and what was passed over.\n"
        "\n"
        "Options:\n"
        "  --mark MARK          the mark's picture file\n"
        "  --anchor ANCHOR      top-left, top, top-right, left, centre, right,\n"
        "                       bottom-left, bottom or bottom-right (default bottom-right)\n"
        "  --margin PCT         distance from the anchor's edges, in percent of the\n"
        "                       picture's shorter side (default 3)\n"
        "  --margin ACROSS,DOWN the two apart; in the middle column or row, the offset\n"
        "                       of the mark's centre from the picture's centre line\n"
        "  --size PCT           the mark's width, in percent of the picture's shorter\n"
        "                       side (default 25); the mark keeps its proportions\n"
        "  --opacity 0-255      the mark's opacity (default 255)\n"
        "  --key auto|none|RRGGBB\n"
        "                       the colour left out of the mark: its pixel at (1, 1),\n"
        "                       none, or this colour (default auto; a mark with its own\n"
        "                       transparency needs no key)\n"
        "  --soft-key           fade out colours near the key and clean the edges\n"
        "\n"
        "Publishing:\n"
        "  --out DIR            write the copies into DIR instead of beside the originals;\n"
        "                       a folder's subfolders are marked too, into the same\n"
        "                       subfolders below DIR (made where missing)\n"
        "  --name PATTERN       the copies' names without extension, from {name} (the\n"
        "                       original's), {n} (the first free number), {date} (the\n"
        "                       day taken, 2021-06-15) and {ext} (the original's\n"
        "                       extension); default {name}[{n}]. A name that is taken\n"
        "                       is never written over: without {n} the next free\n"
        "                       name[1], name[2], ... is taken\n"
        "  --long-side PX       copies PX pixels on their longer side\n"
        "  --short-side PX      copies PX pixels on their shorter side\n"
        "  --scale PCT          copies PCT percent of the picture's size\n"
        "                       (one of the three; a copy is never made larger; the mark\n"
        "                       is laid at full size and resized with the picture, by\n"
        "                       the Lanczos-3 kernel; default full size)\n"
        "  --format EXT         the copies' format: jpg, png, jp2, or another the\n"
        "                       program writes (default the original's where it is\n"
        "                       JPEG, PNG or JPEG 2000, else PNG)\n"
        "  --quality Q          JPEG and JPEG 2000 quality, 1 to 100 (default 90)\n"
        "  --subsampling 420|444\n"
        "                       JPEG colour sampling (default 420)\n"
        "  --metadata all|web|credits|none\n"
        "                       what the copies carry of the photo's metadata: all; web,\n"
        "                       without location and serial numbers (no GPS, no place\n"
        "                       names, no camera, body or lens serial numbers, no\n"
        "                       owner's name; the default); credits, artist, copyright,\n"
        "                       credit and rights only; none. The colour profile, the\n"
        "                       copy's own orientation and size, and its record of\n"
        "                       where it came from go along every time\n"
        "  --strip-metadata     the same as --metadata none\n"
        "A JPEG copy of a JPEG at full size keeps the photo's own blocks outside the\n"
        "mark unless --quality or --subsampling asks for another coding.\n"
        "\n"
        "Presets (each a file NAME.json in ~/.config/Tarvik quillopix+/presets):\n"
        "  --preset NAME        the mark, its placement and looks, and the publishing\n"
        "                       settings of the preset; options after it override them\n"
        "  --save-preset NAME   keep the options given as the preset NAME (without\n"
        "                       files or folders, only that)\n"
        "  --list-presets       the presets' names\n"
        "The preset web comes with the program: copies 2048 pixels on their longer\n"
        "side, as JPEG, without location and serial numbers (--metadata web), in a\n"
        "folder web below the folder marked (below the current folder when files are\n"
        "given), with the default mark of the mark window (\"Save as default\") unless\n"
        "--mark or --text is given. A file web.json in the presets folder takes its\n"
        "place.\n"
        "\n"
        "Other options:\n"
        "  --again              mark what was marked before too: the copies, and the\n"
        "                       files they were made from\n"
        "  --reencode           decode and encode JPEG copies whole; by default a JPEG's\n"
        "                       copy keeps the photo's own blocks outside the mark\n"
        "  --jobs N             pictures marked at once (default one per core)\n"
        "%1"
        "  -h, --help           this text\n"
        "  --version            the program's version\n"
        "\n"
        "Exit status: 0 when every picture was marked or passed over, 1 when any\n"
        "failed or a file given is not a picture, 2 on bad usage, 130 after Ctrl+C\n"
        "and 143 after SIGTERM (the pictures in progress are finished first).\n")
        .arg(TextMarkUsage());
}

// QPX_VERSION is joined into the literal when the program is compiled.
QString VersionText()
{
    return QStringLiteral("quillopix " QPX_VERSION "\n");
}
