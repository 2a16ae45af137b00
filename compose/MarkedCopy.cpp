#include "MarkedCopy.h"

#include "JpegMarking.h"
#include "MarkPlacement.h"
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
[[nodiscard]] std::optional<TMarkedCopy> MarkedInBlocks(const QByteArray& bytes, const TPhotoMetadata& photo,
                                                        const TMarkJob& job, const TNumberedNames& names,
                                                        const TMarkRecord& record, QString& whyInFull)
{
    const std::optional<TJpegFrame> frame = JpegFrameOf(bytes);
    if (!frame) {
        whyInFull = WhyInFull(TJpegBlocksRefusal::Unreadable);
        return std::nullopt;
    }
    const QSize upright = UprightSize(frame->size, photo.Orientation());
    const TRect target = PlacedRect(job.placement, job.mark.source.size(), upright);
    if (PartOnPicture(target, upright.width(), upright.height()).IsEmpty())
        throw EPictureError(kMarkBesideThePicture);
    const std::variant<TBlockCopyWritten, TJpegBlocksRefusal> copy = WriteJpegCopyInBlocks(
        bytes, photo.Kept(job.publish.metadata), {{job.mark, target, target}}, names, record);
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
    return HasMarkedCopyAmong(NumberedNamesBeside(fileName, MarkedCopyExtension(fileName)),
                              QFileInfo(fileName).fileName());
}

bool HasMarkedCopyAmong(const TNumberedNames& names, const QString& source)
{
    for (qint64 n = names.first;; ++n) {
        const QString copy = SeriesName(names, n);
        if (!NameTaken(copy))
            return false;
        const std::optional<TMarkRecord> record = MarkRecordOfFile(copy);
        if (record && record->source == source)
            return true;
    }
}

std::optional<TMarkedCopy> MakeMarkedCopy(const QString& fileName, const TMarkJob& job, const QString& subfolder)
{
    const TPublishSettings& publish = job.publish;
    const TMarkRecord record{QFileInfo(fileName).fileName()};
    // Where names do not hang on the photo's date, whether it has a copy is
    // known before the file is read.
    const bool dated = PatternUses(publish.namePattern, u"{date}");
    std::optional<TNumberedNames> names;
    if (!dated) {
        names = PublishedNames(publish, fileName, subfolder, {});
        if (!job.markAgain && HasMarkedCopyAmong(*names, record.source))
            return std::nullopt;
    }
    const QByteArray bytes = ReadWholeFile(fileName);
    if (!job.markAgain && MarkRecordOf(bytes))
        return std::nullopt;
    const TPhotoMetadata photo = ReadPhotoMetadata(bytes);
    if (dated) {
        names = PublishedNames(publish, fileName, subfolder, photo.DateTaken());
        if (!job.markAgain && HasMarkedCopyAmong(*names, record.source))
            return std::nullopt;
    }
    if (!publish.folder.isEmpty())
        MakeCopiesFolder(PublishedFolder(publish, fileName, subfolder));

    QString whyInFull;
    if (MayKeepJpegBlocks(publish, fileName)) {
        if (job.reencode) {
            whyInFull = QStringLiteral("as asked");
        } else if (const std::optional<TMarkedCopy> copy =
                       MarkedInBlocks(bytes, photo, job, *names, record, whyInFull)) {
            return copy;
        }
    }
    TPhoto loaded = LoadPhoto(fileName, bytes);
    TBitmap& bitmap = *loaded.bitmap;
    const QSize size(bitmap.Width(), bitmap.Height());
    const TRect target = PlacedRect(job.placement, job.mark.source.size(), size);
    if (PartOnPicture(target, size.width(), size.height()).IsEmpty())
        throw EPictureError(kMarkBesideThePicture);
    bitmap.SetImage(PublishedPicture(ComposedPicture(bitmap.Image(), job.mark, target), publish));
    return TMarkedCopy{SavePhotoCopy(bitmap, loaded.metadata.Kept(publish.metadata), *names, record,
                                     EncoderSettingsOf(publish)),
                       TCopyCoding::InFull, 1, whyInFull};
}

std::optional<QString> WriteMarkedCopy(const QString& fileName, const TMarkJob& job)
{
    const std::optional<TMarkedCopy> copy = MakeMarkedCopy(fileName, job);
    return copy ? std::optional<QString>(copy->name) : std::nullopt;
}
