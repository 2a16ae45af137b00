#include "CommandLine.h"

#include <optional>

#ifndef QPX_VERSION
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

struct TOptionName {
    const char* name;
    TOption option;
    bool takesValue;
};

constexpr TOptionName kOptions[] = {
    {"--mark", TOption::Mark, true},       {"--anchor", TOption::Anchor, true},
    {"--margin", TOption::Margin, true},   {"--size", TOption::Size, true},
    {"--opacity", TOption::Opacity, true}, {"--key", TOption::Key, true},
    {"--jobs", TOption::Jobs, true},       {"--soft-key", TOption::SoftKey, false},
    {"--strip-metadata", TOption::StripMetadata, false}, {"--again", TOption::Again, false},
    {"--reencode", TOption::Reencode, false},
    {"--text", TOption::Text, true},       {"--font", TOption::Font, true},
    {"--color", TOption::Color, true},     {"--outline", TOption::Outline, true},
    {"--shadow", TOption::Shadow, true},   {"--align", TOption::Align, true},
    {"--tile", TOption::Tile, false},      {"--angle", TOption::Angle, true},
    {"--help", TOption::Help, false},      {"-h", TOption::Help, false},
    {"--version", TOption::Version, false},
};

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
    if (!ok || !(value >= lowest && value <= highest))
        return std::nullopt;
    return value;
}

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
    const auto bad = [&](const char* wanted) {
        return QStringLiteral("%1 takes %2, not \"%3\"").arg(name, QLatin1StringView(wanted), value);
    };
    switch (option) {
    case TOption::Mark:
        if (value.isEmpty())
            return bad("the name of the mark's picture file");
        options.mark = value;
        return {};
    case TOption::Anchor:
        if (const std::optional<TAnchor> anchor = AnchorFromName(value)) {
            options.anchor = *anchor;
            return {};
        }
        return bad("top-left, top, top-right, left, centre, right, bottom-left, bottom or bottom-right");
    case TOption::Margin: {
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
            const uint colour = value.toUInt(&ok, 16);
            if (value.size() == 6 && ok) {
                options.key = TKeyChoice::Colour;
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
    case TOption::Text: return TakeTextMarkValue(TTextMarkOption::Text, name, value, options.textMark);
    case TOption::Font: return TakeTextMarkValue(TTextMarkOption::Font, name, value, options.textMark);
    case TOption::Color: return TakeTextMarkValue(TTextMarkOption::Color, name, value, options.textMark);
    case TOption::Outline: return TakeTextMarkValue(TTextMarkOption::Outline, name, value, options.textMark);
    case TOption::Shadow: return TakeTextMarkValue(TTextMarkOption::Shadow, name, value, options.textMark);
    case TOption::Align: return TakeTextMarkValue(TTextMarkOption::Align, name, value, options.textMark);
    case TOption::Tile: return TakeTextMarkValue(TTextMarkOption::Tile, name, value, options.textMark);
    case TOption::Angle: return TakeTextMarkValue(TTextMarkOption::Angle, name, value, options.textMark);
    case TOption::SoftKey:
    case TOption::StripMetadata:
    case TOption::Again:
    case TOption::Reencode:
    case TOption::Help:
    case TOption::Version: break;
    }
    return {};
}

// The anchor a tiled mark's grid runs through unless one is given: the
// picture's centre.
void CentreTheGridUnlessPlaced(TMarkOptions& options, const QStringList& given)
{
    if (!options.textMark.tiling.shown || given.contains(QStringLiteral("--anchor")) ||
        given.contains(QStringLiteral("--margin")))
        return;
    options.anchor = TAnchor::Centre;
    options.marginPercent = 0;
}
} // namespace

