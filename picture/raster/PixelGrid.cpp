/*
 * Builds byte-level row views over QImage pixels and decides which Qt formats those views can
 * describe. GridBytesPerPixel is the gate: GridOf passes its 0 through for any other layout, so
 * callers that need 3 or 4 run the image through InGridLayout first. AllocateImage turns a failed
 * allocation of a nonempty size into an error.
 */
#include "PixelGrid.h"

#include "picture/model/Error.h"
#include "picture/model/PixelMemory.h"

#include <QtEndian>

int GridBytesPerPixel(QImage::Format format)
{
    switch (format) {
    case QImage::Format_BGR888: return 3;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        // These formats are stored as native 32-bit words with blue in the low bits, so blue is
        // the first byte in memory only on a little-endian machine; elsewhere they report 0 like
        // any unsupported layout.
        return QSysInfo::ByteOrder == QSysInfo::LittleEndian ? 4 : 0;
    default: return 0;
    }
}

ConstByteGrid GridOf(const QImage& image)
{
    return {image.constBits(), image.bytesPerLine(), image.width(), image.height(),
            GridBytesPerPixel(image.format())};
}

ByteGrid GridOf(QImage& image)
{
    return {image.bits(), image.bytesPerLine(), image.width(), image.height(), GridBytesPerPixel(image.format())};
}

QImage InGridLayout(const QImage& image)
{
    if (image.isNull() || GridBytesPerPixel(image.format()) != 0)
        return image;
    // An alpha channel picks ARGB32 so the fourth byte keeps it; otherwise RGB32.
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

QImage AllocateImage(int width, int height, QImage::Format format)
{
    QImage image = NewPixelImage(width, height, format);
    // A null image for a zero or negative size is returned without error; only a positive size
    // that fails throws.
    if (image.isNull() && width > 0 && height > 0)
        throw EPictureError(QStringLiteral("Out of memory for a bitmap of %1x%2").arg(width).arg(height));
    return image;
}
