/*
 * Checks a declared picture size before anything is allocated, raising EInvalidGraphic with the
 * reason.
 */
#include "SizeLimits.h"

#include "Error.h"

void CheckPictureSize(std::int64_t width, std::int64_t height)
{
    if (width <= 0 || height <= 0)
        throw EInvalidGraphic(QStringLiteral("Invalid picture size %1x%2").arg(width).arg(height));
    if (width > kMaxPictureSide || height > kMaxPictureSide)
        throw EInvalidGraphic(QStringLiteral("Picture too large: %1x%2 (at most %3 pixels a side)")
                                  .arg(width)
                                  .arg(height)
                                  .arg(kMaxPictureSide));
    // Each side is at most 65,535 here, so the 64-bit product cannot overflow; 20,000x20,000 is
    // exactly 400 million and passes, while 20,000x20,001 is refused.
    if (width * height > kMaxPicturePixels)
        throw EInvalidGraphic(QStringLiteral("Picture too large: %1x%2 (at most %3 megapixels)")
                                  .arg(width)
                                  .arg(height)
                                  .arg(kMaxPicturePixels / 1'000'000));
}
