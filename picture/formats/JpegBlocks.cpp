/*
 * Makes a copy of a JPEG file in which the whole MCUs covering a change rectangle are painted and
 * coded again. The header is read first, and CMYK or YCCK files and component counts other than
 * one or three are refused. The copy is tried first with TJpegScanCopy, which keeps the coded data
 * of the untouched blocks. If that scan copy cannot be read or written, CodedAnew rewrites every
 * block from its coefficients through TJpegCoefficients. Both paths use PaintedBlocks to decode,
 * paint and re-encode only the box, and Made to report the result.
 */
#include "JpegBlocks.h"

#include "JpegBlockGrid.h"
#include "JpegCoefficients.h"
#include "JpegHandles.h"
#include "JpegMarkers.h"
#include "JpegRegionPixels.h"
#include "JpegScanCopy.h"

#include <algorithm>

namespace {
// libjpeg's working memory, as the reader allows it: a base for its tables
// and rows, and the coefficients that a complete file of its size holds.
constexpr long kMemoryBase = 64L << 20;
constexpr long kMemoryPerFileByte = 1024;

[[nodiscard]] long MemoryLimitFor(const QByteArray& file)
{
    // The file's size is capped at 2^40 bytes before the multiplication, which bounds the result
    // near 2^50 bytes. For example, a 1,000-byte file gets 64 MiB plus 1,024,000 bytes.
    return kMemoryBase + static_cast<long>(std::min<qsizetype>(file.size(), qsizetype{1} << 40)) * kMemoryPerFileByte;
}

// True only if red, green and blue are equal in every pixel. An image with no pixels counts as
// grey.
[[nodiscard]] bool AllGrey(const QImage& pixels)
{
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x)
            if (qRed(row[x]) != qGreen(row[x]) || qGreen(row[x]) != qBlue(row[x]))
                return false;
    }
    return true;
}

// The box's blocks with the change painted on, from the blocks of the box
// and its surroundings as the file holds them.
[[nodiscard]] std::variant<TBlockRegion, TJpegBlocksRefusal> PaintedBlocks(jpeg_decompress_struct& source,
                                                                           const TJpegGrid& grid,
                                                                           const TBlockRegion& context,
                                                                           const TMcuBox& box,
                                                                           const TBlockPainter& paint)
{
    // The context is the box widened by one MCU, so the decoded image starts at the context's
    // pixel origin rather than the box's.
    const std::optional<QImage> decoded = DecodedRegion(source, grid, context);
    if (!decoded)
        return TJpegBlocksRefusal::Unreadable;
    const TRect area = PixelsOf(grid, box);
    const TRect around = PixelsOf(grid, context.box);
    // This crops the decoded context down to the box. For example, a box starting at x 32 inside a
    // context starting at x 16 is copied from x 16 of the decoded image.
    QImage pixels = decoded->copy(area.Left - around.Left, area.Top - around.Top, area.Width(), area.Height());
    // The pixels start at 0,0, while area gives their place in the stored picture, so the painter
    // can map the change rectangle onto them.
    paint(pixels, area);
    // A one-component file can only hold grey, so any colour left after painting refuses the copy
    // instead of being lost when encoding.
    if (grid.components.size() == 1 && !AllGrey(pixels))
        return TJpegBlocksRefusal::ColourOnGrey;
    // Only the box is encoded. The context served only to decode its edges.
    std::optional<TBlockRegion> encoded = EncodedRegion(source, grid, pixels, box);
    if (!encoded)
        return TJpegBlocksRefusal::Unreadable;
    return std::move(*encoded);
}

// The copy records the pixel rectangle of the box, the blocks coded again in it, the blocks in the
// whole picture, and which path made it.
[[nodiscard]] TJpegBlocksCopy Made(QByteArray file, const TJpegGrid& grid, const TMcuBox& box, bool copied)
{
    return {std::move(file), PixelsOf(grid, box), BlocksIn(grid, box), grid.BlockCount(), copied};
}

// The copy with the coded data of the blocks that stay copied; nothing
// when the file does not allow it.
[[nodiscard]] std::optional<std::variant<TJpegBlocksCopy, TJpegBlocksRefusal>>
CopiedAround(const QByteArray& file, TJpegReading& header, const TJpegGrid& grid, const TMcuBox& box,
             const TBlockPainter& paint, const std::vector<JpegMarker>& markers)
{
    // A null result means this file's scan data cannot be copied. The caller then falls back to
    // coding every block anew.
    const std::unique_ptr<TJpegScanCopy> scan =
        TJpegScanCopy::Read(file, header.cinfo, grid, box, Widened(grid, box, 1));
    if (!scan)
        return std::nullopt;
    // A refusal from painting is final and is returned to the caller, unlike a failed read or
    // write of the scan, which falls back.
    std::variant<TBlockRegion, TJpegBlocksRefusal> painted = PaintedBlocks(header.cinfo, grid, scan->Context(), box, paint);
    if (const auto* refusal = std::get_if<TJpegBlocksRefusal>(&painted))
        return *refusal;
    std::optional<QByteArray> written = scan->Written(std::get<TBlockRegion>(painted), markers);
    if (!written)
        return std::nullopt;
    return Made(std::move(*written), grid, box, true);
}

