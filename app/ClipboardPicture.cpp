/*
 * Moves pictures between the application clipboard and TBitmap, turning any clipboard image into
 * 32-bit RGB without alpha.
 */
#include "ClipboardPicture.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>

bool ClipboardHasPicture()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && data->hasImage();
}

std::unique_ptr<TBitmap> PictureFromClipboard()
{
    if (!ClipboardHasPicture())
        return nullptr;
    QImage image = QApplication::clipboard()->image();
    // hasImage can be true while the image still fails to arrive, so a null image also gives
    // nullptr.
    if (image.isNull())
        return nullptr;
    // A bitmap from the clipboard has no alpha: pixels are shown as their colour.
    if (image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetImage(std::move(image));
    return bitmap;
}

void PutPictureOnClipboard(const TBitmap& bitmap)
{
    QApplication::clipboard()->setImage(bitmap.Image());
}
