#include "Jpeg2000Bitmap.h"

#include "picture/model/Error.h"
#include "picture/model/FileIO.h"
#include "picture/model/PixelMemory.h"
#include "picture/model/SizeLimits.h"

#include <QIODevice>
#include <algorithm>
#include <cstring>

#include <openjpeg.h>

namespace {
constexpr unsigned char kJp2Signature[] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
constexpr unsigned char kCodeStreamStart[] = {0xFF, 0x4F, 0xFF, 0x51};

struct MemoryStream {
    const QByteArray& data;
    OPJ_UINT64 position = 0;
};

OPJ_SIZE_T ReadProc(void* buffer, OPJ_SIZE_T size, void* user)
{
    auto* s = static_cast<MemoryStream*>(user);
    const auto total = static_cast<OPJ_UINT64>(s->data.size());
    if (s->position >= total)
        return static_cast<OPJ_SIZE_T>(-1);
    const OPJ_UINT64 n = std::min<OPJ_UINT64>(size, total - s->position);
    std::memcpy(buffer, s->data.constData() + s->position, static_cast<size_t>(n));
    s->position += n;
    return static_cast<OPJ_SIZE_T>(n);
}

OPJ_OFF_T SkipProc(OPJ_OFF_T count, void* user)
{
    auto* s = static_cast<MemoryStream*>(user);
    const auto total = static_cast<OPJ_OFF_T>(s->data.size());
    const auto from = static_cast<OPJ_OFF_T>(s->position);
    const OPJ_OFF_T to = std::clamp<OPJ_OFF_T>(from + count, 0, total);
    s->position = static_cast<OPJ_UINT64>(to);
    return to - from;
}

OPJ_BOOL SeekProc(OPJ_OFF_T offset, void* user)
{
    auto* s = static_cast<MemoryStream*>(user);
    if (offset < 0 || offset > static_cast<OPJ_OFF_T>(s->data.size()))
        return OPJ_FALSE;
    s->position = static_cast<OPJ_UINT64>(offset);
    return OPJ_TRUE;
}

// OpenJPEG's messages for this codec only; the first error is shown.
struct Messages {
    QString firstError;
};

void OnError(const char* text, void* user)
{
    auto* messages = static_cast<Messages*>(user);
    if (messages->firstError.isEmpty() && text)
        messages->firstError = QString::fromLocal8Bit(text).trimmed();
}
void OnQuiet(const char*, void*) {}

struct CodecDeleter {
    void operator()(opj_codec_t* c) const { opj_destroy_codec(c); }
};
struct StreamDeleter {
    void operator()(opj_stream_t* s) const { opj_stream_destroy(s); }
};
struct ImageDeleter {
    void operator()(opj_image_t* i) const { opj_image_destroy(i); }
};

[[noreturn]] void Fail(const Messages& messages, const char* fallback)
{
    throw EInvalidGraphic(QStringLiteral("JPEG 2000 error: %1")
                              .arg(messages.firstError.isEmpty() ? QString::fromLatin1(fallback) : messages.firstError));
}

// OpenJPEG has no memory limit of its own: it keeps every sample of every
// component as a 32-bit value for the whole picture. Refuse before decoding
// when those samples would take more than the largest picture itself.
void CheckComponentMemory(const opj_image_t& image, std::int64_t width, std::int64_t height)
{
    const auto span = [](OPJ_UINT32 from, OPJ_UINT32 to, OPJ_UINT32 step) -> std::uint64_t {
        step = std::max<OPJ_UINT32>(step, 1);
        return (std::uint64_t(to) + step - 1) / step - (std::uint64_t(from) + step - 1) / step;
    };
    std::uint64_t samples = 0;
    for (OPJ_UINT32 i = 0; i < image.numcomps; ++i)
        samples += span(image.x0, image.x1, image.comps[i].dx) * span(image.y0, image.y1, image.comps[i].dy);
    if (samples > std::uint64_t(kMaxPicturePixels))
        throw EInvalidGraphic(QStringLiteral("JPEG 2000 error: a picture of %1x%2 in %3 components needs more "
                                             "memory than the largest picture (%4 megapixels)")
                                  .arg(width)
                                  .arg(height)
                                  .arg(image.numcomps)
                                  .arg(kMaxPicturePixels / 1'000'000));
}

[[nodiscard]] bool StartsWith(const QByteArray& data, const unsigned char* prefix, size_t n)
{
    return static_cast<size_t>(data.size()) >= n && std::memcmp(data.constData(), prefix, n) == 0;
}

// Reads one component's samples as 8-bit values, by nearest position, so
// that subsampled components stretch over the whole picture.
class ComponentReader {
public:
    ComponentReader(const opj_image_comp_t& comp, int width, int height)
        : comp_(comp), width_(width), height_(height),
          offset_(comp.sgnd ? (1 << (comp.prec - 1)) : 0),
          max_((1LL << comp.prec) - 1)
    {
    }
    [[nodiscard]] int At(int x, int y) const
    {
        const auto cx = static_cast<OPJ_UINT32>(static_cast<std::int64_t>(x) * comp_.w / static_cast<std::uint32_t>(width_));
        const auto cy = static_cast<OPJ_UINT32>(static_cast<std::int64_t>(y) * comp_.h / static_cast<std::uint32_t>(height_));
        const std::int64_t v = std::clamp<std::int64_t>(
            static_cast<std::int64_t>(comp_.data[static_cast<size_t>(cy) * comp_.w + cx]) + offset_, 0, max_);
        if (comp_.prec >= 8)
            return static_cast<int>(v >> (comp_.prec - 8));
        return static_cast<int>(v * 255 / max_);
    }

private:
    const opj_image_comp_t& comp_;
    int width_;
    int height_;
    std::int64_t offset_;
    std::int64_t max_;
};

[[nodiscard]] int Clamp8(double v) { return std::clamp(static_cast<int>(v + 0.5), 0, 255); }

QImage ToImage(const opj_image_t& img, int width, int height)
{
    const OPJ_UINT32 n = img.numcomps;
    for (OPJ_UINT32 i = 0; i < n && i < 4; ++i) {
        const opj_image_comp_t& c = img.comps[i];
        if (!c.data || c.w == 0 || c.h == 0 || c.prec < 1 || c.prec > 31)
            throw EInvalidGraphic(QStringLiteral("JPEG 2000 error: component %1 holds no usable samples").arg(i));
    }
    const bool colour = n >= 3;
    const bool hasAlpha = n == 2 || n >= 4;
    const bool ycc = colour && img.color_space == OPJ_CLRSPC_SYCC;
    std::vector<ComponentReader> comps;
    for (OPJ_UINT32 i = 0; i < std::min<OPJ_UINT32>(n, 4); ++i)
        comps.emplace_back(img.comps[i], width, height);

    QImage image = NewPixelImage(width, height, QImage::Format_RGB32);
    if (image.isNull())
        throw EInvalidGraphic(QStringLiteral("JPEG 2000 error: out of memory for a picture of %1x%2").arg(width).arg(height));
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            int r, g, b;
            if (!colour) {
                r = g = b = comps[0].At(x, y);
            } else if (ycc) {
                const double Y = comps[0].At(x, y), cb = comps[1].At(x, y) - 128.0, cr = comps[2].At(x, y) - 128.0;
                r = Clamp8(Y + 1.402 * cr);
                g = Clamp8(Y - 0.344136 * cb - 0.714136 * cr);
                b = Clamp8(Y + 1.772 * cb);
            } else {
                r = comps[0].At(x, y);
                g = comps[1].At(x, y);
                b = comps[2].At(x, y);
            }
            if (hasAlpha) {
                const int a = comps[colour ? 3 : 1].At(x, y);
                r = (r * a + 255 * (255 - a) + 127) / 255;
                g = (g * a + 255 * (255 - a) + 127) / 255;
                b = (b * a + 255 * (255 - a) + 127) / 255;
            }
            row[x] = qRgb(r, g, b);
        }
    }
    return image;
}
} // namespace

