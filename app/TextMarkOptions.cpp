/*
 * Reads the command line's text-mark, tile and angle options into a TTextMarkChoices, one value
 * per call to TakeTextMarkValue. That function parses with the local helpers and answers with an
 * error text instead of throwing. Once all options are taken, TextMarkChoicesError checks the set
 * as a whole. --tile and --angle share the grid's angle through gridAngleGiven, so an angle given
 * in --tile wins whichever order the two come in. TurnAndTileOptions writes tiling and turning
 * back in the percent form the options take.
 */
#include "TextMarkOptions.h"

#include "compose/TextFields.h"

#include <QRegularExpression>

namespace {
// Six hexadecimal digits, RRGGBB, as a colour.
[[nodiscard]] std::optional<QColor> ColourOf(const QString& text)
{
    // Example: "FF8000" parses to 0xFF8000, giving red 255, green 128 and blue 0. The length check
    // refuses shorter or longer strings such as "FFF".
    bool ok = false;
    const uint value = text.toUInt(&ok, 16);
    if (text.size() != 6 || !ok)
        return std::nullopt;
    return QColor(qRed(value), qGreen(value), qBlue(value));
}

// A percentage within [lowest, highest], as a share (25 gives 0.25).
[[nodiscard]] std::optional<double> Share(const QString& text, double lowest, double highest)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // Written as a negation so that NaN, for which both comparisons fail, is refused as well.
    if (!ok || !(value >= lowest && value <= highest))
        return std::nullopt;
    return value / 100;
}

[[nodiscard]] QString Bad(const QString& name, const char* wanted, const QString& value)
{
    // Gives, for example: --color takes a colour as six hexadecimal digits, RRGGBB, not "12".
    return QStringLiteral("%1 takes %2, not \"%3\"").arg(name, QLatin1StringView(wanted), value);
}

// "\n" typed in the text starts a new line; "\\" is a backslash.
[[nodiscard]] QString WithLineBreaks(const QString& typed)
{
    // Typed a\nb gives a, a line break and b. Typed \\n gives a backslash and then n, because the
    // pair is consumed first. A backslash before any other character, or at the end, is kept.
    QString text;
    for (qsizetype i = 0; i < typed.size(); ++i) {
        if (typed[i] == u'\\' && i + 1 < typed.size() && (typed[i + 1] == u'n' || typed[i + 1] == u'\\')) {
            text += typed[i + 1] == u'n' ? u'\n' : u'\\';
            ++i;
        } else {
            text += typed[i];
        }
    }
    return text;
}
} // namespace

