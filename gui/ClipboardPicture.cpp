/*
 * Moves pictures between the system clipboard and bitmaps. PictureFromClipboard checks
 * ClipboardHasPicture first, then either keeps the image's alpha or flattens the image to 32-bit
 * RGB.
 */
#include "ClipboardPicture.h"

#include "picture/raster/AlphaPixels.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

bool ClipboardHasPicture()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasImage();
}

std::unique_ptr<TBitmap> PictureFromClipboard(TClipboardAlpha alpha)
{
    if (!ClipboardHasPicture())
        return nullptr;
    QImage image = QGuiApplication::clipboard()->image();
    // The clipboard can report an image and still hand over a null one, for example when its data
    // cannot be decoded; that case also gives null.
    if (image.isNull())
        return nullptr;
    auto bitmap = std::make_unique<TBitmap>();
    if (alpha == TClipboardAlpha::Keep && HasTranslucentPixels(image)) {
        bitmap->SetImageKeepingAlpha(std::move(image));
        return bitmap;
    }
    // A bitmap from the clipboard has no alpha: pixels are shown as their colour.
    if (image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
    bitmap->SetImage(std::move(image));
    return bitmap;
}

void PutPictureOnClipboard(const TBitmap& bitmap)
{
    QGuiApplication::clipboard()->setImage(bitmap.Image());
}
