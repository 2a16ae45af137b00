/*
 * Builds the shell command lines that repeat the current marking. PresetCommandLine starts from a
 * preset and adds only the options where the current settings differ; it returns an empty string
 * when a difference has no option to express it. MarkOptions and KeyOption write a mark and its
 * key from scratch. Placements are compared after PlacementOfOptions turns percentages into
 * fractions, within a tolerance, and numbers are written with twelve significant digits.
 */
#include "PresetLine.h"

#include <QFileInfo>

#include <cmath>

namespace {
// A percentage as exact as the command line needs to give the same pixels.
[[nodiscard]] QString Percent(double fraction) { return QString::number(fraction * 100, 'g', 12); }

// A tolerance for doubles that passed through the /100 and *100 conversions, so that rounding is
// not taken for a change.
[[nodiscard]] bool Near(double a, double b) { return std::abs(a - b) < 1e-9; }

[[nodiscard]] bool SamePlacement(const TPlacement& a, const TPlacement& b)
{
    return a.anchor == b.anchor && Near(a.marginX, b.marginX) && Near(a.marginY, b.marginY) && Near(a.width, b.width);
}

// Empty stays empty; other names become absolute, so a relative and a full spelling of one file
// compare equal.
[[nodiscard]] QString SameFile(const QString& file) { return file.isEmpty() ? file : QFileInfo(file).absoluteFilePath(); }

// The options of the publish settings that differ; false when one cannot
// be given back to the preset's value by an option.
[[nodiscard]] bool PublishDifferences(const TPublishSettings& preset, const TPublishSettings& current, QString& line)
{
    if (current.folder != preset.folder) {
        if (current.folder.isEmpty())
            return false; // no option puts the copies beside their originals again
        line += QStringLiteral(" --out ") + ShellQuoted(current.folder);
    }
    if (current.namePattern != preset.namePattern)
        line += QStringLiteral(" --name ") + ShellQuoted(current.namePattern);
    // The side length matters only for LongSide and ShortSide, and the share only for Share, so a
    // leftover sidePixels under Full is no difference.
    const bool sideDiffers = current.size != preset.size ||
                             ((current.size == TCopySize::LongSide || current.size == TCopySize::ShortSide) &&
                              current.sidePixels != preset.sidePixels) ||
                             (current.size == TCopySize::Share && !Near(current.sharePercent, preset.sharePercent));
    if (sideDiffers) {
        switch (current.size) {
        case TCopySize::Full: line += QStringLiteral(" --scale 100"); break;
        case TCopySize::LongSide: line += QStringLiteral(" --long-side %1").arg(current.sidePixels); break;
        case TCopySize::ShortSide: line += QStringLiteral(" --short-side %1").arg(current.sidePixels); break;
        case TCopySize::Share: line += QStringLiteral(" --scale %1").arg(current.sharePercent); break;
        }
    }
    if (current.format != preset.format) {
        if (current.format.isEmpty())
            return false;
        line += QStringLiteral(" --format ") + current.format;
    }
    // An unset quality or subsampling following a set one has no option that unsets it, so the
    // whole line is given up.
    if (current.quality != preset.quality) {
        if (!current.quality)
            return false;
        line += QStringLiteral(" --quality %1").arg(*current.quality);
    }
    if (current.subsampling != preset.subsampling) {
        if (!current.subsampling)
            return false;
        line += *current.subsampling == TChromaSubsampling::Full ? QStringLiteral(" --subsampling 444")
                                                                 : QStringLiteral(" --subsampling 420");
    }
    if (current.metadata != preset.metadata)
        line += QStringLiteral(" --metadata ") + MetadataPolicyName(current.metadata);
    return true;
}
} // namespace

QString KeyOption(const TMarkKey& key)
{
    if (key.mode == TKeyMode::None)
        return QStringLiteral("none");
    const QString colour = RgbDigits(key.colour);
    // The soft flag travels in the same string, so callers put --soft-key right after the colour.
    return key.mode == TKeyMode::Soft ? colour + QStringLiteral(" --soft-key") : colour;
}

TPlacement PlacementOfOptions(const TMarkOptions& options)
{
    // Only options with a downward margin carry both margins; the others get theirs from
    // PlacementAt with the anchor and the one margin. For example, 25 and 10 percent become 0.25
    // and 0.10.
    if (options.marginDownPercent)
        return {options.anchor, options.marginPercent / 100, *options.marginDownPercent / 100,
                options.sizePercent / 100};
    return PlacementAt(options.anchor, options.marginPercent / 100, options.sizePercent / 100);
}

