#include "saving.h"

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

void SaveWith(const FormatWriter& writer, const TGraphic& graphic, const QString& fileName)
{
    std::unique_ptr<TBitmap> holder;
    const TBitmap& bitmap = AsBitmap(graphic, holder);
    WriteFileAtomically(fileName, [&](QIODevice& out) { writer.write(bitmap, out); });
}

void SaveAs(const char* extension, const TGraphic& graphic, const QString& fileName)
{
    const FormatWriter* writer = WriterForExtension(QString::fromLatin1(extension));
    Q_ASSERT(writer);
    SaveWith(*writer, graphic, fileName);
}
} // namespace

QString SaveTargetName(const QString& fileName, const QString& defaultExt)
{
    return WritableExtension(fileName).isEmpty() ? ReplaceExtension(fileName, defaultExt) : fileName;
}

QString SaveGraphicByExtension(const TGraphic& graphic, const QString& fileName, const QString& defaultExt)
{
    const QString target = SaveTargetName(fileName, defaultExt);
    const QString ext = target == fileName ? WritableExtension(fileName) : defaultExt;
    const FormatWriter* writer = WriterForExtension(QStringView(ext).mid(1));
    if (!writer)
        throw EPictureError(QStringLiteral("Unknown picture file extension (%1)").arg(ext));
    SaveWith(*writer, graphic, target);
    return target;
}

void SaveAsJpeg(const TGraphic& graphic, const QString& fileName) { SaveAs("jpg", graphic, fileName); }
void SaveAsPng(const TGraphic& graphic, const QString& fileName) { SaveAs("png", graphic, fileName); }
void SaveAsGif(const TGraphic& graphic, const QString& fileName) { SaveAs("gif", graphic, fileName); }
void SaveAsTarga(const TGraphic& graphic, const QString& fileName) { SaveAs("tga", graphic, fileName); }
void SaveAsJpeg2000(const TGraphic& graphic, const QString& fileName) { SaveAs("jp2", graphic, fileName); }
void SaveAsMetafile(const TGraphic& graphic, const QString& fileName) { SaveAs("emf", graphic, fileName); }
