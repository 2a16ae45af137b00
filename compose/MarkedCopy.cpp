#include "MarkedCopy.h"

#include "JpegMarking.h"
#include "MarkPlacement.h"
#include "TextMarkSource.h"
#include "picture/formats/FormatTable.h"
#include "picture/io/MarkRecord.h"
#include "picture/io/Orientation.h"
#include "picture/io/photo.h"
#include "picture/io/saving_claim.h"
#include "picture/io/saving_names.h"
#include "picture/model/Error.h"
#include "picture/model/FileIO.h"

#include <QFileInfo>

#include <algorithm>

namespace {
const QString kCopyExtension = QStringLiteral(".png");
const QString kMarkBesideThePicture = QStringLiteral("The mark does not lie over the picture.");

// The copy of a JPEG in its own blocks; nothing when the photo does not
// allow it, and then why.
[[nodiscard]] std::optional<TMarkedCopy> MarkedInBlocks(const QByteArray& bytes, const TMarkJob& job,
                                                        const TMarkSettings& mark, const TNumberedNames& names,
                                                        const TMarkRecord& record, QString& whyInFull)
{
    const std::optional<TJpegFrame> frame = JpegFrameOf(bytes);
    if (!frame) {
        whyInFull = WhyInFull(TJpegBlocksRefusal::Unreadable);
        return std::nullopt;
    }
    const TPhotoMetadata photo = ReadPhotoMetadata(bytes);
    const QSize upright = UprightSize(frame->size, photo.Orientation());
    const TRect target = PlacedRect(job.placement, mark.source.size(), upright);
    if (PartOnPicture(target, upright.width(), upright.height()).IsEmpty())
        throw EPictureError(kMarkBesideThePicture);
    const std::variant<TBlockCopyWritten, TJpegBlocksRefusal> copy =
        WriteJpegCopyInBlocks(bytes, job.keepPhotoData ? photo : photo.ProfileOnly(), {{mark, target, {0, 0, upright.width(), upright.height()}}},
                              names, record);
    if (const auto* refusal = std::get_if<TJpegBlocksRefusal>(&copy)) {
        whyInFull = WhyInFull(*refusal);
        return std::nullopt;
    }
    const TBlockCopyWritten& written = std::get<TBlockCopyWritten>(copy);
    return TMarkedCopy{written.name, TCopyCoding::InBlocks,
                       static_cast<double>(written.blocksCoded) / static_cast<double>(std::max<std::int64_t>(1, written.blocksInPicture)),
                       {}};
}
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

std::optional<TMarkedCopy> MakeMarkedCopy(const QString& fileName, const TMarkJob& job)
{
    // Whether it has a copy is known before the file is read.
    if (!job.markAgain && HasMarkedCopyBeside(fileName))
        return std::nullopt;
    const QByteArray bytes = ReadWholeFile(fileName);
    if (!job.markAgain && MarkRecordOf(bytes))
        return std::nullopt;
    const TNumberedNames names = NumberedNamesBeside(fileName, MarkedCopyExtension(fileName));
    const TMarkRecord record{QFileInfo(fileName).fileName()};
    // A text with fields gets this picture's values.
    const TMarkSettings mark =
        HasFields(job.mark.text.text)
            ? MarkForPicture(job.mark, PictureFieldsOf(fileName, ReadPhotoMetadata(bytes).Fields()))
            : job.mark;

    QString whyInFull;
    if (JpegToJpeg(fileName, names.ext)) {
        if (job.reencode) {
            whyInFull = QStringLiteral("as asked");
        } else if (mark.tiling.shown) {
            // Every block changes: there are none to keep.
            whyInFull = QStringLiteral("a tiled mark covers the whole picture");
        } else if (const std::optional<TMarkedCopy> copy = MarkedInBlocks(bytes, job, mark, names, record, whyInFull)) {
            return copy;
        }
    }
    TPhoto photo = LoadPhoto(fileName, bytes);
    TBitmap& bitmap = *photo.bitmap;
    const QSize size(bitmap.Width(), bitmap.Height());
    const TRect target = PlacedRect(job.placement, mark.source.size(), size);
    if (PartOnPicture(target, size.width(), size.height()).IsEmpty())
        throw EPictureError(kMarkBesideThePicture);
    bitmap.SetImage(ComposedPicture(bitmap.Image(), mark, target));
    const TPhotoMetadata metadata = job.keepPhotoData ? photo.metadata : photo.metadata.ProfileOnly();
    return TMarkedCopy{SavePhotoCopy(bitmap, metadata, names, record), TCopyCoding::InFull, 1, whyInFull};
}

std::optional<QString> WriteMarkedCopy(const QString& fileName, const TMarkJob& job)
{
    const std::optional<TMarkedCopy> copy = MakeMarkedCopy(fileName, job);
    return copy ? std::optional<QString>(copy->name) : std::nullopt;
}
