// Halftone stretching: resizing a bitmap in place by area averaging.
#include "raster.h"

#include "AreaAverage.h"
#include "picture/model/SizeLimits.h"

void HalftoneStretch(int width, int height, TBitmap* bitmap)
{
    if (!bitmap)
        return;
    TBitmap work;
    work.SetTransparentMode(tmAuto);
    work.SetPixelFormat(pf24bit);
    if (width > 0 && height > 0) {
        CheckPictureSize(width, height);
        work.SetImage(AreaAveraged(bitmap->Image(), width, height, QImage::Format_BGR888));
    }
    bitmap->AssignBitmap(work);
}
