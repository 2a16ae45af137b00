#include "PngWriter.h"

#include "ParallelDeflate.h"
#include "PngRows.h"
#include "picture/model/Error.h"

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

// The chunks before the pixel data, written by libpng. Objects with
// destructors stay outside, because a failure leaves it by longjmp.
bool WriteHead(png_structp png, png_infop info, const PngRows& rows, const std::vector<png_color>& palette,
               const std::vector<png_byte>& alpha, const std::optional<QRgb>& transparent)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    const QImage& image = rows.Image();
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width()), static_cast<png_uint_32>(image.height()),
                 rows.BitDepth(), rows.ColorType(), PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (rows.ColorType() == PNG_COLOR_TYPE_PALETTE) {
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
        PngWriteState state{&out, {}};
        PngWriteHandle handle(state);
        if (!WriteHead(handle.Png(), handle.Info(), rows, palette, alpha, options.transparentColor))
            throw EPictureError(state.message);
    }
    WritePixelData(rows, std::clamp(options.compressionLevel, 0, 9), out);
}
