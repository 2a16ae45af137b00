#include "MarkedCopy.h"

#include "MarkPlacement.h"
#include "picture/formats/FormatTable.h"
#include "picture/io/photo.h"
#include "picture/model/Error.h"
#include "picture/model/FileIO.h"

#include <QFile>
#include <QFileInfo>

namespace {
const QString kCopyExtension = QStringLiteral(".png");

// Claims the first free "stem[n]ext" by creating it, empty, so that no other
// batch worker or program takes the same name before the copy is written
// over it.
[[nodiscard]] QString ClaimNumberedName(const QString& stem, const QString& ext)
{
    for (qint64 n = 1;; ++n) {
        const QString candidate = stem + QStringLiteral("[%1]%2").arg(n).arg(ext);
        if (QFileInfo::exists(candidate))
            continue;
        QFile claim(candidate);
        if (claim.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return candidate;
        if (QFileInfo::exists(candidate))
            continue; // taken between the look and the claim
        throw EFOpenError(QStringLiteral("Cannot create file \"%1\". %2").arg(candidate, claim.errorString()));
    }
}
} // namespace

QString MarkedCopyExtension(const QString& fileName)
{
    const QString ext = ExtractFileExt(fileName).mid(1);
    for (const PictureFormat& format : PictureFormats())
        if (format.writer && format.extensions.contains(ext, Qt::CaseInsensitive))
            return QLatin1Char('.') + format.writer->extension;
    return kCopyExtension;
}

QString WriteMarkedCopy(const QString& fileName, const TMarkJob& job)
{
    TPhoto photo = LoadPhoto(fileName);
    TBitmap& bitmap = *photo.bitmap;
    const QSize size(bitmap.Width(), bitmap.Height());
    const TRect target = PlacedRect(job.placement, job.mark.source.size(), size);
    if (PartOnPicture(target, size.width(), size.height()).IsEmpty())
        throw EPictureError(QStringLiteral("The mark does not lie over the picture."));
    bitmap.SetImage(ComposedPicture(bitmap.Image(), job.mark, target));

    const QString ext = MarkedCopyExtension(fileName);
    const QString stem = fileName.left(fileName.size() - ExtractFileExt(fileName).size());
    const QString copy = ClaimNumberedName(stem, ext);
    try {
        const TPhotoMetadata metadata = job.keepPhotoData ? photo.metadata : photo.metadata.ProfileOnly();
        return SavePhoto(bitmap, metadata, copy, ext);
    } catch (...) {
        QFile::remove(copy);
        throw;
    }
}
