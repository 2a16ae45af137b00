/*
 * Builds test logos in three forms. TrueAlphaLogo paints antialiased shapes and strokes onto
 * transparency and returns straight-alpha ARGB32. OnGround flattens any logo onto an opaque
 * colour. ThroughJpeg encodes a picture in memory with the program's JPEG writer and decodes it
 * back as RGB32, so a caller can draw, then flatten, then pass the result through JPEG to get what
 * a file keeps.
 */
#include "LogoPictures.h"

#include "picture/formats/JpegImage.h"
#include "picture/formats/JpegWriter.h"

#include <QBuffer>
#include <QPainter>
#include <QPainterPath>

QImage TrueAlphaLogo(int width, int height)
{
    QImage logo(width, height, QImage::Format_ARGB32_Premultiplied);
    // Everything outside the shapes keeps alpha 0, so the logo's own alpha marks exactly what was
    // painted.
    logo.fill(Qt::transparent);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 128, 0));
    // Positions are fractions of the requested size, so the logo scales with it: for a width of
    // 200, the ellipse spans x 12 to 72.
    painter.drawEllipse(QRectF(width * 0.06, height * 0.12, width * 0.3, height * 0.76));
    painter.setBrush(Qt::white);
    QPainterPath path;
    path.moveTo(width * 0.42, height * 0.85);
    path.lineTo(width * 0.55, height * 0.1);
    path.lineTo(width * 0.68, height * 0.85);
    path.closeSubpath();
    painter.drawPath(path);
    painter.setBrush(QColor(128, 128, 128));
    painter.drawRoundedRect(QRectF(width * 0.72, height * 0.3, width * 0.22, height * 0.4), 9.5, 9.5);
    // Strokes a few pixels wide, apart from the shapes and from each other.
    painter.setPen(QPen(Qt::white, 3.2, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(QPointF(width * 0.40, height * 0.93), QPointF(width * 0.95, height * 0.86));
    painter.drawLine(QPointF(width * 0.72, height * 0.08), QPointF(width * 0.95, height * 0.2));
    painter.end();
    // Converting from premultiplied gives callers the true alpha and unscaled colour of each edge
    // pixel.
    return logo.convertToFormat(QImage::Format_ARGB32);
}

QImage OnGround(const QImage& logo, QColor ground)
{
    QImage flat(logo.size(), QImage::Format_RGB32);
    flat.fill(ground);
    QPainter painter(&flat);
    // Source-over drawing blends partly transparent edge pixels with the ground, and fully
    // transparent ones leave the ground as it is.
    painter.drawImage(0, 0, logo);
    painter.end();
    return flat;
}

QImage ThroughJpeg(const QImage& picture, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The encoded bytes stay in memory and are read straight back from the same array.
    WriteJpeg(picture, quality, {}, buffer);
    return ReadJpeg(bytes).convertToFormat(QImage::Format_RGB32);
}
