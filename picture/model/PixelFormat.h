#pragma once
#include <QImage>

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
enum TTransparentMode { tmAuto, tmFixed };

// The QImage format with the same byte layout as the pixel format.
[[nodiscard]] QImage::Format ImageFormatFor(TPixelFormat pf);
// The pixel format that describes an image's layout (pfCustom when none does).
[[nodiscard]] TPixelFormat PixelFormatOf(const QImage& image);
// Bits per pixel of a pixel format (the screen's for pfDevice, 0 for pfCustom).
[[nodiscard]] int BitsPerPixel(TPixelFormat pf);
