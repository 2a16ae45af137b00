#pragma once
// The table of picture formats: one row per registered kind of picture file,
// with its extensions, its description, its reader and, for the formats the
// program can write, its writer. The registry of kinds by extension, the
// extensions a dropped file may carry, the writable extensions and the file
// dialogs' filter texts are all derived from it, so a new format is its own
// reader and writer plus one row here.

#include "EmbeddedMetadata.h"
#include "picture/model/FileBound.h"
#include "picture/model/Graphic.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QIODevice;
class TBitmap;

// Makes an empty graphic of one kind, which then reads itself from a stream.
using GraphicFactory = std::unique_ptr<TGraphic> (*)();
// Writes a bitmap in one format to a device, with the photo metadata that
// the format can carry (the others ignore it); throws EPictureError on failure.
using BitmapWriter = void (*)(const TBitmap& bitmap, const EmbeddedMetadata& metadata, QIODevice& out);

struct FormatWriter {
    QString extension; // without the dot: the extension that names the format
    QString caption;   // its entry in the file dialogs, "JPEG Image"
    BitmapWriter write = nullptr;
    bool carriesMetadata = false; // whether write embeds any of the metadata
};

// Decodes a whole file into pixels that keep the picture's own alpha
// (Format_ARGB32 where it has any); throws EInvalidGraphic for damaged data.
using AlphaReader = QImage (*)(const QByteArray& data);

struct PictureFormat {
    QString description;   // "JPEG images"
    QStringList extensions; // without the dot, in the registry's own case and order
    // The most pixels an honest file of the format gives per byte, and the
    // most bytes it spends on a pixel (picture/model/FormatBounds.h says
    // where each figure comes from): a reader refuses a declared picture
    // beyond it before allocating, and a file larger than the largest
    // picture allows is not read at all.
    FileBound bound;
    GraphicFactory create = nullptr; // null when no reader stands behind the kind
    const FormatWriter* writer = nullptr; // null when the format cannot be written
    AlphaReader readWithAlpha = nullptr; // null when the format carries no alpha
};

// Every registered kind, in registration order.
[[nodiscard]] const std::vector<PictureFormat>& PictureFormats();

// The writable formats, in the order the save dialog lists them.
[[nodiscard]] const std::vector<FormatWriter>& WritableFormats();

// The alpha reader for an extension without the dot, in any case, or null.
[[nodiscard]] AlphaReader AlphaReaderForExtension(QStringView extension);

// Whether an extension without the dot, in any case, names a kind of
// picture that the program can read: one with a reader behind it.
[[nodiscard]] bool ReadableExtension(QStringView extension);

// The bound of the format that reads a file name's extension, in any case;
// for a name no row reads, the widest bound of any row.
[[nodiscard]] FileBound FileBoundForName(const QString& fileName);

// The writer for a lower-case extension without the dot ("jpg"), or null.
[[nodiscard]] const FormatWriter* WriterForExtension(QStringView extension);

// ".bmp.jpg.png..." over the writable formats, in one text.
[[nodiscard]] QString WritableExtensionsText();

// The file dialogs' filter text in the program's "text|patterns|..." form:
// "All images(*.bmp,...)|*.bmp;...|Bitmap (*.bmp)|*.bmp|...". Each
// description is preceded by descriptionPrefix.
[[nodiscard]] QString WritableFormatsFilter(QStringView descriptionPrefix = {});

// The open dialogs' filter text, in the same form, over every kind the
// program reads: "All pictures|*.bmp;*.dib;...|JPEG images|*.jpg;*.jpeg;...|...".
[[nodiscard]] QString ReadableFormatsFilter();
