/*
 * Every save runs through SaveWith. The graphic becomes a bitmap, and the format's writer and any
 * encoder settings choose the coding. The metadata is prepared by ForCopy, and copies also get
 * their mark record in the XMP. A FilePlacing callback decides where the bytes land: OverTheName
 * replaces the target atomically, while SavePhotoCopy claims a free numbered name through
 * WriteNumberedFile. When the encoder throws EPictureError over the metadata, the save is repeated
 * with at most the mark record.
 */
#include "saving.h"

#include "MarkRecord.h"
#include "photo.h"
#include "saving_file.h"
#include "saving_names.h"
#include "picture/formats/FormatTable.h"
#include "picture/formats/Jp2Writer.h"
#include "picture/formats/JpegWriter.h"
#include "picture/model/Bitmap.h"
#include "picture/model/Error.h"
#include "picture/model/FileIO.h"

#include <QIODevice>

#include <memory>

namespace {
// The picture as a bitmap: the bitmap itself, or a 32-bit conversion of a
// picture of another kind (kept alive by holder).
[[nodiscard]] const TBitmap& AsBitmap(const TGraphic& graphic, std::unique_ptr<TBitmap>& holder)
{
    // A graphic that already is a bitmap is used as it is, and holder stays empty; any other kind
    // is converted into holder by Assign.
    if (const auto* bitmap = dynamic_cast<const TBitmap*>(&graphic))
        return *bitmap;
    holder = std::make_unique<TBitmap>();
    holder->Assign(graphic);
    return *holder;
}

// Where a save puts the file that its writer fills: over the name, or under
// a claimed numbered one. Returns the name written.
using FilePlacing = std::function<QString(const std::function<void(QIODevice&)>& write)>;

// The writer's own coding, or where the format has a choice, the one asked for.
using Encoder = std::function<void(const TBitmap&, const EmbeddedMetadata&, QIODevice&)>;

[[nodiscard]] Encoder EncoderOf(const FormatWriter& writer, const TEncoderSettings* settings)
{
    // Settings reach only the JPEG and JPEG 2000 encoders; for any other format, or with no
    // settings, the writer's own coding is used, so a quality of 75 for "png" has no effect.
    if (settings && writer.extension == QStringLiteral("jpg"))
        return [encoder = *settings](const TBitmap& b, const EmbeddedMetadata& m, QIODevice& out) {
            WriteJpeg(b.Image(), encoder.quality, encoder.subsampling, m, out);
        };
    if (settings && writer.extension == QStringLiteral("jp2"))
        return [quality = settings->quality](const TBitmap& b, const EmbeddedMetadata& m, QIODevice& out) {
            WriteJp2(b.Image(), quality, m, out);
        };
    return writer.write;
}

// record is null for plain saves; when it is set, the copy's XMP carries the record of where it
// came from.
QString SaveWith(const FormatWriter& writer, const TGraphic& graphic, const TPhotoMetadata& metadata,
                 const TMarkRecord* record, const FilePlacing& place, const TEncoderSettings* settings = nullptr)
{
    std::unique_ptr<TBitmap> holder;
    const TBitmap& bitmap = AsBitmap(graphic, holder);
    const Encoder encode = EncoderOf(writer, settings);
    // Each call runs the encoder anew through place, so the retry below writes a fresh file rather
    // than adding to the failed one.
    const auto write = [&](const EmbeddedMetadata& blocks) {
        return place([&](QIODevice& out) { encode(bitmap, blocks, out); });
    };
    // Formats without metadata are written with empty blocks, and ForCopy is not consulted.
    if (!writer.carriesMetadata)
        return write(EmbeddedMetadata{});
    // ForCopy gets the size of the bitmap actually written, which is the converted one for a
    // non-bitmap graphic.
    EmbeddedMetadata blocks = metadata.ForCopy(bitmap.Width(), bitmap.Height());
    if (record)
        blocks.xmp = XmpWithMarkRecord(blocks.xmp, *record);
    // With no metadata there is nothing the encoder could refuse, so there is no retry.
    if (blocks.Empty())
        return write(blocks);
    try {
        return write(blocks);
    } catch (const EFOpenError&) {
        // The file itself could not be created or written, so writing again without metadata would
        // fail the same way.
        throw; // the file failed, not the metadata
    } catch (const EPictureError&) {
        // The encoder refused something of the metadata: the picture is
        // what must be saved, so it goes alone, with no more than the
        // copy's own small record.
        EmbeddedMetadata alone;
        if (record)
            alone.xmp = XmpWithMarkRecord({}, *record);
        // If this bare write fails as well, its exception goes to the caller.
        return write(alone);
    }
}

[[nodiscard]] FilePlacing OverTheName(const QString& fileName)
{
    return [fileName](const std::function<void(QIODevice&)>& write) {
        WriteFileAtomically(fileName, write);
        return fileName;
    };
}

void SaveAs(const char* extension, const TGraphic& graphic, const QString& fileName)
{
    const FormatWriter* writer = WriterForExtension(QString::fromLatin1(extension));
    Q_ASSERT(writer);
    SaveWith(*writer, graphic, TPhotoMetadata(), nullptr, OverTheName(fileName));
}
} // namespace

