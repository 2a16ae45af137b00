/*
 * Builds test pictures, decodes saved files through Qt or external command-line tools, measures
 * how far two pictures differ, and for a while narrows what the process may write or override. The
 * external decoders run opj_decompress or ImageMagick's convert into a PNG in a fresh temporary
 * folder and read that PNG with Qt. A tool that fails, runs past 60 seconds or exits non-zero
 * yields a null image. FileSizeLimit and FileModesBind each keep the earlier settings in a
 * heap-held Saved struct, change them in the constructor and report through Holds whether the
 * change took. The destructor puts the saved settings back: FileSizeLimit always does, and
 * FileModesBind does only when it held.
 */
#include "SaveTestSupport.h"

#include <QDir>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <csignal>
#include <iterator>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

std::unique_ptr<TBitmap> BitmapOf(const QImage& image)
{
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetImage(image);
    return bitmap;
}

QImage NoiseImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // A fixed seed makes every call give the same pixels, so a failing size or compression check
    // repeats exactly.
    quint32 state = 12345;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // One linear congruential step per pixel. The top 24 bits of the state become the
            // colour, and the alpha is forced opaque.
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
    // The format is taken from the reader before read(), as it names it from the file's content.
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
    // A tool that cannot be started also fails waitForFinished, so it yields a null image as well.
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
    // Both sides become RGB32, so palette, 16-bit and 24-bit pictures compare channel by channel,
    // and alpha is ignored.
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    if (x.size() != y.size()) {
        // 256 is beyond any channel difference of 0 to 255, so a size mismatch fails every limit,
        // the zero one included.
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

struct FileSizeLimit::Saved {
    rlimit limit{};
    struct sigaction action {};
};

FileSizeLimit::FileSizeLimit(qint64 bytes) : saved_(std::make_unique<Saved>())
{
    if (getrlimit(RLIMIT_FSIZE, &saved_->limit) != 0)
        return;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    if (sigaction(SIGXFSZ, &ignore, &saved_->action) != 0)
        return;
    rlimit lowered = saved_->limit;
    // The soft limit cannot exceed the hard one without privilege, so the request is capped at
    // rlim_max.
    lowered.rlim_cur = std::min(static_cast<rlim_t>(bytes), saved_->limit.rlim_max);
    holds_ = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &saved_->limit);
    sigaction(SIGXFSZ, &saved_->action, nullptr);
}

struct FileModesBind::Saved {
    // Version 3 uses two 32-bit data words, and pid 0 names the calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
};

namespace {
// capget and capset act on the calling thread only.
[[nodiscard]] bool CapGet(__user_cap_header_struct& header, __user_cap_data_struct* data)
{
    return syscall(SYS_capget, &header, data) == 0;
}
[[nodiscard]] bool CapSet(__user_cap_header_struct& header, const __user_cap_data_struct* data)
{
    return syscall(SYS_capset, &header, data) == 0;
}
} // namespace

FileModesBind::FileModesBind() : saved_(std::make_unique<Saved>())
{
    if (!CapGet(saved_->header, saved_->data))
        return;
    __user_cap_data_struct reduced[_LINUX_CAPABILITY_U32S_3];
    std::copy(std::begin(saved_->data), std::end(saved_->data), std::begin(reduced));
    // All three lie in the first 32 capabilities.
    reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
    holds_ = CapSet(saved_->header, reduced);
}

FileModesBind::~FileModesBind()
{
    // The thread's set was never changed when capset failed, so there is nothing to restore.
    if (holds_)
        (void)CapSet(saved_->header, saved_->data);
}
