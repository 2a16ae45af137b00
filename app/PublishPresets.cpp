/*
 * Reads, writes, lists and deletes presets: JSON files of mark and publish options in a per-user
 * folder, together with presets built into the program that a saved file of the same name
 * replaces. PresetFile writes a version, a mark group and a publish group. OptionsOfPreset reads
 * these back on top of given options, so keys the file lacks keep their given values. Each value's
 * kind and range is checked through TPresetReader, which throws EPictureError naming the preset.
 * Several values pass through TakeOption to be checked as the command line checks them.
 * ListPresets and KeepPreset are command-line entry points that return an exit status.
 */
#include "PublishPresets.h"

#include "Program.h"
#include "picture/io/saving_file.h"
#include "picture/model/FileIO.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <cmath>

namespace {
const QString kExtension = QStringLiteral(".json");
// Passed to ReadWholeFile as the most bytes a preset file may hold (1 MiB).
constexpr qint64 kLargestPreset = 1 << 20; // a preset is a few hundred bytes

[[nodiscard]] QString AlignmentName(TTextAlignment alignment)
{
    switch (alignment) {
    case TTextAlignment::Left: return QStringLiteral("left");
    case TTextAlignment::Centre: return QStringLiteral("centre");
    case TTextAlignment::Right: return QStringLiteral("right");
    }
    // Reached only for a value outside the enum. On reading, an empty "align" is skipped, so the
    // alignment keeps its default.
    return {};
}

// A colour with its alpha, "#AARRGGBB".
[[nodiscard]] QString ColourText(const QColor& colour) { return colour.name(QColor::HexArgb); }

// The text mark's group: its text, font, colours, outline, shadow and
// alignment, the shares of the line height as they are.
[[nodiscard]] QJsonObject TextGroup(const TTextMark& text)
{
    QJsonObject group{
        {QStringLiteral("text"), text.text},
        {QStringLiteral("family"), text.family},
        {QStringLiteral("style"), text.style},
        {QStringLiteral("colour"), ColourText(text.colour)},
        {QStringLiteral("outline"),
         QJsonObject{{QStringLiteral("colour"), ColourText(text.outline.colour)},
                     {QStringLiteral("width"), text.outline.width}}},
        {QStringLiteral("align"), AlignmentName(text.alignment)},
    };
    // The shadow group is written only when the shadow is shown. On reading, the key's presence
    // alone turns the shadow on.
    if (text.shadow.shown)
        group.insert(QStringLiteral("shadow"), QJsonObject{{QStringLiteral("colour"), ColourText(text.shadow.colour)},
                                                           {QStringLiteral("dx"), text.shadow.dx},
                                                           {QStringLiteral("dy"), text.shadow.dy},
                                                           {QStringLiteral("blur"), text.shadow.blur}});
    return group;
}

// The presets that come with the program. A file of the same name in the
// presets folder takes their place.
struct TBuiltInPreset {
    const char* name;
    // The preset's JSON text, read by the same OptionsOfPreset as a saved file's bytes.
    const char* file;
};
constexpr TBuiltInPreset kBuiltInPresets[] = {
    // Marked copies for the web: 2048 pixels on the longer side, JPEG,
    // without location and serial numbers, in a folder "web" below the
    // folder marked; the default mark unless --mark or --text is given.
    {"web", R"({"version": 2, "mark": {"default": true},
               "publish": {"folder": "web", "size": "long-side", "side": 2048, "format": "jpg",
                           "metadata": "web"}})"},
};

[[nodiscard]] const TBuiltInPreset* BuiltInPreset(const QString& name)
{
    for (const TBuiltInPreset& preset : kBuiltInPresets)
        if (name == QLatin1StringView(preset.name))
            return &preset;
    return nullptr;
}

[[nodiscard]] QString PresetFileName(const QString& name, const QString& folder)
{
    // The name is not checked here. LoadPreset, SavePreset and DeletePreset run PresetNameError
    // before they build a path.
    return folder + u'/' + name + kExtension;
}

// Reads the preset's values; a value of the wrong kind is a damaged file.
class TPresetReader {
public:
    TPresetReader(const QString& name) : name_(name) {}