TCommandLine ParseCommandLine(const QStringList& arguments)
{
    TCommandLine line;
    bool help = false;
    bool version = false;
    QStringList markOnly; // options given that only a batch takes
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (optionsEnded || !argument.startsWith(u'-') || argument == QLatin1StringView("-")) {
            line.inputs << argument;
            continue;
        }
        if (argument == QLatin1StringView("--")) {
            optionsEnded = true;
            continue;
        }
        const qsizetype equals = argument.indexOf(u'=');
        const QString name = equals < 0 ? argument : argument.left(equals);
        const TOptionName* option = FindOption(name);
        if (!option) {
            line.mode = TStartMode::BadUsage;
            line.error = QStringLiteral("unknown option %1").arg(name);
            return line;
        }
        if (!option->takesValue && equals >= 0 && option->option != TOption::Tile) {
            line.mode = TStartMode::BadUsage;
            line.error = QStringLiteral("%1 takes no value").arg(name);
            return line;
        }
        if (option->option == TOption::Help || option->option == TOption::Version) {
            (option->option == TOption::Help ? help : version) = true;
            continue;
        }
        if (option->option != TOption::Mark && option->option != TOption::Text)
            markOnly << name;
        if (option->option == TOption::Tile) {
            // Its spacing is optional: after "=", or as the next argument
            // when that reads as ACROSS,DOWN.
            QString spacing;
            if (equals >= 0)
                spacing = argument.mid(equals + 1);
            else if (i + 1 < arguments.size() && LooksLikeTileSpacing(arguments[i + 1]))
                spacing = arguments[++i];
            if (QString error = TakeValue(option->option, name, spacing, line.options); !error.isEmpty()) {
                line.mode = TStartMode::BadUsage;
                line.error = std::move(error);
                return line;
            }
            continue;
        }
        if (!option->takesValue) {
            switch (option->option) {
            case TOption::SoftKey: line.options.softKey = true; break;
            case TOption::StripMetadata: line.options.stripMetadata = true; break;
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
        if (QString error = TakeValue(option->option, name, value, line.options); !error.isEmpty()) {
            line.mode = TStartMode::BadUsage;
            line.error = std::move(error);
            return line;
        }
    }
    if (help) {
        line.mode = TStartMode::Help;
        return line;
    }
    if (version) {
        line.mode = TStartMode::Version;
        return line;
    }
    const bool text = !line.options.textMark.text.text.isEmpty();
    if (!line.options.mark.isEmpty() && text) {
        line.mode = TStartMode::BadUsage;
        line.error = QStringLiteral("--mark and --text cannot be given together: the mark is a picture or a text");
        return line;
    }
    if (QString error = TextMarkChoicesError(line.options.textMark); !error.isEmpty()) {
        line.mode = TStartMode::BadUsage;
        line.error = std::move(error);
        return line;
    }
    if (line.options.mark.isEmpty() && !text) {
        if (!markOnly.isEmpty()) {
            line.mode = TStartMode::BadUsage;
            line.error = QStringLiteral("%1 needs --mark or --text").arg(markOnly.first());
        }
        return line;
    }
    if (line.inputs.isEmpty()) {
        line.mode = TStartMode::BadUsage;
        line.error = QStringLiteral("%1 needs files or folders to mark").arg(text ? QStringLiteral("--text")
                                                                                   : QStringLiteral("--mark"));
        return line;
    }
    CentreTheGridUnlessPlaced(line.options, markOnly);
    line.mode = TStartMode::Mark;
    return line;
}

QString PlacementOptions(const TPlacement& placement, int opacity, const QString& key)
{
    const auto percent = [](double fraction) { return QString::number(fraction * 100, 'f', 2); };
    return QStringLiteral("--anchor %1 --margin %2,%3 --size %4 --opacity %5 --key %6")
        .arg(AnchorName(placement.anchor), percent(placement.marginX), percent(placement.marginY),
             percent(placement.width))
        .arg(opacity)
        .arg(key);
}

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
        "folder) gets the mark, at full size and upright, in a copy beside it under\n"
        "the first free numbered name: photo.jpg gives photo[1].jpg. A JPEG, PNG or\n"
        "JPEG 2000 file keeps its format, any other picture's copy is PNG. The\n"
        "original is never changed, and no file is ever written over. Every copy\n"
        "records in its XMP that it was marked and from which file; such copies, and\n"
        "the files they were made from, are passed over, so a second run over a\n"
        "folder marks only what is new. One line per file goes to standard output,\n"
        "original → copy; errors go to standard error, and a closing line there\n"
        "counts what was marked, what failed and what was passed over.\n"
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
        "  --strip-metadata     keep only the colour profile: none of the photo's EXIF,\n"
        "                       IPTC or XMP (the copy's own record stays)\n"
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

QString VersionText()
{
    return QStringLiteral("quillopix " QPX_VERSION "\n");
}