QImage ReadJpeg2000(const QByteArray& data)
{
    OPJ_CODEC_FORMAT format;
    if (StartsWith(data, kJp2Signature, sizeof kJp2Signature))
        format = OPJ_CODEC_JP2;
    else if (StartsWith(data, kCodeStreamStart, sizeof kCodeStreamStart))
        format = OPJ_CODEC_J2K;
    else
        throw EInvalidGraphic(QStringLiteral("JPEG 2000 error: not a JP2 file or JPEG 2000 code stream"));

    Messages messages;
    std::unique_ptr<opj_codec_t, CodecDeleter> codec(opj_create_decompress(format));
    if (!codec)
        throw EInvalidGraphic(QStringLiteral("JPEG 2000 error: out of memory"));
    opj_set_error_handler(codec.get(), &OnError, &messages);
    opj_set_warning_handler(codec.get(), &OnQuiet, nullptr);
    opj_set_info_handler(codec.get(), &OnQuiet, nullptr);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(codec.get(), &parameters))
        Fail(messages, "the decoder cannot be set up");
    // A code stream that ends early is an error, not a partial picture.
    opj_decoder_set_strict_mode(codec.get(), OPJ_TRUE);

    MemoryStream source{data};
    std::unique_ptr<opj_stream_t, StreamDeleter> stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE));
    if (!stream)
        throw EInvalidGraphic(QStringLiteral("JPEG 2000 error: out of memory"));
    opj_stream_set_user_data(stream.get(), &source, nullptr);
    opj_stream_set_user_data_length(stream.get(), static_cast<OPJ_UINT64>(data.size()));
    opj_stream_set_read_function(stream.get(), &ReadProc);
    opj_stream_set_skip_function(stream.get(), &SkipProc);
    opj_stream_set_seek_function(stream.get(), &SeekProc);

    opj_image_t* header = nullptr;
    if (!opj_read_header(stream.get(), codec.get(), &header))
        Fail(messages, "the header cannot be read");
    std::unique_ptr<opj_image_t, ImageDeleter> image(header);
    const std::int64_t width = static_cast<std::int64_t>(image->x1) - image->x0;
    const std::int64_t height = static_cast<std::int64_t>(image->y1) - image->y0;
    CheckPictureSize(width, height);
    if (image->numcomps == 0)
        throw EInvalidGraphic(QStringLiteral("JPEG 2000 error: the picture has no components"));
    CheckComponentMemory(*image, width, height);

    if (!opj_decode(codec.get(), stream.get(), image.get()) || !opj_end_decompress(codec.get(), stream.get()))
        Fail(messages, "the picture data cannot be decoded");
    return ToImage(*image, static_cast<int>(width), static_cast<int>(height));
}

void TJpeg2000Bitmap::LoadFromStream(QIODevice& stream)
{
    SetImage(ReadJpeg2000(StreamBytes(stream)));
}

std::unique_ptr<TGraphic> TJpeg2000Bitmap::Clone() const
{
    auto copy = std::make_unique<TJpeg2000Bitmap>();
    copy->AssignBitmap(*this);
    return copy;
}
