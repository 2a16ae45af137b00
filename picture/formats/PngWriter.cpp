#include "PngWriter.h"

#include "ParallelDeflate.h"
#include "PngRows.h"
#include "picture/model/Error.h"
#include "picture/raster/AlphaPixels.h"

#include <QIODevice>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstring>
#include <span>
#include <vector>

#include <png.h>
#include <zlib.h>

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

[[nodiscard]] std::vector<png_color> PaletteOf(const QImage& image, int bitDepth)
{
    std::vector<png_color> palette;
    for (const QRgb c : image.colorTable())
        palette.push_back(png_color{static_cast<png_byte>(qRed(c)), static_cast<png_byte>(qGreen(c)),
                                    static_cast<png_byte>(qBlue(c))});
    // Every index the rows can hold needs an entry.
    const size_t needed = bitDepth == 1 ? 2 : 1;
    while (palette.size() < needed)
        palette.push_back(png_color{0, 0, 0});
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

// The chunks before the pixel data, written by libpng: the header, the
// palette, the transparency and the metadata. Objects with destructors stay
// outside, because a failure leaves it by longjmp.
bool WriteHead(png_structp png, png_infop info, const PngRows& rows, const std::vector<png_color>& palette,
               const std::vector<png_byte>& alpha, const PngWriteOptions& options, MetadataTexts& texts)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    const QImage& image = rows.Image();
    const std::optional<QRgb>& transparent = options.transparentColor;
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width()), static_cast<png_uint_32>(image.height()),
                 rows.BitDepth(), rows.ColorType(), PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (rows.ColorType() == PNG_COLOR_TYPE_PALETTE) {
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
        if (!alpha.empty())
            png_set_tRNS(png, info, alpha.data(), static_cast<int>(alpha.size()), nullptr);
    } else if (transparent && rows.ColorType() == PNG_COLOR_TYPE_RGB) {
        png_color_16 key{};
        key.red = static_cast<png_uint_16>(qRed(*transparent));
        key.green = static_cast<png_uint_16>(qGreen(*transparent));
        key.blue = static_cast<png_uint_16>(qBlue(*transparent));
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    SetMetadataChunks(png, info, options.metadata, texts);
    // Every chunk goes out here, before the pixels; the pixel data and the
    // end chunk are written without libpng.
    png_write_info(png, info);
    return true;
}

// Writes whole chunks to the device: length, type, data and CRC. Large
// data is split over several chunks of the same type.
class ChunkWriter {
public:
    explicit ChunkWriter(QIODevice& out) : out_(out) {}

    void Write(const char (&type)[5], std::span<const std::uint8_t> data)
    {
        do {
            const std::size_t length = std::min(data.size(), kLargestChunk);
            std::array<std::uint8_t, 8> head{};
            for (int i = 0; i < 4; ++i)
                head[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
            std::memcpy(head.data() + 4, type, 4);
            uLong crc = crc32(crc32(0, nullptr, 0), head.data() + 4, 4);
            if (length > 0) // zlib takes a null buffer as a request for the starting value
                crc = crc32(crc, data.data(), static_cast<uInt>(length));
            const std::array<std::uint8_t, 4> tail{
                static_cast<std::uint8_t>(crc >> 24), static_cast<std::uint8_t>(crc >> 16),
                static_cast<std::uint8_t>(crc >> 8), static_cast<std::uint8_t>(crc)};
            Put(head.data(), head.size());
            Put(data.data(), length);
            Put(tail.data(), tail.size());
            data = data.subspan(length);
        } while (!data.empty());
    }

private:
    static constexpr std::size_t kLargestChunk = 1 << 20;

    void Put(const std::uint8_t* bytes, std::size_t length)
    {
        const auto size = static_cast<qint64>(length);
        if (size > 0 && out_.write(reinterpret_cast<const char*>(bytes), size) != size)
            throw EPictureError(out_.errorString());
    }

    QIODevice& out_;
};

// The pixel data: the stored rows deflated in bands on several threads
// into one zlib stream, written in chunks of about 256 KiB as it comes.
void WritePixelData(const PngRows& rows, int level, QIODevice& out)
{
    ChunkWriter chunks(out);
    std::vector<std::uint8_t> pending;
    constexpr std::size_t kChunkData = 256 * 1024;
    DeflateSettings settings;
    settings.level = level;
    // What libpng chooses: filtered data compresses best with Z_FILTERED.
    settings.strategy = rows.Adaptive() && level > 0 ? Z_FILTERED : Z_DEFAULT_STRATEGY;
    const auto storedRows = [&rows](int begin, int end, std::uint8_t* data) { rows.Store(begin, end, data); };
    DeflateRowsInBands(
        rows.Height(), rows.StoredBytes(), storedRows, settings, [&](std::span<const std::uint8_t> piece) {
            pending.insert(pending.end(), piece.begin(), piece.end());
            if (pending.size() >= kChunkData) {
                chunks.Write("IDAT", pending);
                pending.clear();
            }
        });
    if (!pending.empty())
        chunks.Write("IDAT", pending);
    chunks.Write("IEND", {});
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
    const PngRows rows(image);
    std::vector<png_color> palette;
    std::vector<png_byte> alpha;
    if (rows.ColorType() == PNG_COLOR_TYPE_PALETTE) {
        palette = PaletteOf(image, rows.BitDepth());
        if (options.transparentColor)
            alpha = PaletteAlpha(palette, *options.transparentColor);
    }
    {
        MetadataTexts texts(options.metadata);
        PngWriteState state{&out, {}};
        PngWriteHandle handle(state);
        if (!WriteHead(handle.Png(), handle.Info(), rows, palette, alpha, options, texts))
            throw EPictureError(state.message);
    }
    WritePixelData(rows, std::clamp(options.compressionLevel, 0, 9), out);
}