QString TakeTextMarkValue(TTextMarkOption option, const QString& name, const QString& value,
                          TTextMarkChoices& choices)
{
    // Text, Tile and Angle are not text-only options, so they are not recorded.
    // TextMarkChoicesError names the first recorded one when --text is missing.
    if (option != TTextMarkOption::Text && option != TTextMarkOption::Tile && option != TTextMarkOption::Angle)
        choices.given << name;
    switch (option) {
    case TTextMarkOption::Text:
        // A blank value is refused, but the stored text keeps its own leading and trailing spaces.
        if (value.trimmed().isEmpty())
            return Bad(name, "the mark's text", value);
        choices.text.text = WithLineBreaks(value);
        return {};
    case TTextMarkOption::Font: {
        // The last colon splits family from style: "A:B:Bold" gives family "A:B" and style "Bold".
        // A trailing colon gives an empty style.
        const qsizetype colon = value.lastIndexOf(u':');
        const QString family = (colon < 0 ? value : value.left(colon)).trimmed();
        if (family.isEmpty())
            return Bad(name, "a font family, and its style after a colon: \"DejaVu Sans:Bold\"", value);
        choices.text.family = family;
        choices.text.style = colon < 0 ? QString() : value.mid(colon + 1).trimmed();
        return {};
    }
    case TTextMarkOption::Color:
        if (const std::optional<QColor> colour = ColourOf(value)) {
            choices.text.colour = *colour;
            return {};
        }
        return Bad(name, "a colour as six hexadecimal digits, RRGGBB", value);
    case TTextMarkOption::Outline: {
        const QStringList parts = value.split(u',');
        const std::optional<QColor> colour = ColourOf(parts[0]);
        // One part takes the 5 percent default, and "000000,8" gives a black outline 0.08 of the
        // text's height. Three or more parts fail the size check below even when the width is
        // valid.
        const std::optional<double> width = parts.size() == 2 ? Share(parts[1], 0, 50) : std::optional<double>(0.05);
        if (colour && width && parts.size() <= 2) {
            choices.text.outline = {*colour, *width};
            return {};
        }
        return Bad(name, "a colour RRGGBB and, after a comma, its width in percent of the text's height "
                         "from 0 to 50 (default 5)", value);
    }
    case TTextMarkOption::Shadow: {
        const QStringList parts = value.split(u',');
        const std::optional<QColor> colour = ColourOf(parts[0]);
        TTextShadow shadow;
        // Exactly one or four parts are accepted: the colour alone, or the colour with all three
        // numbers. Two or three parts are refused.
        bool ok = colour.has_value() && (parts.size() == 1 || parts.size() == 4);
        if (ok && parts.size() == 4) {
            const std::optional<double> dx = Share(parts[1], -100, 100);
            const std::optional<double> dy = Share(parts[2], -100, 100);
            const std::optional<double> blur = Share(parts[3], 0, 100);
            ok = dx && dy && blur;
            if (ok) {
                shadow.dx = *dx;
                shadow.dy = *dy;
                shadow.blur = *blur;
            }
        }
        if (ok) {
            shadow.shown = true;
            // The shadow's alpha is always 180 of 255, whatever colour is given.
            shadow.colour = QColor(colour->red(), colour->green(), colour->blue(), 180);
            choices.text.shadow = shadow;
            return {};
        }
        return Bad(name, "a colour RRGGBB and, after commas, its offset across and down and its blur, in "
                         "percent of the text's height (default 4,4,4)", value);
    }
    case TTextMarkOption::Align:
        if (value.compare(u"left", Qt::CaseInsensitive) == 0)
            choices.text.alignment = TTextAlignment::Left;
        else if (value.compare(u"centre", Qt::CaseInsensitive) == 0 || value.compare(u"center", Qt::CaseInsensitive) == 0)
            choices.text.alignment = TTextAlignment::Centre;
        else if (value.compare(u"right", Qt::CaseInsensitive) == 0)
            choices.text.alignment = TTextAlignment::Right;
        else
            return Bad(name, "left, centre or right", value);
        return {};
    case TTextMarkOption::Tile: {
        // Set before the value is checked, so a rejected value still leaves tiling shown. An empty
        // value keeps TTiling's own gaps.
        choices.tiling.shown = true;
        if (value.isEmpty())
            return {};
        const QStringList parts = value.split(u',');
        // A single number is refused, because across and down are both needed.
        const bool counted = parts.size() >= 2 && parts.size() <= 4;
        const std::optional<double> across = counted ? Share(parts[0], 0, 1000) : std::nullopt;
        const std::optional<double> down = counted ? Share(parts[1], 0, 1000) : std::nullopt;
        // Example: "40,60" gives across 0.4, down 0.6 and the default row shift 0.5. It leaves the
        // grid's angle as --angle set it or will set it.
        const std::optional<double> shift = parts.size() >= 3 ? Share(parts[2], 0, 100) : std::optional<double>(0.5);
        std::optional<double> grid;
        if (parts.size() == 4) {
            bool ok = false;
            const double degrees = parts[3].trimmed().toDouble(&ok);
            if (ok && degrees >= -180 && degrees <= 180)
                grid = degrees;
        }
        // A fourth part that is not a number within -180 to 180 refuses the whole value.
        if (across && down && shift && (parts.size() < 4 || grid)) {
            choices.tiling.across = *across;
            choices.tiling.down = *down;
            choices.tiling.rowShift = *shift;
            if (grid) {
                choices.tiling.degrees = *grid;
                choices.gridAngleGiven = true;
            }
            return {};
        }
        return Bad(name, "the gaps between copies across and down, in percent of the mark's width and "
                         "height from 0 to 1000, and after them the shift of every other row in percent of "
                         "the row's period and the grid's angle in degrees: ACROSS,DOWN[,SHIFT[,ANGLE]]", value);
    }
    case TTextMarkOption::Angle: {
        bool ok = false;
        const double degrees = value.toDouble(&ok);
        if (ok && degrees >= -180 && degrees <= 180) {
            choices.degrees = degrees;
            if (!choices.gridAngleGiven)
                choices.tiling.degrees = degrees;
            return {};
        }
        return Bad(name, "an angle in degrees from -180 to 180", value);
    }
    }
    return {};
}

