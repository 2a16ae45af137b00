#include "SaveTestSupport.h"

#include <QDir>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <sys/mount.h>

std::unique_ptr<TBitmap> BitmapOf(const QImage& image)
{
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetImage(image);
    return bitmap;
}

QImage NoiseImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    quint32 state = 12345;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            row[x] = 0xFF000000u | (state >> 8);
        }
    }
    return image;
}

QImage PaletteStripes(int width, int height, const QList<QRgb>& colors)
{
    QImage image(width, height, QImage::Format_Indexed8);
    image.setColorTable(colors);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, static_cast<uint>((x / 3 + y / 5) % colors.size()));
    return image;
}

QImage ColorBlocks(int width, int height, const QList<QRgb>& colors)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, colors[(x / 2 + (y / 2) * 7) % colors.size()]);
    return image;
}

QImage ReadWithQt(const QString& fileName, QByteArray* format)
{
    QImageReader reader(fileName);
    reader.setDecideFormatFromContent(true);
    if (format)
        *format = reader.format();
    return reader.read();
}

QImage ReadWithOpjDecompress(const QString& fileName)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("decoded.png"));
    QProcess tool;
    tool.start(QStringLiteral("opj_decompress"), {QStringLiteral("-i"), fileName, QStringLiteral("-o"), png});
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0)
        return {};
    return QImage(png);
}

QImage ReadWithImageMagick(const QString& fileName)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("decoded.png"));
    QProcess tool;
    tool.start(QStringLiteral("convert"), {fileName, QStringLiteral("png:") + png});
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0)
        return {};
    return QImage(png);
}

PixelDifference ComparePixels(const QImage& a, const QImage& b)
{
    PixelDifference d;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    if (x.size() != y.size()) {
        d.largest = 256;
        return d;
    }
    double total = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row);
            const QRgb q = y.pixel(col, row);
            for (const int diff : {std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                   std::abs(qBlue(p) - qBlue(q))}) {
                d.largest = std::max(d.largest, diff);
                total += diff;
            }
        }
    const double samples = 3.0 * x.width() * x.height();
    d.mean = samples > 0 ? total / samples : 0;
    return d;
}

QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::Dirs | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

ScratchFileSystem::ScratchFileSystem(qint64 sizeBytes, bool readOnly) : size_(sizeBytes)
{
    const QByteArray options = "size=" + QByteArray::number(size_);
    mounted_ = ::mount("tmpfs", dir_.path().toLocal8Bit().constData(), "tmpfs", readOnly ? MS_RDONLY : 0,
                       options.constData())
        == 0;
}

bool ScratchFileSystem::Remount(bool readOnly)
{
    const QByteArray options = "size=" + QByteArray::number(size_);
    return ::mount("tmpfs", dir_.path().toLocal8Bit().constData(), "tmpfs",
                   MS_REMOUNT | (readOnly ? MS_RDONLY : 0), options.constData())
        == 0;
}

ScratchFileSystem::~ScratchFileSystem()
{
    if (mounted_)
        ::umount2(dir_.path().toLocal8Bit().constData(), MNT_DETACH);
}
