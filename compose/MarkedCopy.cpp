#include "MarkedCopy.h"

#include "MarkPlacement.h"
#include "picture/formats/FormatTable.h"
#include "picture/io/MarkRecord.h"
#include "picture/io/photo.h"
#include "picture/io/saving_names.h"
#include "picture/model/Error.h"
#include "picture/model/FileIO.h"

#include <QFileInfo>

namespace {
const QString kCopyExtension = QStringLiteral(".png");
} // namespace

QString MarkedCopyExtension(const QString& fileName)
{
    const QString ext = ExtractFileExt(fileName);
    for (const PictureFormat& format : PictureFormats())
        if (format.writer && format.writer->carriesMetadata && format.extensions.contains(ext.mid(1), Qt::CaseInsensitive))
            return ExtensionInTheCaseOf(QLatin1Char('.') + format.writer->extension, ext);
    return ExtensionInTheCaseOf(kCopyExtension, ext);
}

std::optional<QString> WriteMarkedCopy(const QString& fileName, const TMarkJob& job)
{
    const QByteArray bytes = ReadWholeFile(fileName);
    if (!job.markCopiesAgain && MarkRecordOf(bytes))
        return std::nullopt;
    TPhoto photo = LoadPhoto(fileName, bytes);
    TBitmap& bitmap = *photo.bitmap;
    const QSize size(bitmap.Width(), bitmap.Height());
    const TRect target = PlacedRect(job.placement, job.mark.source.size(), size);
    if (PartOnPicture(target, size.width(), size.height()).IsEmpty())
        throw EPictureError(QStringLiteral("The mark does not lie over the picture."));
    bitmap.SetImage(ComposedPicture(bitmap.Image(), job.mark, target));

    const TPhotoMetadata metadata = job.keepPhotoData ? photo.metadata : photo.metadata.ProfileOnly();
    return SavePhotoCopy(bitmap, metadata, NumberedNamesBeside(fileName, MarkedCopyExtension(fileName)),
                         TMarkRecord{QFileInfo(fileName).fileName()});
}
