/*
 * Decodes the first image of a GIF held in memory, through giflib, into an 8-bit indexed picture
 * the size of the logical screen, with an optional transparent colour. ReadGif reads records until
 * the first image descriptor, taking the transparent index from any graphics control extension on
 * the way. It checks the screen and the image against the size limits and against the bytes left,
 * then decodes the rows and fills the rest of the screen with the ground colour. TGIFImage loads
 * and clones through SetImage, which stores the picture and its transparency together.
 */
#include "GifImage.h"

#include "picture/model/Error.h"
#include "picture/model/FileIO.h"
#include "picture/model/FormatBounds.h"
#include "picture/model/SizeLimits.h"

#include <QIODevice>
#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <gif_lib.h>

namespace {
// giflib's input source: the data and how far it has been read. ReadGif declares it before the
// handle, so it outlives the handle that reads from it.
struct MemoryReader {
    const QByteArray& data;
    qsizetype position = 0;
};

// Copies at most the bytes left. At the end of the data it returns a short or zero count instead
// of reading past it. Its position also tells ReadGif how many bytes remain after the image
// descriptor.
int ReadFromMemory(GifFileType* gif, GifByteType* buffer, int length)
{
    auto* reader = static_cast<MemoryReader*>(gif->UserData);
    const qsizetype left = reader->data.size() - reader->position;
    const qsizetype n = std::min<qsizetype>(length, left);
    if (n > 0)
        std::memcpy(buffer, reader->data.constData() + reader->position, static_cast<size_t>(n));
    reader->position += n;
    return static_cast<int>(n);
}

// Closes the giflib handle when the unique_ptr goes; the close error is not looked at.
struct GifCloser {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// A logical screen may exceed its first image by far only while it stays
// small: the screen is the picture, and a file of a few bytes could
// otherwise declare a 400-megapixel screen around a 1x1 image.
constexpr std::int64_t kFreeScreenPixels = 16'000'000;
// For example, a 5000x4000 screen (20M pixels) around a 1x1 image is refused, since 20M exceeds
// both 16M and 1x64. Around a 600x600 image it passes, since 360000x64 is 23.04M.
constexpr std::int64_t kScreenToImageRatio = 64;

void CheckScreenAgainstImage(int screenW, int screenH, const GifImageDesc& desc)
{
    const std::int64_t screen = std::int64_t(screenW) * screenH;
    const std::int64_t image = std::int64_t(desc.Width) * desc.Height;
    if (screen > kFreeScreenPixels && screen > image * kScreenToImageRatio)
        throw EInvalidGraphic(QStringLiteral("GIF error: the screen of %1x%2 is far larger than its picture of %3x%4")
                                  .arg(screenW)
                                  .arg(screenH)
                                  .arg(desc.Width)
                                  .arg(desc.Height));
}

// An image that declares more than the rest of the file can hold at the
// LZW code's best (format_bounds::kGif) is refused before anything of its
// size is allocated.
void CheckImageAgainstData(const GifImageDesc& desc, qsizetype bytesLeft, qsizetype fileBytes)
{
    // The 64-bit product cannot overflow for any pair of declared edges.
    const std::uint64_t pixels = std::uint64_t(desc.Width) * std::uint64_t(desc.Height);
    if (pixels > format_bounds::kGif.PixelsFor(static_cast<std::uint64_t>(std::max<qsizetype>(0, bytesLeft))))
        throw EInvalidGraphic(DeclaredPictureMessage(desc.Width, desc.Height, static_cast<std::uint64_t>(fileBytes)));
}

// Fills what the image left of the screen with the ground colour: the rows
// above and below it, and the columns beside it.
void FillAroundImage(QImage& screen, const GifImageDesc& desc, uint ground)
{
    // right and bottom are clamped to the screen, because an image may extend past it.
    const int right = std::min(screen.width(), desc.Left + desc.Width);
    const int bottom = std::min(screen.height(), desc.Top + desc.Height);
    for (int y = 0; y < screen.height(); ++y) {
        uchar* row = screen.scanLine(y);
        if (y < desc.Top || y >= bottom) {
            std::memset(row, static_cast<int>(ground), static_cast<size_t>(screen.width()));
            continue;
        }
        std::memset(row, static_cast<int>(ground), static_cast<size_t>(std::min(desc.Left, screen.width())));
        if (right < screen.width())
            std::memset(row + right, static_cast<int>(ground), static_cast<size_t>(screen.width() - right));
    }
}

// Uses giflib's text for the code when it has one, and the bare number otherwise.
[[noreturn]] void Fail(int code)
{
    const char* text = GifErrorString(code);
    throw EInvalidGraphic(QStringLiteral("GIF error: %1").arg(text ? QString::fromLatin1(text) : QString::number(code)));
}
} // namespace

DecodedGif ReadGif(const QByteArray& data)
{
    MemoryReader reader{data};
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, &ReadFromMemory, &error));
    if (!gif)
        Fail(error);
    const int screenW = gif->SWidth;
    const int screenH = gif->SHeight;
    // The screen is the picture: no larger than the whole file can fill.
    CheckDeclaredPicture(screenW, screenH, static_cast<std::uint64_t>(data.size()), format_bounds::kGif);

    // A negative value means no transparency, which the >= 0 test further down relies on. Each
    // graphics control extension before the image overwrites it, so the last one wins.
    int transparentIndex = NO_TRANSPARENT_COLOR;
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    do {
        if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR)
            Fail(gif->Error);
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR)
                Fail(gif->Error);
            // block[0] is the sub-block's length. The graphics control block needs at least 4
            // bytes before it can be decoded.
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
                GraphicsControlBlock gcb;
                if (DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK)
                    transparentIndex = gcb.TransparentColor;
            }
            // Reads past the extension's remaining sub-blocks until giflib reports none, so that
            // the next record type is read from the right place.
            while (block) {
                if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR)
                    Fail(gif->Error);
            }
        } else if (record == TERMINATE_RECORD_TYPE) {
            throw EInvalidGraphic(QStringLiteral("GIF error: the file holds no image"));
        }
    } while (record != IMAGE_DESC_RECORD_TYPE);

    if (DGifGetImageDesc(gif.get()) == GIF_ERROR)
        Fail(gif->Error);
    const GifImageDesc& desc = gif->Image;
    // The image's own colour table takes precedence over the global one.
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!map || map->ColorCount <= 0)
        throw EInvalidGraphic(QStringLiteral("GIF error: the image has no colour table"));
    if (desc.Width <= 0 || desc.Height <= 0 || desc.Left < 0 || desc.Top < 0)
        throw EInvalidGraphic(QStringLiteral("GIF error: invalid image size"));
    CheckPictureSize(desc.Width, desc.Height);
    CheckScreenAgainstImage(screenW, screenH, desc);
    // The bytes left are those after the image descriptor and its colour table.
    CheckImageAgainstData(desc, data.size() - reader.position, data.size());

    // The table starts with 256 entries so that any byte-sized transparent index can be looked up.
    // It is cut back later.
    QList<QRgb> table(256, qRgb(0, 0, 0));
    for (int i = 0; i < map->ColorCount && i < 256; ++i)
        table[i] = qRgb(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue);
    std::optional<TColor> transparentColor;
    if (transparentIndex >= 0 && transparentIndex < 256) {
        transparentColor = ColorFromRgb(table[transparentIndex]);
        // Clearing the alpha makes that palette entry fully transparent. transparentColor keeps
        // the opaque colour read just before.
        table[transparentIndex] &= 0x00FFFFFFu;
    }
    // For example, 4 colours with transparent index 9 leave 10 entries, of which entries 4 to 8
    // are black.
    table.resize(std::max(map->ColorCount, transparentIndex + 1));

    // The screen is filled around the image only once the image is read, so
    // that data which ends early costs no more than the rows it held.
    QImage image(screenW, screenH, QImage::Format_Indexed8);
    if (image.isNull())
        throw EInvalidGraphic(QStringLiteral("Out of memory for a GIF of %1x%2").arg(screenW).arg(screenH));
    image.setColorTable(table);
    // The ground is the transparent index when there is one. Otherwise it is the background index
    // when the table holds it, and 0 when it does not.
    const int ground = transparentIndex >= 0 ? transparentIndex
                                             : (gif->SBackGroundColor < table.size() ? gif->SBackGroundColor : 0);

    std::vector<GifPixelType> line(static_cast<size_t>(desc.Width));
    // Every image row is read from giflib, even one that falls below the screen, so the decoder
    // stays in step. Columns past the screen are dropped. Indices beyond the table are clamped, so
    // with 10 entries a pixel of 200 becomes 9.
    const auto putRow = [&](int row) {
        if (DGifGetLine(gif.get(), line.data(), desc.Width) == GIF_ERROR)
            Fail(gif->Error);
        const int y = desc.Top + row;
        if (y >= screenH)
            return;
        uchar* dst = image.scanLine(y);
        const int maxIndex = static_cast<int>(table.size()) - 1;
        for (int x = 0; x < desc.Width && desc.Left + x < screenW; ++x)
            dst[desc.Left + x] = static_cast<uchar>(std::min<int>(line[static_cast<size_t>(x)], maxIndex));
    };
    if (desc.Interlace) {
        // The four interlace passes deliver rows 0, 8, 16…, then 4, 12…, then 2, 6…, then 1, 3….
        // Each decoded line is stored at its real row.
        static constexpr int start[] = {0, 4, 2, 1};
        static constexpr int step[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int row = start[pass]; row < desc.Height; row += step[pass])
                putRow(row);
    } else {
        for (int row = 0; row < desc.Height; ++row)
            putRow(row);
    }
    FillAroundImage(image, desc, static_cast<uint>(ground));
    return {std::move(image), transparentColor};
}

void TGIFImage::SetImage(QImage image, std::optional<TColor> transparentColor)
{
    // The transparent flag follows whether a colour was given, and Changed is raised only after
    // image and colour are both in place.
    StoreImage(std::move(image));
    transparentColor_ = transparentColor;
    TGraphic::SetTransparent(transparentColor.has_value());
    Changed();
}

void TGIFImage::LoadFromStream(QIODevice& stream)
{
    // The whole stream is read into memory first, because ReadGif decodes only from a byte array.
    DecodedGif decoded = ReadGif(StreamBytes(stream));
    SetImage(std::move(decoded.image), decoded.transparentColor);
}

std::unique_ptr<TGraphic> TGIFImage::Clone() const
{
    // The copy gets the same pixels and transparent colour, set through the same path as a load.
    auto copy = std::make_unique<TGIFImage>();
    copy->SetImage(Image(), transparentColor_);
    return copy;
}
