#include "MarkedCopy.h"

#include "MarkPlacement.h"
#include "picture/formats/FormatTable.h"
#include "picture/io/MarkRecord.h"
#include "picture/io/photo.h"
#include "picture/io/saving_claim.h"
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

bool HasMarkedCopyBeside(const QString& fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    const TNumberedNames copies = NumberedNamesBeside(fileName, MarkedCopyExtension(fileName));
    for (qint64 n = copies.first;; ++n) {
        const QString copy = NumberedName(copies.stem, n, copies.ext);
        if (!NameTaken(copy))
            return false;
        const std::optional<TMarkRecord> record = MarkRecordOfFile(copy);
        if (record && record->source == name)
            return true;
    }
}

std::optional<QString> WriteMarkedCopy(const QString& fileName, const TMarkJob& job, bool* markCut)
{
    // Whether it has a copy is known before the file is read.
    if (!job.markAgain && HasMarkedCopyBeside(fileName))
        return std::nullopt;
    const QByteArray bytes = ReadWholeFile(fileName);
    if (!job.markAgain && MarkRecordOf(bytes))
        return std::nullopt;
    TPhoto photo = LoadPhoto(fileName, bytes);
    TBitmap& bitmap = *photo.bitmap;
    const QSize size(bitmap.Width(), bitmap.Height());
    const TRect target = PlacedRect(job.placement, job.mark.source.size(), size);
    const TRect onPicture = PartOnPicture(target, size.width(), size.height());
    if (onPicture.IsEmpty())
        throw EPictureError(QStringLiteral("The mark does not lie over the picture."));
    if (markCut)
        *markCut = onPicture != target;
    bitmap.SetImage(ComposedPicture(bitmap.Image(), job.mark, target));

    const TPhotoMetadata metadata = job.keepPhotoData ? photo.metadata : photo.metadata.ProfileOnly();
    return SavePhotoCopy(bitmap, metadata, NumberedNamesBeside(fileName, MarkedCopyExtension(fileName)),
                         TMarkRecord{QFileInfo(fileName).fileName()});
}
