#pragma once
// Decoding JPEG data through libjpeg-turbo, with the limits that keep a
// hostile file cheap: data that ends early or runs into a marker is an
// error as soon as the decoder meets it, a file too short for the picture
// it declares is refused before decoding, progressive files may have at
// most kMaxJpegScans scans, and libjpeg's working memory is capped.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <cstddef>

// More scans than any encoder writes (a progressive file has about ten);
// each scan walks the whole picture, so a file of thousands of empty scans
// would take minutes.
inline constexpr int kMaxJpegScans = 100;

// Decodes a JPEG file into a Format_RGB32 image. Throws EInvalidGraphic:
// "Invalid JPEG file: the picture data ends early" for data that ends or
// hits a marker before the picture is complete, or is too short for the
// picture its header declares, and "JPEG error #<code>: <libjpeg's text>"
// for other damage.
[[nodiscard]] QImage ReadJpeg(const uchar* data, size_t size);
[[nodiscard]] inline QImage ReadJpeg(const QByteArray& data)
{
    return ReadJpeg(reinterpret_cast<const uchar*>(data.constData()), static_cast<size_t>(data.size()));
}

// A reduced decode for a preview: libjpeg-turbo's DCT scaling at the
// smallest of 1/8, 2/8 ... 8/8 that keeps the longer side at least
// minimumSide pixels (or the full size when the picture is smaller), within
// memoryLimit bytes of libjpeg memory. A progressive file keeps every
// coefficient of the full picture, so a large one is refused here. Throws
// EInvalidGraphic like ReadJpeg.
inline constexpr long kPreviewMemory = 64L << 20;
struct ReducedJpeg {
    QImage image;      // Format_RGB32, reduced
    QSize pictureSize; // the picture's own size
};
[[nodiscard]] ReducedJpeg ReadJpegReduced(const QByteArray& data, int minimumSide,
                                          long memoryLimit = kPreviewMemory);