QString SaveTargetName(const QString& fileName, const QString& defaultExt)
{
    // A name whose extension no writer takes keeps its stem and gets defaultExt through
    // ReplaceExtension.
    return WritableExtension(fileName).isEmpty() ? ReplaceExtension(fileName, defaultExt) : fileName;
}

TNumberedNames SaveCopyNames(const QString& fileName, const QString& defaultExt)
{
    const QString ext = ExtractFileExt(fileName);
    // "PHOTO.TIF" with defaultExt ".bmp" gives the series "PHOTO[n].BMP", starting at 1.
    return NumberedNamesBeside(fileName,
                               WritableExtension(fileName).isEmpty() ? ExtensionInTheCaseOf(defaultExt, ext) : ext);
}

QString SaveGraphicByExtension(const TGraphic& graphic, const QString& fileName, const QString& defaultExt)
{
    return SavePhoto(graphic, TPhotoMetadata(), fileName, defaultExt);
}

QString SavePhoto(const TGraphic& picture, const TPhotoMetadata& metadata, const QString& fileName,
                  const QString& defaultExt)
{
    const QString target = SaveTargetName(fileName, defaultExt);
    // A kept name is written in the format of its own extension, and a renamed one in that of
    // defaultExt; both carry a leading dot, which mid(1) drops for the lookup.
    const QString ext = target == fileName ? WritableExtension(fileName) : defaultExt;
    const FormatWriter* writer = WriterForExtension(QStringView(ext).mid(1));
    if (!writer)
        throw EPictureError(QStringLiteral("Unknown picture file extension (%1)").arg(ext));
    return SaveWith(*writer, picture, metadata, nullptr, OverTheName(target));
}

QString SavePhotoCopy(const TGraphic& picture, const TPhotoMetadata& metadata, const TNumberedNames& names,
                      const TMarkRecord& record)
{
    return SavePhotoCopy(picture, metadata, names, record, TEncoderSettings{});
}

QString SavePhotoCopy(const TGraphic& picture, const TPhotoMetadata& metadata, const TNumberedNames& names,
                      const TMarkRecord& record, const TEncoderSettings& encoder)
{
    // The extension is lower-cased only for the lookup; the error text and the names written keep
    // names.ext as given. A size of 1 or less means an empty extension or a lone dot, which names
    // no writer.
    const QString ext = names.ext.toLower();
    const FormatWriter* writer = ext.size() > 1 ? WriterForExtension(QStringView(ext).mid(1)) : nullptr;
    if (!writer)
        throw EPictureError(QStringLiteral("Unknown picture file extension (%1)").arg(names.ext));
    // The copy is placed by WriteNumberedFile with its default claim method, so it never replaces
    // an existing file.
    return SaveWith(
        *writer, picture, metadata, &record,
        [&names](const std::function<void(QIODevice&)>& write) { return WriteNumberedFile(names, write); }, &encoder);
}

// These write the fixed format over fileName whatever its extension is, with empty metadata and no
// mark record.
void SaveAsJpeg(const TGraphic& graphic, const QString& fileName) { SaveAs("jpg", graphic, fileName); }
void SaveAsPng(const TGraphic& graphic, const QString& fileName) { SaveAs("png", graphic, fileName); }
void SaveAsGif(const TGraphic& graphic, const QString& fileName) { SaveAs("gif", graphic, fileName); }
void SaveAsTarga(const TGraphic& graphic, const QString& fileName) { SaveAs("tga", graphic, fileName); }
void SaveAsJpeg2000(const TGraphic& graphic, const QString& fileName) { SaveAs("jp2", graphic, fileName); }
void SaveAsMetafile(const TGraphic& graphic, const QString& fileName) { SaveAs("emf", graphic, fileName); }
