#pragma once
// The colour table of 8-bit grey pictures: index i is the grey of level i.

#include <QList>
#include <QRgb>

[[nodiscard]] inline QList<QRgb> GreyPalette()
{
    QList<QRgb> grey;
    grey.reserve(256);
    for (int i = 0; i < 256; ++i)
        grey.push_back(qRgb(i, i, i));
    return grey;
}
