/*
 * Translates between the pixel-format enumeration and QImage formats, and gives each format's bit
 * depth, with pfDevice resolved from the primary screen's depth.
 */
#include "PixelFormat.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
QImage::Format DeviceFormat()
{
    // No screen, or any depth but 16, gives 32-bit pixels.
    if (const QScreen* screen = QGuiApplication::primaryScreen(); screen && screen->depth() == 16)
        return QImage::Format_RGB16;
    return QImage::Format_RGB32;
}
} // namespace

QImage::Format ImageFormatFor(TPixelFormat pf)
{
    switch (pf) {
    case pf1bit: return QImage::Format_Mono;
    case pf4bit:
    // 4-bit pixels are held one to a byte, as 8-bit indices.
    case pf8bit: return QImage::Format_Indexed8;
    case pf15bit: return QImage::Format_RGB555;
    case pf16bit: return QImage::Format_RGB16;
    case pf24bit: return QImage::Format_BGR888;
    case pf32bit: return QImage::Format_RGB32;
    case pfDevice: return DeviceFormat();
    case pfCustom: break;
    }
    return QImage::Format_RGB32;
}

TPixelFormat PixelFormatOf(const QImage& image)
{
    switch (image.format()) {
    case QImage::Format_Mono: return pf1bit;
    // The 4/8-bit choice rests on the colour table alone: an Indexed8 image with a 12-entry table
    // reports pf4bit.
    case QImage::Format_Indexed8: return image.colorCount() <= 16 ? pf4bit : pf8bit;
    case QImage::Format_RGB555: return pf15bit;
    case QImage::Format_RGB16: return pf16bit;
    case QImage::Format_BGR888: return pf24bit;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32: return pf32bit;
    default: return pfCustom;
    }
}

int BitsPerPixel(TPixelFormat pf)
{
    switch (pf) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf15bit: return 15;
    case pf16bit: return 16;
    case pf24bit: return 24;
    case pf32bit: return 32;
    // Measured from a 1x1 image of the device format, so it is 16 or 32.
    case pfDevice: return QImage(1, 1, ImageFormatFor(pfDevice)).depth();
    case pfCustom: break;
    }
    return 0;
}
