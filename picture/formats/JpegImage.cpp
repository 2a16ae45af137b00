/*
 * Keeps a TJPEGImage's pixels in Format_RGB32. Reading a stream, cloning and assigning all end in
 * SetImage, which converts the image when needed, stores it and signals the change.
 */
#include "JpegImage.h"

#include "picture/model/FileIO.h"

#include <QIODevice>
#include <QPainter>

void TJPEGImage::SetImage(QImage image)
{
    // A null image is stored as it is, without conversion.
    if (!image.isNull() && image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
    StoreImage(std::move(image));
    Changed();
}

void TJPEGImage::LoadFromStream(QIODevice& stream)
{
    SetImage(ReadJpeg(StreamBytes(stream)));
}

std::unique_ptr<TGraphic> TJPEGImage::Clone() const
{
    auto copy = std::make_unique<TJPEGImage>();
    copy->SetImage(Image());
    return copy;
}

void TJPEGImage::Assign(const TGraphic& source)
{
    const QImage pixels = source.RasterImage();
    // A source with no raster pixels is left to TGraphic's own Assign.
    if (pixels.isNull()) {
        TGraphic::Assign(source);
        return;
    }
    // A JPEG has no transparency: transparent parts become white.
    QImage flat(pixels.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    source.Draw(painter, flat.rect());
    painter.end();
    SetImage(std::move(flat));
}
