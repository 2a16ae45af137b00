/*
 * Both the BMP reader and the BMP writer here only throw an error.
 */
#include "Bmp.h"

#include "../Error.h"

#include <QIODevice>

QImage ReadBmp(const QByteArray&)
{
    throw EInvalidGraphic(QStringLiteral("Bitmap reader not available"));
}

void WriteBmp(const QImage&, QIODevice&)
{
    throw EPictureError(QStringLiteral("Bitmap writer not available"));
}
