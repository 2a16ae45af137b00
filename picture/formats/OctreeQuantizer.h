#pragma once
// An octree colour quantiser working at 8 bits per colour channel: it finds
// at most a given number of colours that represent a picture well.

#include <QImage>
#include <QList>
#include <QRgb>

// The colours in covered take no part (fixed palette entries stand for
// them). A picture with at most maxColors other colours gets exactly those
// colours.
[[nodiscard]] QList<QRgb> OctreePalette(const QImage& image, int maxColors, const QList<QRgb>& covered = {});
