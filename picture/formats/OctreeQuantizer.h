#pragma once
// An octree colour quantiser working at 8 bits per colour channel: it finds
// at most a given number of colours that represent a picture well.

#include <QImage>
#include <QList>
#include <QRgb>
#include <functional>

// Colours for which skip returns true take no part (they are covered by
// fixed palette entries). A picture with at most maxColors other colours
// gets exactly those colours.
[[nodiscard]] QList<QRgb> OctreePalette(const QImage& image, int maxColors,
                                        const std::function<bool(QRgb)>& skip = {});
