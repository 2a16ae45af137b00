#include "PngWriter.h"

#include "picture/model/Error.h"
#include "picture/raster/AlphaPixels.h"

#include <QIODevice>

#include <algorithm>
#include <csetjmp>
#include <vector>

#include <png.h>

namespace {

// What libpng's callbacks report back: the message of the failure.
struct PngWriteState {
    QIODevice* device = nullptr;
    QString message;
};

[[noreturn]] void OnPngError(png_structp png, png_const_charp text)
{
    auto* state = static_cast<PngWriteState*>(png_get_error_ptr(png));
    if (state->message.isEmpty())
        state->message = QString::fromLatin1(text);
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void WriteToDevice(png_structp png, png_bytep data, png_size_t length)
{
    auto* state = static_cast<PngWriteState*>(png_get_io_ptr(png));
    const auto size = static_cast<qint64>(length);
    if (state->device->write(reinterpret_cast<const char*>(data), size) != size) {
        state->message = state->device->errorString();
        png_error(png, "write failed");
    }
}

void FlushDevice(png_structp) {}

// How the rows go to libpng.
struct RowLayout {
    QImage pixels;    // the rows, in the layout described below
    int colorType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    bool bgrOrder = false;   // bytes are blue, green, red
    bool stripFiller = false; // a fourth byte follows each pixel
    std::vector<png_byte> packed4; // 4-bit rows, packed, when bitDepth is 4
};

[[nodiscard]] RowLayout ChooseLayout(const QImage& image)
{
    RowLayout layout;
    switch (image.format()) {
    case QImage::Format_Mono:
        layout.pixels = image;
        layout.colorType = PNG_COLOR_TYPE_PALETTE;
        layout.bitDepth = 1;
        return layout;
    case QImage::Format_MonoLSB:
        layout.pixels = image.convertToFormat(QImage::Format_Mono);
        layout.colorType = PNG_COLOR_TYPE_PALETTE;
        layout.bitDepth = 1;
        return layout;
    case QImage::Format_Indexed8:
        layout.pixels = image;
        layout.colorType = PNG_COLOR_TYPE_PALETTE;
        layout.bitDepth = image.colorCount() <= 16 ? 4 : 8;
        return layout;
    case QImage::Format_BGR888:
        layout.pixels = image;
        layout.bgrOrder = true;
        return layout;
    case QImage::Format_RGB888:
        layout.pixels = image;
        return layout;
    case QImage::Format_ARGB32:
        layout.pixels = image;
        if (HasTranslucentPixels(image)) {
            // Pixels that are not all opaque keep their alpha.
            layout.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
            layout.bgrOrder = true;
            return layout;
        }
        break;
    case QImage::Format_RGB32:
        layout.pixels = image;
        break;
    default:
        layout.pixels = image.convertToFormat(QImage::Format_RGB32);
        break;
    }
    layout.bgrOrder = true;
    layout.stripFiller = true;
    return layout;
}

[[nodiscard]] std::vector<png_color> PaletteOf(const QImage& image, int bitDepth)
{
    std::vector<png_color> palette;
    for (const QRgb c : image.colorTable())
        palette.push_back(png_color{static_cast<png_byte>(qRed(c)), static_cast<png_byte>(qGreen(c)),
                                    static_cast<png_byte>(qBlue(c))});
    // Every index the rows can hold needs an entry.
    const size_t needed = bitDepth == 1 ? 2 : 1;
    if (palette.size() < needed)
        palette.resize(needed, png_color{0, 0, 0});
    palette.resize(std::min<size_t>(palette.size(), size_t{1} << bitDepth));
    return palette;
}

// Alpha per palette entry: 0 for the entries of the transparent colour.
[[nodiscard]] std::vector<png_byte> PaletteAlpha(const std::vector<png_color>& palette, QRgb transparent)
{
    std::vector<png_byte> alpha(palette.size(), 255);
    size_t used = 0;
    for (size_t i = 0; i < palette.size(); ++i)
        if (palette[i].red == qRed(transparent) && palette[i].green == qGreen(transparent)
            && palette[i].blue == qBlue(transparent)) {
            alpha[i] = 0;
            used = i + 1;
        }
    alpha.resize(used);
    return alpha;
}

void Pack4Bit(const uchar* row, int width, png_byte* out)
{
    for (int x = 0; x < width; x += 2) {
        const int hi = row[x] & 0x0F;
        const int lo = x + 1 < width ? row[x + 1] & 0x0F : 0;
        out[x / 2] = static_cast<png_byte>((hi << 4) | lo);
    }
}

// Binary data as a PNG text in the "Raw profile type" convention: the type,
// the length, and the bytes in hexadecimal, 36 to a line.
[[nodiscard]] QByteArray RawProfileText(const QByteArray& type, const QByteArray& data)
{
    QByteArray text = '\n' + type + '\n' + QByteArray::number(data.size()).rightJustified(8, ' ');
    const QByteArray hex = data.toHex();
    for (qsizetype at = 0; at < hex.size(); at += 72)
        text += '\n' + hex.mid(at, 72);
    text += '\n';
    return text;
}

// The text chunks of the metadata. The texts point into keys and values,
// which live as long as this object.
class MetadataTexts {
public:
    explicit MetadataTexts(const EmbeddedMetadata& metadata)
    {
        if (!metadata.xmp.isEmpty())
            Add("XML:com.adobe.xmp", metadata.xmp, PNG_ITXT_COMPRESSION_NONE);
        if (!metadata.iptc.isEmpty())
            Add("Raw profile type iptc", RawProfileText("iptc", PhotoshopIptcResource(metadata.iptc)),
                PNG_TEXT_COMPRESSION_zTXt);
        for (size_t i = 0; i < texts_.size(); ++i) {
            texts_[i].key = keys_[i].data();
            texts_[i].text = values_[i].data();
            if (texts_[i].compression == PNG_ITXT_COMPRESSION_NONE)
                texts_[i].itxt_length = static_cast<size_t>(values_[i].size());
            else
                texts_[i].text_length = static_cast<size_t>(values_[i].size());
        }
    }
    [[nodiscard]] png_textp Texts() { return texts_.data(); }
    [[nodiscard]] int Count() const { return static_cast<int>(texts_.size()); }

private:
    void Add(const char* key, const QByteArray& value, int compression)
    {
        keys_.emplace_back(key);
        values_.push_back(value);
        png_text text{};
        text.compression = compression;
        texts_.push_back(text);
    }

    std::vector<QByteArray> keys_;
    std::vector<QByteArray> values_;
    std::vector<png_text> texts_;
};

// Hands the metadata chunks to libpng. A profile that libpng refuses for the
// picture (damaged, or made for another colour type) is an application error
// to libpng; with a profile at hand those count as warnings, so that libpng
// leaves the chunk out instead of failing the save.
void SetMetadataChunks(png_structp png, png_infop info, const EmbeddedMetadata& metadata, MetadataTexts& texts)
{
    if (!metadata.icc.isEmpty()) {
        png_set_benign_errors(png, 1);
        png_set_iCCP(png, info, "ICC profile", PNG_COMPRESSION_TYPE_BASE,
                     reinterpret_cast<png_const_bytep>(metadata.icc.constData()),
                     static_cast<png_uint_32>(metadata.icc.size()));
    }
    if (!metadata.exif.isEmpty())
        png_set_eXIf_1(png, info, static_cast<png_uint_32>(metadata.exif.size()),
                       reinterpret_cast<png_bytep>(const_cast<char*>(metadata.exif.constData())));
    if (texts.Count() > 0)
        png_set_text(png, info, texts.Texts(), texts.Count());
}

// The encoding proper; objects with destructors stay outside, because a
// failure leaves it by longjmp.
bool Encode(png_structp png, png_infop info, const RowLayout& layout, const std::vector<png_color>& palette,
            const std::vector<png_byte>& alpha, const PngWriteOptions& options, MetadataTexts& texts,
            png_byte* rowBuffer)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    const QImage& pixels = layout.pixels;
    const std::optional<QRgb>& transparent = options.transparentColor;
    png_set_compression_level(png, std::clamp(options.compressionLevel, 0, 9));
    png_set_IHDR(png, info, static_cast<png_uint_32>(pixels.width()), static_cast<png_uint_32>(pixels.height()),
                 layout.bitDepth, layout.colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (layout.colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
        if (!alpha.empty())
            png_set_tRNS(png, info, alpha.data(), static_cast<int>(alpha.size()), nullptr);
    } else if (transparent) {
        png_color_16 key{};
        key.red = static_cast<png_uint_16>(qRed(*transparent));
        key.green = static_cast<png_uint_16>(qGreen(*transparent));
        key.blue = static_cast<png_uint_16>(qBlue(*transparent));
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    SetMetadataChunks(png, info, options.metadata, texts);
    png_write_info(png, info);
    if (layout.bgrOrder)
        png_set_bgr(png);
    if (layout.stripFiller)
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (int y = 0; y < pixels.height(); ++y) {
        const uchar* row = pixels.constScanLine(y);
        if (layout.bitDepth == 4) {
            Pack4Bit(row, pixels.width(), rowBuffer);
            png_write_row(png, rowBuffer);
        } else {
            png_write_row(png, row);
        }
    }
    // Every chunk went out before the pixels. Handing the info to
    // png_write_end again would have libpng 1.6.39 repeat the eXIf chunk
    // after them, which readers take for a second, conflicting EXIF.
    png_write_end(png, nullptr);
    return true;
}

// Owns libpng's write and info structures.
class PngWriteHandle {
public:
    explicit PngWriteHandle(PngWriteState& state)
    {
        png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, OnPngError, OnPngWarning);
        if (png_)
            info_ = png_create_info_struct(png_);
        if (!png_ || !info_)
            throw EPictureError(QStringLiteral("Out of memory for the PNG encoder"));
        png_set_write_fn(png_, &state, WriteToDevice, FlushDevice);
    }
    PngWriteHandle(const PngWriteHandle&) = delete;
    PngWriteHandle& operator=(const PngWriteHandle&) = delete;
    ~PngWriteHandle() { png_destroy_write_struct(&png_, info_ ? &info_ : nullptr); }

    [[nodiscard]] png_structp Png() const { return png_; }
    [[nodiscard]] png_infop Info() const { return info_; }

private:
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

} // namespace

void WritePng(const QImage& image, const PngWriteOptions& options, QIODevice& out)
{
    const RowLayout layout = ChooseLayout(image);
    std::vector<png_color> palette;
    std::vector<png_byte> alpha;
    if (layout.colorType == PNG_COLOR_TYPE_PALETTE) {
        palette = PaletteOf(layout.pixels, layout.bitDepth);
        if (options.transparentColor)
            alpha = PaletteAlpha(palette, *options.transparentColor);
    }
    std::vector<png_byte> rowBuffer(static_cast<size_t>(layout.pixels.width()) / 2 + 1);
    MetadataTexts texts(options.metadata);
    PngWriteState state{&out, {}};
    PngWriteHandle handle(state);
    if (!Encode(handle.Png(), handle.Info(), layout, palette, alpha, options, texts, rowBuffer.data()))
        throw EPictureError(state.message);
}
