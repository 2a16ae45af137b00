#include "saving.h"

#include "photo.h"
#include "saving_file.h"
#include "saving_names.h"
#include "picture/formats/FormatTable.h"
#include "picture/model/Bitmap.h"
#include "picture/model/Error.h"

#include <QIODevice>

#include <memory>

namespace {
// The picture as a bitmap: the bitmap itself, or a 32-bit conversion of a
// picture of another kind (kept alive by holder).
[[nodiscard]] const TBitmap& AsBitmap(const TGraphic& graphic, std::unique_ptr<TBitmap>& holder)
{
    if (const auto* bitmap = dynamic_cast<const TBitmap*>(&graphic))
        return *bitmap;
    holder = std::make_unique<TBitmap>();
    holder->Assign(graphic);
    return *holder;
}

void SaveWith(const FormatWriter& writer, const TGraphic& graphic, const TPhotoMetadata& metadata,
              const QString& fileName)
{
    std::unique_ptr<TBitmap> holder;
    const TBitmap& bitmap = AsBitmap(graphic, holder);
    const auto write = [&](const EmbeddedMetadata& blocks) {
        WriteFileAtomically(fileName, [&](QIODevice& out) { writer.write(bitmap, blocks, out); });
    };
    const EmbeddedMetadata blocks =
        writer.carriesMetadata ? metadata.ForCopy(bitmap.Width(), bitmap.Height()) : EmbeddedMetadata{};
    if (blocks.Empty()) {
        write(blocks);
        return;
    }
    try {
        write(blocks);
    } catch (const EFOpenError&) {
        throw; // the file failed, not the metadata
    } catch (const EPictureError&) {
        // The encoder refused something of the metadata: the picture is
        // what must be saved, so it goes alone.
        write(EmbeddedMetadata{});
    }
}

void SaveAs(const char* extension, const TGraphic& graphic, const QString& fileName)
{
    const FormatWriter* writer = WriterForExtension(QString::fromLatin1(extension));
    Q_ASSERT(writer);
    SaveWith(*writer, graphic, TPhotoMetadata(), fileName);
}
} // namespace

QString SaveTargetName(const QString& fileName, const QString& defaultExt)
{
    return WritableExtension(fileName).isEmpty() ? ReplaceExtension(fileName, defaultExt) : fileName;
}

QString SaveGraphicByExtension(const TGraphic& graphic, const QString& fileName, const QString& defaultExt)
{
    return SavePhoto(graphic, TPhotoMetadata(), fileName, defaultExt);
}

QString SavePhoto(const TGraphic& picture, const TPhotoMetadata& metadata, const QString& fileName,
                  const QString& defaultExt)
{
    const QString target = SaveTargetName(fileName, defaultExt);
    const QString ext = target == fileName ? WritableExtension(fileName) : defaultExt;
    const FormatWriter* writer = WriterForExtension(QStringView(ext).mid(1));
    if (!writer)
        throw EPictureError(QStringLiteral("Unknown picture file extension (%1)").arg(ext));
    SaveWith(*writer, picture, metadata, target);
    return target;
}

void SaveAsJpeg(const TGraphic& graphic, const QString& fileName) { SaveAs("jpg", graphic, fileName); }
void SaveAsPng(const TGraphic& graphic, const QString& fileName) { SaveAs("png", graphic, fileName); }
void SaveAsGif(const TGraphic& graphic, const QString& fileName) { SaveAs("gif", graphic, fileName); }
void SaveAsTarga(const TGraphic& graphic, const QString& fileName) { SaveAs("tga", graphic, fileName); }
void SaveAsJpeg2000(const TGraphic& graphic, const QString& fileName) { SaveAs("jp2", graphic, fileName); }
void SaveAsMetafile(const TGraphic& graphic, const QString& fileName) { SaveAs("emf", graphic, fileName); }