QString PresetCommandLine(const QString& name, const TMarkOptions& preset, const TMarkOptions& current)
{
    QString line = QStringLiteral("quillopix --preset ") + ShellQuoted(name);
    // A changed file or a changed text means a new mark. Only a file can be named by --mark, so a
    // changed text or a picture with no file makes the line impossible.
    if (SameFile(current.mark) != SameFile(preset.mark) || current.textMark.text != preset.textMark.text) {
        if (current.mark.isEmpty())
            return {}; // a text, or a picture of no file
        line += QStringLiteral(" --mark ") + ShellQuoted(current.mark);
    }
    const TPlacement placement = PlacementOfOptions(current);
    // Any difference in placement writes the anchor, both margins and the size together, turning
    // the current fractions back into percent.
    if (!SamePlacement(placement, PlacementOfOptions(preset)))
        line += QStringLiteral(" --anchor %1 --margin %2,%3 --size %4")
                    .arg(AnchorName(placement.anchor), Percent(placement.marginX), Percent(placement.marginY),
                         Percent(placement.width));
    if (current.opacity != preset.opacity)
        line += QStringLiteral(" --opacity %1").arg(current.opacity);
    if (KeyChoiceText(current) != KeyChoiceText(preset) || current.softKey != preset.softKey) {
        // Only --soft-key, which turns the soft key on, exists; turning it off has no option, so
        // that case gives up.
        if (preset.softKey && !current.softKey)
            return {};
        line += QStringLiteral(" --key ") + KeyChoiceText(current);
        if (current.softKey)
            line += QStringLiteral(" --soft-key");
    }
    const TTiling& tiling = current.textMark.tiling;
    if (tiling != preset.textMark.tiling || !Near(current.textMark.degrees, preset.textMark.degrees)) {
        // In the same way, --tile can turn a grid on or change it but cannot turn it off.
        if (preset.textMark.tiling.shown && !tiling.shown)
            return {};
        // Every value of the grid, its angle too, so that --angle turns
        // only the mark.
        if (tiling.shown)
            line += QStringLiteral(" --tile %1,%2,%3,%4")
                        .arg(Percent(tiling.across), Percent(tiling.down), Percent(tiling.rowShift),
                             QString::number(tiling.degrees, 'g', 12));
        // The angle is written whenever the tiling or the angle differs, even if only the grid
        // changed.
        line += QStringLiteral(" --angle %1").arg(QString::number(current.textMark.degrees, 'g', 12));
    }
    if (!PublishDifferences(preset.publish, current.publish, line))
        return {};
    return line + QStringLiteral(" FILES");
}

QString MarkOptions(const TMarkSettings& mark, const QString& file)
{
    if (!IsTextMark(mark))
        return QStringLiteral("--mark ") + (file.isEmpty() ? QStringLiteral("MARK") : ShellQuoted(file));
    const TTextMark& text = mark.text;
    const auto rgb = [](const QColor& colour) { return RgbDigits(colour.rgb()); };
    QString line = QStringLiteral("--text ") + ShellQuoted(text.text);
    if (!text.family.isEmpty())
        line += QStringLiteral(" --font ") + ShellQuoted(text.style.isEmpty() ? text.family : text.family + u':' + text.style);
    // The colour is written only when it is not white, the outline only with a positive width, and
    // the shadow only when it is shown.
    if (text.colour != QColor(Qt::white))
        line += QStringLiteral(" --color ") + rgb(text.colour);
    if (text.outline.width > 0)
        line += QStringLiteral(" --outline %1,%2").arg(rgb(text.outline.colour), Percent(text.outline.width));
    if (text.shadow.shown)
        line += QStringLiteral(" --shadow %1,%2,%3,%4")
                    .arg(rgb(text.shadow.colour), Percent(text.shadow.dx), Percent(text.shadow.dy),
                         Percent(text.shadow.blur));
    if (text.alignment == TTextAlignment::Left)
        line += QStringLiteral(" --align left");
    else if (text.alignment == TTextAlignment::Right)
        line += QStringLiteral(" --align right");
    return line;
}
