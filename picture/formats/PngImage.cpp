#include "PngImage.h"

#include "picture/model/Error.h"
#include "picture/model/FileIO.h"
#include "picture/model/FormatBounds.h"
#include "picture/model/PixelMemory.h"
#include "picture/model/SizeLimits.h"

#include <QIODevice>
#include <QPainter>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <png.h>

namespace {
// No chunk that libpng buffers whole (text, profiles, palettes, suggested
// palettes, unknown chunks) may claim more than this; ancillary chunks of
// real files take a few kilobytes, a large colour profile a megabyte or two.
constexpr png_alloc_size_t kChunkLimit = 8u << 20;
// How many ancillary chunks libpng keeps (text chunks, suggested palettes,
// unknown chunks) before it drops further ones.
constexpr png_uint_32 kChunkCacheLimit = 128;
// libpng 1.6 only warns about a chunk above kChunkLimit and then allocates
// its length anyway, so this handle's allocator refuses any single request
// above twice that: the largest row buffer (65,535 pixels of 16-bit RGBA)
// takes half a megabyte, and the picture's rows are our own.
constexpr png_alloc_size_t kAllocationLimit = 2 * kChunkLimit;

// Deflate gives at most 1,032 bytes for each byte of compressed data
// (format_bounds::kPng): rows that need more than that from the rest of the
// file cannot be there, and are refused before the picture is allocated.
constexpr std::uint64_t kMaxInflation = format_bounds::kDeflateBytesPerByte;

png_voidp Allocate(png_structp, png_alloc_size_t size)
{
    return size <= kAllocationLimit ? std::malloc(size) : nullptr;
}

void Release(png_structp, png_voidp block) { std::free(block); }

struct Session {
    png_structp png = nullptr;
    png_infop info = nullptr;
    const uchar* data = nullptr;
    size_t size = 0;
    size_t position = 0;
    char message[256] = {};
    std::vector<png_bytep> rows;
    bool declaresTooMuch = false; // the header declares more than the file can hold

    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    Session() = default;
    ~Session()
    {
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

// libpng's error function must not return: it keeps the message and jumps
// back to the decoding function, which then throws.
[[noreturn]] void OnError(png_structp png, png_const_charp text)
{
    auto* s = static_cast<Session*>(png_get_error_ptr(png));
    std::snprintf(s->message, sizeof s->message, "%s", text ? text : "unknown error");
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void ReadFromMemory(png_structp png, png_bytep out, size_t length)
{
    auto* s = static_cast<Session*>(png_get_io_ptr(png));
    if (length > s->size - s->position)
        png_error(png, "the file ends before the picture is complete");
    std::memcpy(out, s->data + s->position, length);
    s->position += length;
}

// The 8-bit value that a sample of the given depth becomes when decoded.
[[nodiscard]] int ScaleSample(int value, int bitDepth)
{
    if (bitDepth == 16)
        return (value * 255 + 32895) >> 16;
    if (bitDepth == 8)
        return value & 0xFF;
    const int max = (1 << bitDepth) - 1;
    return (value & max) * 255 / max;
}

void ReadTransparency(Session& s, DecodedPng& out)
{
    png_bytep alpha = nullptr;
    int count = 0;
    png_color_16p colour = nullptr;
    if (!png_get_tRNS(s.png, s.info, &alpha, &count, &colour))
        return;
    const int type = png_get_color_type(s.png, s.info);
    const int depth = png_get_bit_depth(s.png, s.info);
    if (type == PNG_COLOR_TYPE_PALETTE) {
        for (int i = 0; i < count && i < out.palette.size(); ++i) {
            out.palette[i] = qRgba(qRed(out.palette[i]), qGreen(out.palette[i]), qBlue(out.palette[i]), alpha[i]);
            if (alpha[i] == 0 && !out.transparentColor)
                out.transparentColor = ColorFromRgb(out.palette[i]);
        }
    } else if (type == PNG_COLOR_TYPE_GRAY && colour) {
        const int g = ScaleSample(colour->gray, depth);
        out.transparentColor = RGBColor(g, g, g);
    } else if (type == PNG_COLOR_TYPE_RGB && colour) {
        out.transparentColor =
            RGBColor(ScaleSample(colour->red, depth), ScaleSample(colour->green, depth), ScaleSample(colour->blue, depth));
    }
}

// No object with a destructor may live in this function's own frame, since
// an error leaves it by longjmp; everything it builds is in s or out.
bool Decode(Session& s, DecodedPng& out)
{
    if (setjmp(png_jmpbuf(s.png)))
        return false;
    png_set_read_fn(s.png, &s, &ReadFromMemory);
    png_set_user_limits(s.png, static_cast<png_uint_32>(kMaxPictureSide), static_cast<png_uint_32>(kMaxPictureSide));
    png_set_chunk_malloc_max(s.png, kChunkLimit);
    png_set_chunk_cache_max(s.png, kChunkCacheLimit);
    // The pixels need none of the text, colour profile, Exif, suggested
    // palette or unknown chunks (the photo metadata is read by exiv2 from the
    // same bytes), so libpng passes over every one of them, before and after
    // the picture data, without buffering or inflating any: however many
    // there are, they cost reading past and nothing kept.
    static constexpr png_byte kSkipped[] = "tEXt\0zTXt\0iTXt\0iCCP\0eXIf\0sPLT";
    png_set_keep_unknown_chunks(s.png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(s.png, PNG_HANDLE_CHUNK_NEVER, kSkipped, sizeof kSkipped / 5);
    png_read_info(s.png, s.info);

    const png_uint_32 width = png_get_image_width(s.png, s.info);
    const png_uint_32 height = png_get_image_height(s.png, s.info);
    CheckPictureSize(width, height);
    const std::uint64_t rawBytes = std::uint64_t(height) * (png_get_rowbytes(s.png, s.info) + 1);
    if (rawBytes / kMaxInflation > s.size - s.position) {
        s.declaresTooMuch = true;
        png_error(s.png, "the file is too short for the picture it declares");
    }
    const int type = png_get_color_type(s.png, s.info);

    png_colorp plte = nullptr;
    int plteCount = 0;
    if (png_get_PLTE(s.png, s.info, &plte, &plteCount))
        for (int i = 0; i < plteCount; ++i)
            out.palette.push_back(qRgb(plte[i].red, plte[i].green, plte[i].blue));
    const bool hasTrns = png_get_valid(s.png, s.info, PNG_INFO_tRNS) != 0;
    if (hasTrns)
        ReadTransparency(s, out);
    out.hasTransparency = hasTrns || (type & PNG_COLOR_MASK_ALPHA) != 0;

    png_set_expand(s.png); // palette to RGB, small greys to 8 bits, transparency chunk to alpha
    png_set_scale_16(s.png);
    png_set_gray_to_rgb(s.png);
    png_set_bgr(s.png); // 32-bit image rows are B, G, R, A
    if (!out.hasTransparency)
        png_set_filler(s.png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(s.png);
    png_read_update_info(s.png, s.info);
    if (png_get_rowbytes(s.png, s.info) != static_cast<size_t>(width) * 4)
        png_error(s.png, "unsupported pixel layout");

    out.image = NewPixelImage(static_cast<int>(width), static_cast<int>(height),
                              out.hasTransparency ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (out.image.isNull())
        png_error(s.png, "out of memory for the picture");
    s.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        s.rows[y] = out.image.scanLine(static_cast<int>(y));
    png_read_image(s.png, s.rows.data());
    png_read_end(s.png, nullptr);
    return true;
}
} // namespace

DecodedPng ReadPng(const uchar* data, size_t size)
{
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0)
        throw EInvalidGraphic(QStringLiteral("PNG error: not a PNG file (bad signature)"));
    Session s;
    s.data = data;
    s.size = size;
    s.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &s, &OnError, &OnWarning, nullptr, &Allocate, &Release);
    if (s.png)
        s.info = png_create_info_struct(s.png);
    if (!s.png || !s.info)
        throw EInvalidGraphic(QStringLiteral("PNG error: out of memory"));
    DecodedPng out;
    if (!Decode(s, out)) {
        if (s.declaresTooMuch)
            throw EInvalidGraphic(
                DeclaredPictureMessage(png_get_image_width(s.png, s.info), png_get_image_height(s.png, s.info), size));
        throw EInvalidGraphic(QStringLiteral("PNG error: %1").arg(QString::fromLatin1(s.message)));
    }
    return out;
}

void TPNGObject::SetPng(DecodedPng png)
{
    StoreImage(std::move(png.image));
    palette_ = std::move(png.palette);
    transparentColor_ = png.transparentColor;
    TGraphic::SetTransparent(png.hasTransparency);
    Changed();
}

void TPNGObject::LoadFromStream(QIODevice& stream)
{
    SetPng(ReadPng(StreamBytes(stream)));
}

std::unique_ptr<TGraphic> TPNGObject::Clone() const
{
    auto copy = std::make_unique<TPNGObject>();
    copy->SetPng({Image(), palette_, Transparent(), transparentColor_});
    return copy;
}

void TPNGObject::Assign(const TGraphic& source)
{
    if (const auto* png = dynamic_cast<const TPNGObject*>(&source)) {
        SetPng({png->Image(), png->palette_, png->Transparent(), png->transparentColor_});
        return;
    }
    QImage pixels = source.RasterImage();
    if (pixels.isNull()) {
        TGraphic::Assign(source);
        return;
    }
    const bool alpha = pixels.hasAlphaChannel();
    pixels = pixels.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    SetPng({std::move(pixels), source.Palette(), alpha, std::nullopt});
}
