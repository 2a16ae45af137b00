/*
 * Lays marks on a JPEG in its stored blocks and writes the copy. WriteJpegCopyInBlocks turns each
 * mark from the upright picture into stored pixels and takes the rectangle covering them all. It
 * hands CopyJpegChangingBlocks a painter that lays the turned marks on that area. A refusal is
 * passed back and nothing is written. JpegToJpeg decides by the format table whether both ends use
 * the JPEG writer, and WhyInFull words a refusal for a report.
 */
#include "JpegMarking.h"

#include "picture/formats/FormatTable.h"
#include "picture/io/Orientation.h"
#include "picture/model/Error.h"
#include "picture/model/FileIO.h"

#include <QIODevice>

namespace {
// A mark turned to how the file stores its pixels, and where it lies there.
struct TStoredMark {
    QImage layer;
    TRect at; // stored picture pixels
};

[[nodiscard]] std::vector<TStoredMark> StoredMarks(const std::vector<TLaidMark>& marks, TOrientation orientation,
                                                   QSize stored)
{
    const QSize upright = UprightSize(stored, orientation);
    std::vector<TStoredMark> turned;
    for (const TLaidMark& mark : marks) {
        const TLaidLayer laid = LaidLayer(mark.mark, mark.target, mark.clip, upright);
        // A mark that lays nothing within its clip is dropped, so it neither widens the covering
        // rectangle nor gets painted.
        if (!laid.laid.IsEmpty() && !laid.layer.isNull())
            turned.push_back({TurnedAsStored(laid.layer, orientation), StoredRect(laid.laid, orientation, stored)});
    }
    return turned;
}

[[nodiscard]] TRect Covering(const std::vector<TStoredMark>& marks)
{
    TRect all;
    // The covering rectangle is the union box: marks at {10, 10, 50, 50} and {100, 20, 120, 60}
    // give {10, 10, 120, 60}. An empty list gives an empty rectangle.
    for (const TStoredMark& mark : marks)
        all = all.IsEmpty() ? mark.at
                            : TRect{std::min(all.Left, mark.at.Left), std::min(all.Top, mark.at.Top),
                                    std::max(all.Right, mark.at.Right), std::max(all.Bottom, mark.at.Bottom)};
    return all;
}

[[nodiscard]] bool WritesJpeg(QStringView extension)
{
    const FormatWriter* writer = WriterForExtension(extension.toString().toLower());
    // The writer's own extension is compared, so any extension, in any case, that leads to the
    // JPEG writer counts.
    return writer && writer->extension == QStringLiteral("jpg");
}
} // namespace

bool JpegToJpeg(const QString& fileName, const QString& copyExtension)
{
    if (!copyExtension.startsWith(u'.') || !WritesJpeg(QStringView(copyExtension).mid(1)))
        return false;
    const QString ext = ExtractFileExt(fileName).mid(1);
    // The first format listing the file's extension decides. That file counts as JPEG only when
    // the format's writer is the JPEG writer.
    for (const PictureFormat& format : PictureFormats())
        if (format.extensions.contains(ext, Qt::CaseInsensitive))
            return format.writer && WritesJpeg(format.writer->extension);
    return false;
}

std::variant<TBlockCopyWritten, TJpegBlocksRefusal>
WriteJpegCopyInBlocks(const QByteArray& bytes, const TPhotoMetadata& metadata, const std::vector<TLaidMark>& marks,
                      const TNumberedNames& names, const TMarkRecord& record, TEntropyData entropy)
{
    const std::optional<TJpegFrame> frame = JpegFrameOf(bytes);
    if (!frame)
        return TJpegBlocksRefusal::Unreadable;
    const std::vector<TStoredMark> stored = StoredMarks(marks, metadata.Orientation(), frame->size);
    EmbeddedMetadata blocks = metadata.ForStoredCopy(frame->size.width(), frame->size.height(), frame->grey);
    blocks.xmp = XmpWithMarkRecord(blocks.xmp, record);
    // The painter gets pixels for the covered area only, so each stored rectangle is shifted by
    // the area's top-left corner. A mark at Left 120 in an area starting at 96 is laid from x 24.
    const auto paint = [&stored](QImage& pixels, const TRect& area) {
        for (const TStoredMark& mark : stored)
            LayMark(GridOf(pixels), mark.layer, OffsetRect(mark.at, -area.Left, -area.Top));
    };
    std::variant<TJpegBlocksCopy, TJpegBlocksRefusal> copy =
        CopyJpegChangingBlocks(bytes, Covering(stored), paint, blocks, entropy);
    if (const auto* refusal = std::get_if<TJpegBlocksRefusal>(&copy))
        return *refusal;
    const TJpegBlocksCopy& made = std::get<TJpegBlocksCopy>(copy);
    // The copy's bytes are complete before the file is opened. A short write throws with the
    // device's error text.
    const QString name = WriteNumberedFile(names, [&made](QIODevice& out) {
        if (out.write(made.file) != made.file.size())
            throw EPictureError(out.errorString());
    });
    return TBlockCopyWritten{name, made.blocksCoded, made.blocksInPicture};
}

QString WhyInFull(TJpegBlocksRefusal refusal)
{
    switch (refusal) {
    case TJpegBlocksRefusal::Unreadable: return QStringLiteral("its data cannot be read block by block");
    case TJpegBlocksRefusal::Cmyk: return QStringLiteral("a CMYK picture");
    case TJpegBlocksRefusal::ColourOnGrey: return QStringLiteral("a coloured mark on a grey picture");
    case TJpegBlocksRefusal::Unwritable: return QStringLiteral("its coding cannot be written");
    }
    return {};
}