    // Every reading error goes through here, so each throws an EPictureError whose message names
    // the preset and the reason.
    [[noreturn]] void Damaged(const QString& why) const
    {
        throw EPictureError(QStringLiteral("The preset \"%1\" cannot be read: %2.").arg(name_, why));
    }

    [[nodiscard]] QJsonObject Object(const QJsonObject& in, const char* key) const
    {
        const QJsonValue value = in.value(QLatin1StringView(key));
        // Each reader leaves its target unchanged when the key is missing, so a preset overrides
        // only what it names.
        if (value.isUndefined())
            return {};
        if (!value.isObject())
            Damaged(QStringLiteral("\"%1\" is not a group of settings").arg(QLatin1StringView(key)));
        return value.toObject();
    }
    void Text(const QJsonObject& in, const char* key, QString& into) const
    {
        const QJsonValue value = in.value(QLatin1StringView(key));
        if (value.isUndefined())
            return;
        if (!value.isString())
            Damaged(QStringLiteral("\"%1\" is not a text").arg(QLatin1StringView(key)));
        into = value.toString();
    }
    void Number(const QJsonObject& in, const char* key, double lowest, double highest, double& into) const
    {
        const QJsonValue value = in.value(QLatin1StringView(key));
        if (value.isUndefined())
            return;
        // The bounds are inclusive. For the outline width, with 0 and 0.5, the value 0.5 passes
        // and 0.51 is damaged.
        if (!value.isDouble() || !(value.toDouble() >= lowest && value.toDouble() <= highest))
            Damaged(QStringLiteral("\"%1\" is not a number from %2 to %3")
                        .arg(QLatin1StringView(key))
                        .arg(lowest)
                        .arg(highest));
        into = value.toDouble();
    }
    void Whole(const QJsonObject& in, const char* key, int lowest, int highest, int& into) const
    {
        // Starts from the current value so that a missing key keeps it. An opacity of 200.5 passes
        // Number's range of 0 to 255 but fails the whole-number test.
        double number = into;
        Number(in, key, lowest, highest, number);
        if (number != std::floor(number))
            Damaged(QStringLiteral("\"%1\" is not a whole number").arg(QLatin1StringView(key)));
        into = static_cast<int>(number);
    }
    void Colour(const QJsonObject& in, const char* key, QColor& into) const
    {
        QString text;
        // Text throws first for a value that is not a string. The contains test then tells a
        // missing key, which is left alone, from a given one, which must parse. A given empty
        // string is invalid and so damaged.
        Text(in, key, text);
        if (!in.contains(QLatin1StringView(key)))
            return;
        // Accepts the #AARRGGBB form that ColourText writes, so colours come back with their
        // alpha.
        const QColor colour = QColor::fromString(text);
        if (!colour.isValid())
            Damaged(QStringLiteral("\"%1\" is not a colour #AARRGGBB").arg(QLatin1StringView(key)));
        into = colour;
    }
    void Flag(const QJsonObject& in, const char* key, bool& into) const
    {
        const QJsonValue value = in.value(QLatin1StringView(key));
        if (value.isUndefined())
            return;
        if (!value.isBool())
            Damaged(QStringLiteral("\"%1\" is not true or false").arg(QLatin1StringView(key)));
        into = value.toBool();
    }

private:
    QString name_;
};

// Takes one value as the command line takes the option, or calls the file damaged.
void TakeAsOption(const TPresetReader& reader, const QString& option, const QString& value, TMarkOptions& options)
{
    // TakeOption's error text becomes the reason in the damaged-file message.
    if (const QString error = TakeOption(option, value, options); !error.isEmpty())
        reader.Damaged(error);
}

