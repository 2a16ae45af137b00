// libFuzzer target: the copy of a JPEG in its own blocks, which reads the
// file's coefficients and walks its coded scan data itself to copy the
// untouched blocks' bits. A change in the middle and one at the corner, each
// with the coded data copied and coded anew: a copy or a refusal are both
// clean outcomes.
#include "FuzzReader.h"
#include "picture/formats/EmbeddedMetadata.h"
#include "picture/formats/JpegBlocks.h"

#include <QColor>
#include <QImage>

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return FuzzReader(data, size, [](const QByteArray& bytes) {
        const std::optional<TJpegFrame> frame = JpegFrameOf(bytes);
        if (!frame || frame->size.isEmpty())
            return;
        const int w = frame->size.width();
        const int h = frame->size.height();
        const TBlockPainter paint = [](QImage& pixels, const TRect&) { pixels.fill(QColor(250, 20, 120)); };
        for (const TRect& change : {TRect{w / 4, h / 4, w / 4 + std::max(1, w / 2), h / 4 + std::max(1, h / 2)},
                                    TRect{0, 0, std::min(w, 17), std::min(h, 9)}})
            for (const TEntropyData entropy : {TEntropyData::CopiedWherePossible, TEntropyData::CodedAnew})
                (void)CopyJpegChangingBlocks(bytes, change, paint, EmbeddedMetadata{}, entropy);
    });
}