bool LooksLikeTileSpacing(const QString& argument)
{
    // Built once. Each field allows only digits and dots, and only the angle may carry a sign, so
    // "photos/" fails. The numbers are checked later by TakeTextMarkValue, which refuses shapes
    // such as "1..2,3" that this pattern lets through.
    static const QRegularExpression spacing(
        QStringLiteral("^\\s*[0-9.]+\\s*,\\s*[0-9.]+(\\s*,\\s*[0-9.]+(\\s*,\\s*[-+]?[0-9.]+)?)?\\s*$"));
    return spacing.match(argument).hasMatch();
}

QString TextMarkChoicesError(const TTextMarkChoices& choices)
{
    if (choices.text.text.isEmpty()) {
        // Example: --font without --text gives "--font needs --text".
        if (!choices.given.isEmpty())
            return QStringLiteral("%1 needs --text").arg(choices.given.first());
        return {};
    }
    const QStringList unknown = UnknownFields(choices.text.text);
    if (!unknown.isEmpty())
        return QStringLiteral("--text: %1 is no field; the fields are %2")
            .arg(unknown.first(), FieldNames().join(QStringLiteral(", ")));
    return {};
}

QString FontStandInNote(const TTextMark& text)
{
    if (text.family.isEmpty())
        return {};
    const TFontChoice choice = ChosenFont(text.family, text.style);
    if (choice.asAsked)
        return {};
    // The font is quoted in the --font form, family:style, with the colon only when a style was
    // asked for.
    const QString asked = text.style.isEmpty() ? text.family : text.family + u':' + text.style;
    return QStringLiteral("the font \"%1\" is not on this system; \"%2 %3\" is used instead")
        .arg(asked, choice.family, choice.style);
}

QString TextMarkUsage()
{
    return QStringLiteral(
        "  --text TEXT          a text as the mark instead of a picture; \\n starts a new\n"
        "                       line, and the fields {artist}, {copyright}, {year},\n"
        "                       {date}, {camera} and {filename} are filled from each\n"
        "                       picture (a line left empty by missing fields is dropped)\n"
        "  --font FAMILY[:STYLE]\n"
        "                       the text's font, \"DejaVu Sans:Bold\" (default the system's\n"
        "                       sans-serif); a font not on the system is named with the\n"
        "                       one used instead\n"
        "  --color RRGGBB       the text's colour (default FFFFFF)\n"
        "  --outline RRGGBB[,WIDTH]\n"
        "                       an outline around the letters, WIDTH in percent of the\n"
        "                       text's height (default 5)\n"
        "  --shadow RRGGBB[,DX,DY,BLUR]\n"
        "                       a shadow, offset and blur in percent of the text's height\n"
        "                       (default 4,4,4)\n"
        "  --align left|centre|right\n"
        "                       the alignment of the text's lines (default centre)\n"
        "  --tile [ACROSS,DOWN[,SHIFT[,ANGLE]]]\n"
        "                       the mark repeated across the whole picture, the gaps\n"
        "                       between copies in percent of the mark's width and height\n"
        "                       (default 50,50); every other row is shifted by SHIFT\n"
        "                       percent of the row's period (default 50), the grid is\n"
        "                       turned clockwise by ANGLE degrees (default --angle's),\n"
        "                       and it runs through the mark where it is placed\n"
        "                       (default anchor centre)\n"
        "  --angle DEG          the mark (and a tiled mark's grid) turned clockwise by\n"
        "                       -180 to 180 degrees about its centre\n");
}

QString TurnAndTileOptions(double degrees, const TTiling& tiling)
{
    // Ten significant digits hide binary rounding: a gap of 0.07 times 100 is 7.000000000000001 in
    // double, and is written as 7.
    const auto number = [](double value) { return QString::number(value, 'g', 10); };
    QString text;
    if (tiling.shown) {
        text += QStringLiteral(" --tile %1,%2").arg(number(tiling.across * 100), number(tiling.down * 100));
        // The shift and the grid angle are written together when either departs from its default,
        // and the default grid angle is the mark's own. For example, shift 0.5 and grid 15 with
        // degrees 15 gives " --tile 50,50 --angle 15".
        if (tiling.rowShift != 0.5 || tiling.degrees != degrees)
            text += QStringLiteral(",%1,%2").arg(number(tiling.rowShift * 100), number(tiling.degrees));
    }
    if (degrees != 0)
        text += QStringLiteral(" --angle ") + number(degrees);
    return text;
}
