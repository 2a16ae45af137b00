// libFuzzer target: the enhanced and Windows metafile reader and its player.
#include "FuzzReader.h"
#include "picture/formats/Metafile.h"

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
        // Play it into a small picture, so the drawing records run too.
        QImage target(64, 64, QImage::Format_RGB32);
        QPainter painter(&target);
        metafile.Draw(painter, target.rect());
    });
}
