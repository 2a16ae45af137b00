#include "Jpeg2000Bitmap.h"

#include "picture/model/Error.h"
#include "picture/model/FileIO.h"
#include "picture/model/FormatBounds.h"
#include "picture/model/PixelMemory.h"
#include "picture/model/SizeLimits.h"

#include <QIODevice>
#include <algorithm>
#include <cstring>
#include <optional>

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
struct InfoDeleter {
    void operator()(opj_codestream_info_v2_t* i) const { opj_destroy_cstr_info(&i); }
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

[[nodiscard]] std::uint64_t CeilDiv(std::uint64_t a, std::uint64_t b) { return (a + b - 1) / b; }

// OpenJPEG sets up and goes through every packet of every layer. A packet
// (one for each layer, resolution, component and precinct of a tile) takes
// at least one byte even when empty, and every layer of every component has
// one at least: a code stream that declares more layers than its bytes can
// hold is refused before that work. (The precincts are not counted: the
// library's information about them is incomplete.)
void CheckLayers(opj_codec_t* codec, const opj_image_t& image, std::uint64_t fileBytes)
{
    const std::unique_ptr<opj_codestream_info_v2_t, InfoDeleter> info(opj_get_cstr_info(codec));
    if (!info)
        throw EInvalidGraphic(QStringLiteral("JPEG 2000 error: the code stream's coding parameters cannot be read"));
    const std::uint64_t layers = std::max<OPJ_UINT32>(info->m_default_tile_info.numlayers, 1);
    if (layers * std::max<OPJ_UINT32>(image.numcomps, 1) > fileBytes)
        throw EInvalidGraphic(QStringLiteral("JPEG 2000 error: the code stream declares %1 layers but holds only %2 bytes")
                                  .arg(layers)
                                  .arg(fileBytes));
}

[[nodiscard]] std::uint64_t BigEndian(const QByteArray& data, std::uint64_t at, int bytes)
{
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | static_cast<std::uint8_t>(data[static_cast<qsizetype>(at) + i]);
    return value;
}

// Where the code stream starts: at once in a bare code stream, in the
// contiguous code stream box of a JP2 file; nothing when there is none.
[[nodiscard]] std::optional<std::uint64_t> CodeStreamStart(const QByteArray& data, OPJ_CODEC_FORMAT format)
{
    if (format == OPJ_CODEC_J2K)
        return 0;
    const auto size = static_cast<std::uint64_t>(data.size());
    constexpr std::uint64_t kCodeStreamBox = 0x6A703263; // "jp2c"
    std::uint64_t at = 0;
    while (size - at >= 8) {
        std::uint64_t length = BigEndian(data, at, 4);
        std::uint64_t header = 8;
        if (length == 1) {
            if (size - at < 16)
                return std::nullopt;
            length = BigEndian(data, at + 8, 8);
            header = 16;
        } else if (length == 0) {
            length = size - at;
        }
        if (BigEndian(data, at + 4, 4) == kCodeStreamBox)
            return at + header;
        if (length < header || length > size - at)
            return std::nullopt;
        at += length;
    }
    return std::nullopt;
}

// OpenJPEG sets up the coding parameters of every tile and component when
// it reads the image and tile size marker, before anything else can be
// checked. Every tile starts with a tile-part header of at least 14 bytes
// (SOT and SOD), and carries at least one packet byte for each component:
// tiles that the stream cannot hold are refused before OpenJPEG reads it.
void CheckTiles(const QByteArray& data, OPJ_CODEC_FORMAT format)
{
    const std::optional<std::uint64_t> start = CodeStreamStart(data, format);
    const auto size = static_cast<std::uint64_t>(data.size());
    // SOC, then SIZ: marker, length, capabilities, then the sizes.
    constexpr std::uint64_t kSizBytes = 40;
    if (!start || size - *start < 2 + kSizBytes || BigEndian(data, *start + 2, 2) != 0xFF51)
        return; // OpenJPEG says what is wrong
    const std::uint64_t siz = *start + 2;
    const std::uint64_t width = BigEndian(data, siz + 6, 4), height = BigEndian(data, siz + 10, 4);
    const std::uint64_t tileWidth = BigEndian(data, siz + 22, 4), tileHeight = BigEndian(data, siz + 26, 4);
    const std::uint64_t tileLeft = BigEndian(data, siz + 30, 4), tileTop = BigEndian(data, siz + 34, 4);
    const std::uint64_t components = std::max<std::uint64_t>(BigEndian(data, siz + 38, 2), 1);
    if (tileWidth == 0 || tileHeight == 0 || width <= tileLeft || height <= tileTop)
        return;
    const std::uint64_t across = CeilDiv(width - tileLeft, tileWidth);
    const std::uint64_t down = CeilDiv(height - tileTop, tileHeight);
    constexpr std::uint64_t kTilePartHeaderBytes = 14;
    const std::uint64_t most = size / kTilePartHeaderBytes;
    // Each factor first, so that the product cannot overflow.
    if (across > most || down > most || across * down > most || across * down > size / components)
        throw EInvalidGraphic(QStringLiteral("JPEG 2000 error: the code stream declares %1 tiles but holds only %2 bytes")
                                  .arg(across * down)
                                  .arg(size));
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

    CheckTiles(data, format);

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
    const auto fileBytes = static_cast<std::uint64_t>(data.size());
    CheckDeclaredPicture(width, height, fileBytes, format_bounds::kJpeg2000);
    if (image->numcomps == 0)
        throw EInvalidGraphic(QStringLiteral("JPEG 2000 error: the picture has no components"));
    CheckComponentMemory(*image, width, height);
    CheckLayers(codec.get(), *image, fileBytes);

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
