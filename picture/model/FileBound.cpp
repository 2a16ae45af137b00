/*
 * Sizes files and checks declared pictures against a FileBound. A picture must pass the general
 * size cap and need no more pixels than the file's bytes can give.
 */
#include "FileBound.h"

#include "Error.h"
#include "SizeLimits.h"

std::uint64_t MaxFileBytes(const FileBound& bound)
{
    // With bytesPerPixel 4, this is four bytes for each pixel of the largest picture plus 64 MiB
    // of extras.
    return std::uint64_t(kMaxPicturePixels) * bound.bytesPerPixel + kFileExtrasAllowance;
}

QString DeclaredPictureMessage(std::int64_t width, std::int64_t height, std::uint64_t fileBytes)
{
    return QStringLiteral("The file declares %1x%2 pixels but holds only %3 bytes").arg(width).arg(height).arg(fileBytes);
}

void CheckDeclaredPicture(std::int64_t width, std::int64_t height, std::uint64_t fileBytes, const FileBound& bound)
{
    CheckPictureSize(width, height);
    if (std::uint64_t(width) * std::uint64_t(height) > bound.PixelsFor(fileBytes))
        throw EInvalidGraphic(DeclaredPictureMessage(width, height, fileBytes));
}
