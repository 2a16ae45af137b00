// libFuzzer target: the enhanced and Windows metafile reader and its player.
// It is played as the program plays it: onto a white picture of its own
// size, so that a frame or a drawing beyond its bounds shows as a finding.
#include "FuzzReader.h"
#include "picture/formats/Metafile.h"
#include "picture/model/PixelMemory.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return FuzzReader(data, size, [](const QByteArray& bytes) {
        QByteArray copy = bytes;
        QBuffer stream(&copy);
        stream.open(QIODevice::ReadOnly);
        TMetafile metafile;
        metafile.LoadFromStream(stream);
        QImage target = NewPixelImage(metafile.Width(), metafile.Height(), QImage::Format_RGB32);
        if (target.isNull())
            return;
        target.fill(Qt::white);
        QPainter painter(&target);
        metafile.Draw(painter, target.rect());
    });
}
