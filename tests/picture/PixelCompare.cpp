/*
 * Turns graphics and images into opaque 32-bit pictures on white and measures how far two pictures
 * differ. Both drawing helpers fill white first, so transparent parts compare as white;
 * MaxChannelDifference converts both pictures to RGB32, dropping alpha, and returns the largest
 * gap in red, green or blue.
 */
#include "PixelCompare.h"

#include "picture/model/Graphic.h"

#include <QFile>
#include <QPainter>
#include <cstdlib>
#include <gtest/gtest.h>

QImage RenderOnWhite(const TGraphic& graphic)
{
    QImage out(graphic.Width(), graphic.Height(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter painter(&out);
    graphic.Draw(painter, out.rect());
    return out;
}

QImage FlattenOnWhite(const QImage& image)
{
    QImage out(image.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.drawImage(0, 0, image);
    return out;
}

int MaxChannelDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    int worst = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            // Alpha is ignored; for example (10, 20, 30) against (12, 20, 25) gives 5.
            worst = std::max({worst, std::abs(qRed(p[col]) - qRed(q[col])), std::abs(qGreen(p[col]) - qGreen(q[col])),
                              std::abs(qBlue(p[col]) - qBlue(q[col]))});
        }
    }
    return worst;
}

