/*
 * Reads a picture through its format's alpha reader, keeping straight alpha only when some pixel
 * is translucent, and otherwise hands the file to LoadBitmapFromFile; FileHasAlphaChannel asks the
 * same reader whether the format stores alpha at all.
 */
#include "loading_alpha.h"

#include "loading.h"
#include "picture/formats/FormatTable.h"
#include "picture/model/Error.h"
#include "picture/model/FileIO.h"
#include "picture/model/SizeLimits.h"
#include "picture/raster/AlphaPixels.h"

std::unique_ptr<TBitmap> LoadBitmapKeepingAlpha(const QString& fileName)
{
    // mid(1) drops the dot that ExtractFileExt keeps, so "logo.png" gives "png"; a name without an
    // extension gives an empty string and no reader is looked up.
    const QString extension = ExtractFileExt(fileName).mid(1);
    if (const AlphaReader read = extension.isEmpty() ? nullptr : AlphaReaderForExtension(extension)) {
        QImage pixels = read(ReadPictureFile(fileName));
        if (HasTranslucentPixels(pixels)) {
            // The size limit is checked before the pixels become a bitmap.
            CheckPictureSize(pixels.width(), pixels.height());
            auto bitmap = std::make_unique<TBitmap>();
            bitmap->SetImageKeepingAlpha(std::move(pixels));
            return bitmap;
        }
    }
    // No alpha to keep: the picture as the program reads every picture.
    return LoadBitmapFromFile(fileName);
}

bool FileHasAlphaChannel(const QString& fileName)
{
    const QString extension = ExtractFileExt(fileName).mid(1);
    const AlphaReader read = extension.isEmpty() ? nullptr : AlphaReaderForExtension(extension);
    if (!read)
        return false;
    try {
        // A file or decoder error thrown as EPictureError counts as no alpha; any other exception
        // passes on.
        return read(ReadWholeFile(fileName)).hasAlphaChannel();
    } catch (const EPictureError&) {
        return false;
    }
}