[[nodiscard]] TTextMark TextOfGroup(const TPresetReader& reader, const QJsonObject& group)
{
    TTextMark text;
    reader.Text(group, "text", text.text);
    // Checked after reading, so a missing text and a text of only spaces both make the file
    // damaged.
    if (text.text.trimmed().isEmpty())
        reader.Damaged(QStringLiteral("the text mark has no text"));
    reader.Text(group, "family", text.family);
    reader.Text(group, "style", text.style);
    reader.Colour(group, "colour", text.colour);
    // A missing "outline" gives an empty group, and both reads below then keep their defaults.
    const QJsonObject outline = reader.Object(group, "outline");
    reader.Colour(outline, "colour", text.outline.colour);
    reader.Number(outline, "width", 0, 0.5, text.outline.width);
    // The key's presence turns the shadow on. "shadow": {} shows a shadow with the default colour,
    // offsets and blur.
    if (group.contains(QStringLiteral("shadow"))) {
        const QJsonObject shadow = reader.Object(group, "shadow");
        text.shadow.shown = true;
        reader.Colour(shadow, "colour", text.shadow.colour);
        reader.Number(shadow, "dx", -1, 1, text.shadow.dx);
        reader.Number(shadow, "dy", -1, 1, text.shadow.dy);
        reader.Number(shadow, "blur", 0, 1, text.shadow.blur);
    }
    QString align;
    reader.Text(group, "align", align);
    if (!align.isEmpty()) {
        bool known = false;
        // Every alignment is compared. A name that matches none leaves known false and the file
        // damaged.
        for (const TTextAlignment a : {TTextAlignment::Left, TTextAlignment::Centre, TTextAlignment::Right})
            if (align == AlignmentName(a)) {
                text.alignment = a;
                known = true;
            }
        if (!known)
            reader.Damaged(QStringLiteral("\"align\" is not left, centre or right"));
    }
    return text;
}

// The mark of the preset: its picture file, its text, or the default mark
// where none is given; the tiling and the angle.
void TakeMarkGroup(const TPresetReader& reader, const QJsonObject& mark, TMarkOptions& options)
{
    QString file;
    reader.Text(mark, "file", file);
    bool useDefault = false;
    reader.Flag(mark, "default", useDefault);
    // A file takes precedence over a text, and a text over the default. Each of the first two
    // clears the other mark kinds, so only one is set.
    if (!file.isEmpty()) {
        options.mark = file;
        options.textMark.text = {};
        options.defaultMark = false;
    } else if (mark.contains(QStringLiteral("text"))) {
        options.textMark.text = TextOfGroup(reader, reader.Object(mark, "text"));
        options.mark.clear();
        options.defaultMark = false;
    } else if (useDefault && options.mark.isEmpty() && options.textMark.text.text.isEmpty()) {
        options.defaultMark = true;
    }
    // A missing "angle" keeps the angle the given options had.
    reader.Number(mark, "angle", -180, 180, options.textMark.degrees);
    // The grid turns with the mark unless the preset gives its own angle.
    options.textMark.tiling.degrees = options.textMark.degrees;
    // As with the shadow, the key's presence turns tiling on, and missing tile values keep the
    // given ones.
    if (mark.contains(QStringLiteral("tile"))) {
        const QJsonObject tile = reader.Object(mark, "tile");
        TTiling& tiling = options.textMark.tiling;
        tiling.shown = true;
        reader.Number(tile, "across", 0, 10, tiling.across);
        reader.Number(tile, "down", 0, 10, tiling.down);
        reader.Number(tile, "rowShift", 0, 1, tiling.rowShift);
        reader.Number(tile, "angle", -180, 180, tiling.degrees);
    }
}
} // namespace

QString PresetsFolder()
{
    // GenericConfigLocation is the per-user configuration folder. The presets sit in a "presets"
    // folder under a folder named after the program's title.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' +
           QString::fromLatin1(kApplicationTitle) + QStringLiteral("/presets");
}

QString PresetNameError(const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("A preset needs a name.");
    // Refusing "/" and a leading "." keeps each name a single file directly in the folder, never a
    // path into another folder and never ".." or a hidden file.
    if (name.contains(u'/') || name.startsWith(u'.'))
        return QStringLiteral("The preset name \"%1\" may not hold \"/\" or begin with \".\".").arg(name);
    return {};
}

QStringList SavedPresetNames(const QString& folder)
{
    QStringList names;
    // Only files ending in .json count, listed by name. Cutting off the extension gives the preset
    // name, so "web.json" lists as "web".
    for (const QString& file : QDir(folder).entryList({QStringLiteral("*") + kExtension}, QDir::Files, QDir::Name))
        names << file.left(file.size() - kExtension.size());
    return names;
}

