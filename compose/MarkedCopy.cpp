#include "MarkedCopy.h"

#include "JpegMarking.h"
#include "MarkPlacement.h"
#include "TextMarkSource.h"
#include "picture/formats/FormatTable.h"
#include "picture/formats/JpegDecode.h"
#include "picture/raster/Resample.h"
#include "picture/io/MarkRecord.h"
#include "picture/io/Orientation.h"
#include "picture/io/photo.h"
#include "picture/io/saving_claim.h"
#include "picture/io/saving_names.h"
#include "picture/model/Error.h"
#include "picture/model/FileIO.h"

#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace {
const QString kCopyExtension = QStringLiteral(".png");
const QString kMarkBesideThePicture = QStringLiteral("The mark does not lie over the picture.");

// The copy of a JPEG in its own blocks; nothing when the photo does not
// allow it, and then why.
[[nodiscard]] std::optional<TMarkedCopy> MarkedInBlocks(const QByteArray& bytes, const TPhotoMetadata& photo,
                                                        const TMarkJob& job, const TMarkSettings& mark,
                                                        const TNumberedNames& names,
                                                        const TMarkRecord& record, QString& whyInFull)
{
    const std::optional<TJpegFrame> frame = JpegFrameOf(bytes);
    if (!frame) {
        whyInFull = WhyInFull(TJpegBlocksRefusal::Unreadable);
        return std::nullopt;
    }
    const QSize upright = UprightSize(frame->size, photo.Orientation());
    const TRect target = PlacedRect(job.placement, mark.source.size(), upright);
    const TRect onPicture = PartOnPicture(target, upright.width(), upright.height());
    if (onPicture.IsEmpty())
        throw EPictureError(kMarkBesideThePicture);
    const std::variant<TBlockCopyWritten, TJpegBlocksRefusal> copy =
        WriteJpegCopyInBlocks(bytes, photo.Kept(job.publish.metadata),
                              {{mark, target, {0, 0, upright.width(), upright.height()}}}, names, record);
    if (const auto* refusal = std::get_if<TJpegBlocksRefusal>(&copy)) {
        whyInFull = WhyInFull(*refusal);
        return std::nullopt;
    }
    const TBlockCopyWritten& written = std::get<TBlockCopyWritten>(copy);
    return TMarkedCopy{written.name, TCopyCoding::InBlocks,
                       static_cast<double>(written.blocksCoded) / static_cast<double>(std::max<std::int64_t>(1, written.blocksInPicture)),
                       {}, onPicture != target};
}

// The upright size of a JPEG photo by its frame header; nothing for any
// other file.
[[nodiscard]] std::optional<QSize> UprightSizeOf(const QString& fileName, const QByteArray& bytes,
                                                 const TPhotoMetadata& photo)
{
    if (!JpegToJpeg(fileName, QStringLiteral(".jpg")))
        return std::nullopt;
    const std::optional<TJpegFrame> frame = JpegFrameOf(bytes);
    if (!frame)
        return std::nullopt;
    return UprightSize(frame->size, photo.Orientation());
}

// Of a JPEG whose copy is smaller: the photo decoded by libjpeg's DCT
// scaling at the smallest of its scales (1/8 to 8/8) that still holds the
// copy's size, and turned upright; nothing for any other file, a copy at the
// photo's size, or a photo that cannot be decoded so.
[[nodiscard]] std::optional<QImage> ReducedUpright(const QString& fileName, const QByteArray& bytes,
                                                   const TPhotoMetadata& photo, QSize copy)
{
    if (!JpegToJpeg(fileName, QStringLiteral(".jpg")))
        return std::nullopt;
    const std::optional<TJpegFrame> frame = JpegFrameOf(bytes);
    if (!frame || copy == UprightSize(frame->size, photo.Orientation()))
        return std::nullopt;
    constexpr long kReducedDecodeMemory = 512L << 20;
    try {
        ReducedJpeg reduced = ReadJpegReduced(bytes, std::max(copy.width(), copy.height()), kReducedDecodeMemory);
        if (reduced.image.size() == frame->size)
            return std::nullopt; // no smaller scale holds the copy
        TBitmap upright;
        upright.SetImage(std::move(reduced.image));
        TurnUpright(upright, photo.Orientation());
        return upright.Image();
    } catch (const EPictureError&) {
        return std::nullopt; // decoded in full, which reports what is wrong
    }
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
    // A text with fields gets this picture's values.
    const TMarkSettings mark =
        HasFields(job.mark.text.text) ? MarkForPicture(job.mark, PictureFieldsOf(fileName, photo.Fields())) : job.mark;

    QString whyInFull;
    if (MayKeepJpegBlocks(publish, fileName)) {
        if (job.reencode) {
            whyInFull = QStringLiteral("as asked");
        } else if (mark.tiling.shown) {
            // Every block changes: there are none to keep.
            whyInFull = QStringLiteral("a tiled mark covers the whole picture");
        } else if (const std::optional<TMarkedCopy> copy =
                       MarkedInBlocks(bytes, photo, job, mark, *names, record, whyInFull)) {
            return copy;
        }
    }
    // A smaller copy of a JPEG starts from the photo decoded at a reduced
    // scale: the mark is laid on it where the placement puts it, and the
    // whole resized once to the copy's size.
    if (publish.size != TCopySize::Full) {
        if (const std::optional<QSize> full = UprightSizeOf(fileName, bytes, photo)) {
            const QSize copySize = PublishedSize(publish, *full);
            if (std::optional<QImage> reduced = ReducedUpright(fileName, bytes, photo, copySize)) {
                const TRect target = PlacedRect(job.placement, mark.source.size(), reduced->size());
                const TRect onPicture = PartOnPicture(target, reduced->width(), reduced->height());
                if (onPicture.IsEmpty())
                    throw EPictureError(kMarkBesideThePicture);
                QImage composed = ComposedPicture(std::move(*reduced), mark, target);
                TBitmap bitmap;
                bitmap.SetImage(KernelResampled(composed.depth() == 32 ? composed
                                                                       : composed.convertToFormat(QImage::Format_RGB32),
                                                copySize.width(), copySize.height(), TResampleFilter::Lanczos3));
                return TMarkedCopy{SavePhotoCopy(bitmap, photo.Kept(publish.metadata), *names, record,
                                                 EncoderSettingsOf(publish)),
                                   TCopyCoding::InFull, 1, whyInFull, onPicture != target};
            }
        }
    }
    TPhoto loaded = LoadPhoto(fileName, bytes);
    TBitmap& bitmap = *loaded.bitmap;
    const QSize size(bitmap.Width(), bitmap.Height());
    const TRect target = PlacedRect(job.placement, mark.source.size(), size);
    const TRect onPicture = PartOnPicture(target, size.width(), size.height());
    if (onPicture.IsEmpty())
        throw EPictureError(kMarkBesideThePicture);
    // The loaded pixels are of no more use unmarked: the mark goes on them.
    QImage pixels = std::exchange(bitmap.MutableImage(), QImage());
    bitmap.SetImage(PublishedPicture(ComposedPicture(std::move(pixels), mark, target), publish));
    return TMarkedCopy{SavePhotoCopy(bitmap, loaded.metadata.Kept(publish.metadata), *names, record,
                                     EncoderSettingsOf(publish)),
                       TCopyCoding::InFull, 1, whyInFull, onPicture != target};
}

std::optional<QString> WriteMarkedCopy(const QString& fileName, const TMarkJob& job)
{
    const std::optional<TMarkedCopy> copy = MakeMarkedCopy(fileName, job);
    return copy ? std::optional<QString>(copy->name) : std::nullopt;
}
