#include "TiffGraphic.h"

#include "picture/model/Error.h"
#include "picture/model/FileIO.h"
#include "picture/model/FormatBounds.h"
#include "picture/model/PixelMemory.h"
#include "picture/model/SizeLimits.h"

#include <QIODevice>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include <tiffio.h>

namespace {
// The file in memory, read through libtiff's client interface.
struct MemoryFile {
    const QByteArray& data;
    toff_t position = 0;
};

tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t size)
{
    auto* file = static_cast<MemoryFile*>(handle);
    const auto total = static_cast<toff_t>(file->data.size());
    if (size <= 0 || file->position >= total)
        return 0;
    const toff_t n = std::min<toff_t>(static_cast<toff_t>(size), total - file->position);
    std::memcpy(buffer, file->data.constData() + file->position, static_cast<size_t>(n));
    file->position += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t WriteProc(thandle_t, void*, tmsize_t) { return 0; }

toff_t SeekProc(thandle_t handle, toff_t offset, int whence)
{
    auto* file = static_cast<MemoryFile*>(handle);
    const auto total = static_cast<toff_t>(file->data.size());
    switch (whence) {
    case SEEK_SET: file->position = offset; break;
    case SEEK_CUR: file->position += offset; break;
    case SEEK_END: file->position = total + offset; break;
    default: return static_cast<toff_t>(-1);
    }
    return file->position;
}

int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t handle) { return static_cast<toff_t>(static_cast<MemoryFile*>(handle)->data.size()); }
int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

// Errors reported on this handle only; the first one is the message shown.
struct Messages {
    QString firstError;
};

int OnError(TIFF*, void* user, const char* module, const char* format, va_list args)
{
    auto* messages = static_cast<Messages*>(user);
    if (messages->firstError.isEmpty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, args);
        messages->firstError = module && *module ? QStringLiteral("%1: %2").arg(QString::fromLocal8Bit(module),
                                                                               QString::fromLocal8Bit(text))
                                                 : QString::fromLocal8Bit(text);
    }
    return 1; // handled: nothing reaches the process-wide handler
}

int OnWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct OptionsDeleter {
    void operator()(TIFFOpenOptions* o) const { TIFFOpenOptionsFree(o); }
};
struct TiffCloser {
    void operator()(TIFF* t) const { TIFFClose(t); }
};

// The most bytes of decoded strip that one byte of a strip gives, by
// compression (picture/model/FormatBounds.h gives the figures' sources).
// Every compression libtiff decodes has one: those without a known worst
// case are held to deflate's.
[[nodiscard]] std::uint64_t MaxExpansion(std::uint16_t compression)
{
    namespace fb = format_bounds;
    switch (compression) {
    case COMPRESSION_NONE: return 1;
    case COMPRESSION_PACKBITS: return fb::kPackBitsBytesPerByte;
    case COMPRESSION_LZW: return fb::kLzwBytesPerByte;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE: return fb::kDeflateBytesPerByte;
    // Fax codes are for 1-bit pixels: eight to a decoded byte.
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTRLEW:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4: return fb::kFaxPixelsPerByte / 8;
    // JPEG's 8-bit samples: a block of 64 in the bits real files give it.
    case COMPRESSION_OJPEG:
    case COMPRESSION_JPEG: return 64 * 8 / fb::kJpegBitsPerBlock;
    default: return fb::kOtherBytesPerByte;
    }
}

// Checks the strips (or tiles) against the file and the declared picture
// before anything of the picture's size is allocated: each must lie inside
// the file, and together they must be able to hold the picture's samples.
void CheckStrips(TIFF* tiff, std::uint64_t fileSize, std::uint32_t width, std::uint32_t height)
{
    const bool tiled = TIFFIsTiled(tiff) != 0;
    const std::uint32_t count = tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    std::uint64_t total = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        int error = 0;
        const std::uint64_t offset = TIFFGetStrileOffsetWithErr(tiff, i, &error);
        const std::uint64_t bytes = error ? 0 : TIFFGetStrileByteCountWithErr(tiff, i, &error);
        if (error || offset > fileSize || bytes > fileSize - offset)
            throw EInvalidGraphic(QStringLiteral("TIFF error: the picture data of %1 %2 lies past the end of the file")
                                      .arg(tiled ? QStringLiteral("tile") : QStringLiteral("strip"))
                                      .arg(i));
        total += bytes;
    }
    std::uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    // libtiff reports a compression it cannot decode only at the first strip,
    // after the picture is allocated.
    if (!TIFFIsCODECConfigured(compression))
        throw EInvalidGraphic(QStringLiteral("TIFF error: compression scheme %1 is not supported").arg(compression));
    const std::uint64_t expansion = MaxExpansion(compression);
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    std::uint16_t samples = 1;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    const std::uint64_t raw = tiled ? TIFFTileSize64(tiff) * count
                                    : TIFFScanlineSize64(tiff) * height * (planar == PLANARCONFIG_SEPARATE ? samples : 1);
    if (raw / expansion > total)
        throw EInvalidGraphic(DeclaredPictureMessage(width, height, fileSize));
}