QStringList PresetNames(const QString& folder)
{
    QStringList names = SavedPresetNames(folder);
    for (const TBuiltInPreset& preset : kBuiltInPresets)
        names << QString::fromLatin1(preset.name);
    names.sort();
    // A saved file with a built-in preset's name is listed once.
    names.removeDuplicates();
    return names;
}

bool IsBuiltInPreset(const QString& name) { return BuiltInPreset(name) != nullptr; }

bool PresetExists(const QString& name, const QString& folder)
{
    // Short-circuits, so an invalid name never reaches the file system.
    return PresetNameError(name).isEmpty() && (IsBuiltInPreset(name) || QFileInfo::exists(PresetFileName(name, folder)));
}

// Writes the anchor, size, opacity, key, soft key and margin, and every publish value except
// quality and subsampling. Those two, the angle, the tiling and one of the mark kinds are written
// only when set.
QByteArray PresetFile(const TMarkOptions& options)
{
    QJsonObject mark{
        {QStringLiteral("anchor"), AnchorName(options.anchor)},
        {QStringLiteral("size"), options.sizePercent},
        {QStringLiteral("opacity"), options.opacity},
        {QStringLiteral("key"), KeyChoiceText(options)},
        {QStringLiteral("softKey"), options.softKey},
    };
    // At most one of file, text or default is written, in the same precedence TakeMarkGroup reads
    // them. The file is made absolute so that the preset finds it from any working folder.
    if (!options.mark.isEmpty())
        mark.insert(QStringLiteral("file"), QFileInfo(options.mark).absoluteFilePath());
    else if (!options.textMark.text.text.isEmpty())
        mark.insert(QStringLiteral("text"), TextGroup(options.textMark.text));
    else if (options.defaultMark)
        mark.insert(QStringLiteral("default"), true);
    if (options.textMark.tiling.shown)
        mark.insert(QStringLiteral("tile"), QJsonObject{{QStringLiteral("across"), options.textMark.tiling.across},
                                                       {QStringLiteral("down"), options.textMark.tiling.down},
                                                       {QStringLiteral("rowShift"), options.textMark.tiling.rowShift},
                                                       {QStringLiteral("angle"), options.textMark.tiling.degrees}});
    if (options.textMark.degrees != 0)
        mark.insert(QStringLiteral("angle"), options.textMark.degrees);
    // Two margins are written as an array [across, down], which OptionsOfPreset reads back into
    // the two fields. One number means one margin.
    if (options.marginDownPercent)
        mark.insert(QStringLiteral("margin"), QJsonArray{options.marginPercent, *options.marginDownPercent});
    else
        mark.insert(QStringLiteral("margin"), options.marginPercent);
    const TPublishSettings& p = options.publish;
    QJsonObject publish{
        {QStringLiteral("folder"), p.folder.isEmpty() || options.folderBelowInput
                                       ? p.folder
                                       : QFileInfo(p.folder).absoluteFilePath()},
        {QStringLiteral("name"), p.namePattern},
        {QStringLiteral("size"), CopySizeName(p.size)},
        {QStringLiteral("side"), p.sidePixels},
        {QStringLiteral("scale"), p.sharePercent},
        {QStringLiteral("format"), p.format},
        {QStringLiteral("metadata"), MetadataPolicyName(p.metadata)},
    };
    if (p.quality)
        publish.insert(QStringLiteral("quality"), *p.quality);
    if (p.subsampling)
        publish.insert(QStringLiteral("subsampling"),
                       *p.subsampling == TChromaSubsampling::Full ? QStringLiteral("444") : QStringLiteral("420"));
    const QJsonObject preset{{QStringLiteral("version"), kPresetVersion},
                             {QStringLiteral("mark"), mark},
                             {QStringLiteral("publish"), publish}};
    return QJsonDocument(preset).toJson(QJsonDocument::Indented);
}