[[nodiscard]] std::variant<TJpegBlocksCopy, TJpegBlocksRefusal>
CodedAnew(const QByteArray& file, const TRect& change, const TBlockPainter& paint,
          const std::vector<JpegMarker>& markers)
{
    // This reads the whole file again with a fresh decompressor, separate from the header reading
    // the caller made.
    const std::unique_ptr<TJpegCoefficients> coefficients = TJpegCoefficients::Read(file, MemoryLimitFor(file));
    if (!coefficients)
        return TJpegBlocksRefusal::Unreadable;
    const TJpegGrid& grid = coefficients->Grid();
    const TMcuBox box = McuBoxCovering(grid, change);
    // An empty box (a change covering no MCU) skips painting, but the file is still rewritten so
    // that it carries the new marker segments.
    if (!box.IsEmpty()) {
        // The region starts zeroed and Get fills it with the file's blocks, including the one-MCU
        // ring around the box that decoding needs.
        TBlockRegion context = ZeroRegion(grid, Widened(grid, box, 1));
        if (!coefficients->Get(context))
            return TJpegBlocksRefusal::Unreadable;
        std::variant<TBlockRegion, TJpegBlocksRefusal> painted =
            PaintedBlocks(coefficients->Source(), grid, context, box, paint);
        if (const auto* refusal = std::get_if<TJpegBlocksRefusal>(&painted))
            return *refusal;
        // Only the painted box is put back. The blocks of the ring keep their coefficients.
        if (!coefficients->Put(std::get<TBlockRegion>(painted)))
            return TJpegBlocksRefusal::Unreadable;
    }
    std::optional<QByteArray> written = coefficients->Written(markers);
    // Reading succeeded, so failing here means libjpeg could not write the file's coding.
    if (!written)
        return TJpegBlocksRefusal::Unwritable;
    return Made(std::move(*written), grid, box, false);
}

[[nodiscard]] bool Cmyk(const jpeg_decompress_struct& cinfo)
{
    return cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
}
} // namespace

// Only the header is read, so this works on a file whose scan data is damaged.
std::optional<TJpegFrame> JpegFrameOf(const QByteArray& file)
{
    TJpegReading header;
    if (!StartJpegReading(header, file, MemoryLimitFor(file)))
        return std::nullopt;
    return TJpegFrame{QSize(static_cast<int>(header.cinfo.image_width), static_cast<int>(header.cinfo.image_height)),
                      header.cinfo.num_components == 1};
}

std::variant<TJpegBlocksCopy, TJpegBlocksRefusal> CopyJpegChangingBlocks(const QByteArray& file, const TRect& change,
                                                                        const TBlockPainter& paint,
                                                                        const EmbeddedMetadata& metadata,
                                                                        TEntropyData entropy)
{
    TJpegReading header;
    // A header that declares more blocks than the file's bytes could hold is refused before any
    // coefficients are allocated.
    if (!StartJpegReading(header, file, MemoryLimitFor(file)) ||
        !DeclaresNoMoreThanItHolds(header.cinfo, static_cast<std::size_t>(file.size())))
        return TJpegBlocksRefusal::Unreadable;
    if (Cmyk(header.cinfo))
        return TJpegBlocksRefusal::Cmyk;
    if (header.cinfo.num_components != 1 && header.cinfo.num_components != 3)
        return TJpegBlocksRefusal::Unreadable;
    const std::vector<JpegMarker> markers = MetadataMarkers(metadata);
    // When the box is empty, or copying is not possible, the flow drops through to CodedAnew.
    // CodedAnew computes the grid and box again from its own reading.
    if (entropy == TEntropyData::CopiedWherePossible) {
        const TJpegGrid grid = GridOf(header.cinfo);
        const TMcuBox box = McuBoxCovering(grid, change);
        if (!box.IsEmpty())
            if (auto copied = CopiedAround(file, header, grid, box, paint, markers))
                return std::move(*copied);
    }
    return CodedAnew(file, change, paint, markers);
}