[[noreturn]] void Fail(const Messages& messages, const char* fallback)
{
    throw EInvalidGraphic(QStringLiteral("TIFF error: %1")
                              .arg(messages.firstError.isEmpty() ? QString::fromLatin1(fallback) : messages.firstError));
}

// Lays premultiplied RGBA pixels (bytes R, G, B, A) on white as B, G, R, 0xFF.
void RgbaRowToRgb32(const std::uint32_t* in, uchar* out, int width)
{
    auto* px = reinterpret_cast<QRgb*>(out);
    for (int x = 0; x < width; ++x) {
        const std::uint32_t v = in[x];
        const int a = static_cast<int>(TIFFGetA(v));
        const int white = 255 - a;
        px[x] = qRgb(std::min(255, static_cast<int>(TIFFGetR(v)) + white),
                     std::min(255, static_cast<int>(TIFFGetG(v)) + white),
                     std::min(255, static_cast<int>(TIFFGetB(v)) + white));
    }
}
} // namespace

QImage ReadTiff(const QByteArray& data)
{
    Messages messages;
    std::unique_ptr<TIFFOpenOptions, OptionsDeleter> options(TIFFOpenOptionsAlloc());
    if (!options)
        throw EInvalidGraphic(QStringLiteral("TIFF error: out of memory"));
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), &OnError, &messages);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), &OnWarning, nullptr);
    // No single allocation of libtiff's may exceed what the largest picture needs.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), static_cast<tmsize_t>(kMaxPicturePixels) * 4);

    MemoryFile file{data};
    std::unique_ptr<TIFF, TiffCloser> tiff(TIFFClientOpenExt("memory", "rm", &file, &ReadProc, &WriteProc, &SeekProc,
                                                             &CloseProc, &SizeProc, &MapProc, &UnmapProc,
                                                             options.get()));
    if (!tiff)
        Fail(messages, "not a TIFF file");

    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (!TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height))
        Fail(messages, "the picture has no size");
    CheckPictureSize(width, height);
    CheckStrips(tiff.get(), static_cast<std::uint64_t>(data.size()), width, height);

    char reason[1024] = {};
    if (!TIFFRGBAImageOK(tiff.get(), reason))
        throw EInvalidGraphic(QStringLiteral("TIFF error: %1").arg(QString::fromLocal8Bit(reason)));

    // The RGBA interface needs one 32-bit word per pixel; the picture takes
    // another, so read in bands of rows to keep the extra memory small.
    TIFFRGBAImage reader{};
    if (!TIFFRGBAImageBegin(&reader, tiff.get(), 1, reason))
        throw EInvalidGraphic(QStringLiteral("TIFF error: %1").arg(QString::fromLocal8Bit(reason)));
    struct EndReader {
        TIFFRGBAImage* r;
        ~EndReader() { TIFFRGBAImageEnd(r); }
    } endReader{&reader};
    // Rows as the file stores them: turning the picture by its orientation
    // tag is the loader's work, for TIFF as for every other photo.
    reader.req_orientation = reader.orientation;

    QImage image = NewPixelImage(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
    if (image.isNull())
        throw EInvalidGraphic(QStringLiteral("TIFF error: out of memory for a picture of %1x%2").arg(width).arg(height));
    constexpr std::uint32_t kBand = 64;
    std::vector<std::uint32_t> band(static_cast<size_t>(width) * std::min(kBand, height));
    for (std::uint32_t top = 0; top < height; top += kBand) {
        const std::uint32_t rows = std::min(kBand, height - top);
        reader.row_offset = static_cast<int>(top);
        reader.col_offset = 0;
        // A strip that libtiff could not decode is an error at once: the
        // bands after it are not decoded for nothing.
        if (!TIFFRGBAImageGet(&reader, band.data(), width, rows) || !messages.firstError.isEmpty())
            Fail(messages, "the picture data cannot be read");
        for (std::uint32_t y = 0; y < rows; ++y)
            RgbaRowToRgb32(band.data() + static_cast<size_t>(y) * width, image.scanLine(static_cast<int>(top + y)),
                           static_cast<int>(width));
    }
    if (!messages.firstError.isEmpty())
        Fail(messages, "");
    return image;
}

void TTIFFGraphic::LoadFromStream(QIODevice& stream)
{
    SetImage(ReadTiff(StreamBytes(stream)));
}

std::unique_ptr<TGraphic> TTIFFGraphic::Clone() const
{
    auto copy = std::make_unique<TTIFFGraphic>();
    copy->AssignBitmap(*this);
    return copy;
}