TMarkOptions OptionsOfPreset(const QByteArray& file, const QString& name, TMarkOptions over)
{
    const TPresetReader reader(name);
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file, &error);
    // The message gives Qt's parse error text and the byte offset where it occurred.
    if (error.error != QJsonParseError::NoError)
        reader.Damaged(QStringLiteral("%1 at byte %2").arg(error.errorString()).arg(error.offset));
    if (!document.isObject())
        reader.Damaged(QStringLiteral("it holds no settings"));
    const QJsonObject preset = document.object();
    const QJsonValue version = preset.value(QStringLiteral("version"));
    // The version must be a whole number of at least 1. A value such as 0, 1.5 or "2" counts as no
    // version.
    if (!version.isDouble() || version.toDouble() < 1 || version.toDouble() != std::floor(version.toDouble()))
        reader.Damaged(QStringLiteral("it says no version"));
    // Versions 1 up to kPresetVersion are read by the same code below. A higher one throws a
    // message that names both versions.
    if (version.toInt() > kPresetVersion)
        throw EPictureError(QStringLiteral("The preset \"%1\" was written by a newer version of the program "
                                           "(preset version %2); this one reads version %3.")
                                .arg(name)
                                .arg(version.toInt())
                                .arg(kPresetVersion));

    // The preset's values are laid over these options, so anything it leaves out stays as given.
    TMarkOptions options = std::move(over);
    const QJsonObject mark = reader.Object(preset, "mark");
    TakeMarkGroup(reader, mark, options);
    QString text;
    // Each comma expression clears text, reads the key and tests the result. A missing or empty
    // value therefore leaves the option as it was.
    if (text.clear(), reader.Text(mark, "anchor", text), !text.isEmpty())
        TakeAsOption(reader, QStringLiteral("--anchor"), text, options);
    const QJsonValue margin = mark.value(QStringLiteral("margin"));
    // A two-number array sets the across and down margins. A single number sets one margin and
    // drops any down margin the given options had.
    if (margin.isArray() && margin.toArray().size() == 2 && margin.toArray()[0].isDouble() &&
        margin.toArray()[1].isDouble()) {
        options.marginPercent = margin.toArray()[0].toDouble();
        options.marginDownPercent = margin.toArray()[1].toDouble();
    } else if (margin.isDouble()) {
        reader.Number(mark, "margin", 0, 100, options.marginPercent);
        options.marginDownPercent.reset();
    } else if (!margin.isUndefined()) {
        reader.Damaged(QStringLiteral("\"margin\" is not a percentage or two"));
    }
    reader.Number(mark, "size", 0, 1000, options.sizePercent);
    reader.Whole(mark, "opacity", 0, 255, options.opacity);
    if (text.clear(), reader.Text(mark, "key", text), !text.isEmpty())
        TakeAsOption(reader, QStringLiteral("--key"), text, options);
    reader.Flag(mark, "softKey", options.softKey);

    const QJsonObject publish = reader.Object(preset, "publish");
    TPublishSettings& p = options.publish;
    if (publish.contains(QStringLiteral("folder"))) {
        reader.Text(publish, "folder", p.folder);
        // A relative folder such as "web" means a folder below each input. An empty one means
        // beside the original.
        options.folderBelowInput = !p.folder.isEmpty() && QDir::isRelativePath(p.folder);
    }
    if (text.clear(), reader.Text(publish, "name", text), !text.isEmpty())
        TakeAsOption(reader, QStringLiteral("--name"), text, options);
    text.clear();
    reader.Text(publish, "size", text);
    if (!text.isEmpty()) {
        const std::optional<TCopySize> size = CopySizeFromName(text);
        if (!size)
            reader.Damaged(QStringLiteral("\"size\" is not full, long-side, short-side or scale"));
        p.size = *size;
    }
    // Side and scale are both read whatever the chosen size is, since PresetFile writes both.
    reader.Whole(publish, "side", 1, 65535, p.sidePixels);
    reader.Number(publish, "scale", 0.001, 100, p.sharePercent);
    // An empty format string clears the format, meaning the original's. A missing key keeps the
    // given format.
    if (text.clear(), reader.Text(publish, "format", text), !text.isEmpty())
        TakeAsOption(reader, QStringLiteral("--format"), text, options);
    else if (publish.contains(QStringLiteral("format")))
        p.format.clear();
    // The key's presence sets a quality, and only whole numbers from 1 to 100 pass.
    if (publish.contains(QStringLiteral("quality"))) {
        int quality = 90;
        reader.Whole(publish, "quality", 1, 100, quality);
        p.quality = quality;
    }
    if (text.clear(), reader.Text(publish, "subsampling", text), !text.isEmpty())
        TakeAsOption(reader, QStringLiteral("--subsampling"), text, options);
    if (text.clear(), reader.Text(publish, "metadata", text), !text.isEmpty())
        TakeAsOption(reader, QStringLiteral("--metadata"), text, options);
    return options;
}

