/*
 * Draws the held pixels scaled into dest; a null image draws nothing.
 */
#include "RasterGraphic.h"

#include <QPainter>

void TRasterGraphic::Draw(QPainter& painter, const QRect& dest) const
{
    if (!image_.isNull())
        painter.drawImage(dest, image_);
}
