#include "PicturePreview.h"

#include "PhotoMetadata.h"
#include "loading.h"
#include "picture/formats/JpegDecode.h"
#include "picture/formats/Registry.h"
#include "picture/model/Error.h"
#include "picture/model/FileIO.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <exception>

namespace {
[[nodiscard]] bool IsJpegName(const QString& fileName)
{
    const TGraphicClass make = GraphicClassForExtension(fileName);
    return make && QByteArrayView(make()->ClassName()) == QByteArrayView("TJPEGImage");
}

// The size a picture of the given size takes inside side x side, keeping
// its proportions; never larger than the picture itself.
[[nodiscard]] QSize FitInto(QSize picture, int side)
{
    if (picture.width() <= side && picture.height() <= side)
        return picture;
    return picture.scaled(side, side, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

// The graphic drawn, scaled, onto white.
[[nodiscard]] QImage DrawSmall(const TGraphic& graphic, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    graphic.Draw(painter, image.rect());
    return image;
}

// The picture size the header declares, as far as a header reader knows
// the format; an invalid size otherwise.
[[nodiscard]] QSize DeclaredSize(const QByteArray& data)
{
    QByteArray copy = data;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return reader.size();
}

// The preview stands as the loaded picture will: upright, by the file's
// orientation tag.
[[nodiscard]] PicturePreview Upright(PicturePreview preview, const QByteArray& data)
{
    const TOrientation orientation = ReadPhotoMetadata(data).Orientation();
    if (orientation == TOrientation::TopLeft)
        return preview;
    if (UprightSteps(orientation).turn != TQuarterTurn::None)
        preview.pictureSize.transpose();
    TBitmap bitmap;
    bitmap.SetImage(std::move(preview.image));
    TurnUpright(bitmap, orientation);
    preview.image = bitmap.Image();
    return preview;
}

std::optional<PicturePreview> Preview(const QString& fileName, int side)
{
    if (QFileInfo(fileName).size() > kPreviewFileBytes)
        return std::nullopt;
    QByteArray data = ReadPictureFile(fileName);
    if (IsJpegName(fileName)) {
        const ReducedJpeg jpeg = ReadJpegReduced(data, side);
        const QSize size = FitInto(jpeg.pictureSize, side);
        return Upright({jpeg.image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), jpeg.pictureSize},
                       data);
    }
    std::unique_ptr<TGraphic> graphic = CreateGraphicForFile(fileName);
    if (graphic->Kind() != TGraphicKind::Metafile) {
        const QSize declared = DeclaredSize(data);
        if (!declared.isValid() || std::int64_t(declared.width()) * declared.height() > kPreviewWholePixels)
            return std::nullopt;
    }
    QBuffer stream(&data);
    stream.open(QIODevice::ReadOnly);
    graphic->LoadFromStream(stream);
    const QSize pictureSize(graphic->Width(), graphic->Height());
    if (pictureSize.isEmpty())
        return std::nullopt;
    return Upright({DrawSmall(*graphic, FitInto(pictureSize, side)), pictureSize}, data);
}
} // namespace

std::optional<PicturePreview> ReadPicturePreview(const QString& fileName, int side)
{
    try {
        return Preview(fileName, side);
    } catch (const std::exception&) {
        // A file that cannot be read has no preview; opening it says why.
        return std::nullopt;
    }
}