TMarkOptions LoadPreset(const QString& name, const TMarkOptions& over, const QString& folder)
{
    if (const QString error = PresetNameError(name); !error.isEmpty())
        throw EPictureError(error);
    const QString file = PresetFileName(name, folder);
    // A saved file replaces a built-in preset of the same name. The built-in text is used only
    // when no such file exists.
    if (!QFileInfo::exists(file)) {
        if (const TBuiltInPreset* builtIn = BuiltInPreset(name))
            return OptionsOfPreset(QByteArray(builtIn->file), name, over);
        throw EPictureError(QStringLiteral("There is no preset \"%1\" in %2.").arg(name, folder));
    }
    QByteArray bytes;
    try {
        bytes = ReadWholeFile(file, kLargestPreset);
    } catch (const EPictureError& e) {
        // The reading error is thrown again with the preset's name in front of its message.
        throw EPictureError(QStringLiteral("The preset \"%1\" cannot be read: %2").arg(name, e.Message()));
    }
    return OptionsOfPreset(bytes, name, over);
}

void SavePreset(const QString& name, const TMarkOptions& options, const QString& folder)
{
    if (const QString error = PresetNameError(name); !error.isEmpty())
        throw EPictureError(error);
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        throw EPictureError(QStringLiteral("Cannot create the folder \"%1\".").arg(folder));
    const QByteArray file = PresetFile(options);
    // A short write throws inside the writer, with the device's error as the message.
    WriteFileAtomically(PresetFileName(name, folder), [&file](QIODevice& out) {
        if (out.write(file) != file.size())
            throw EPictureError(out.errorString());
    });
}

void DeletePreset(const QString& name, const QString& folder)
{
    if (const QString error = PresetNameError(name); !error.isEmpty())
        throw EPictureError(error);
    const QString file = PresetFileName(name, folder);
    // A built-in preset has no file here, so trying to delete one gets its own message.
    if (!QFileInfo::exists(file)) {
        if (IsBuiltInPreset(name))
            throw EPictureError(QStringLiteral("The preset \"%1\" comes with the program and cannot be deleted.")
                                    .arg(name));
        throw EPictureError(QStringLiteral("There is no preset \"%1\" in %2.").arg(name, folder));
    }
    if (!QFile::remove(file))
        throw EPictureError(QStringLiteral("Cannot delete the preset file \"%1\".").arg(file));
    // The mark picture kept for this preset alone goes with it.
    QFile::remove(PresetMarkPictureName(name, folder));
}

QString PresetMarkPictureName(const QString& name, const QString& folder)
{
    // Sits beside the preset file, so "web" has web.mark.png next to web.json.
    return folder + u'/' + name + QStringLiteral(".mark.png");
}

int ListPresets(std::FILE* out, const QString& folder)
{
    for (const QString& name : PresetNames(folder))
        std::fprintf(out, "%s\n", name.toLocal8Bit().constData());
    // The exit status is always 0. A missing folder still lists the built-in presets.
    return 0;
}

int KeepPreset(const QString& name, const TMarkOptions& options, std::FILE* out, std::FILE* err,
               const QString& folder)
{
    try {
        SavePreset(name, options, folder);
    } catch (const EPictureError& e) {
        std::fprintf(err, "quillopix: %s\n", e.Message().toLocal8Bit().constData());
        return 1;
    }
    std::fprintf(out, "Saved the preset \"%s\" in %s\n", name.toLocal8Bit().constData(),
                 PresetFileName(name, folder).toLocal8Bit().constData());
    return 0;
}
