#include "GifImage.h"

#include "picture/model/Error.h"
#include "picture/model/SizeLimits.h"

#include <QIODevice>
#include <QPainter>
#include <cstring>
#include <gif_lib.h>

namespace {
struct MemoryReader {
    const QByteArray& data;
    qsizetype position = 0;
};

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

struct GifCloser {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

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
    CheckPictureSize(screenW, screenH);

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
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
                GraphicsControlBlock gcb;
                if (DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK)
                    transparentIndex = gcb.TransparentColor;
            }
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
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!map || map->ColorCount <= 0)
        throw EInvalidGraphic(QStringLiteral("GIF error: the image has no colour table"));
    if (desc.Width <= 0 || desc.Height <= 0 || desc.Left < 0 || desc.Top < 0)
        throw EInvalidGraphic(QStringLiteral("GIF error: invalid image size"));
    CheckPictureSize(desc.Width, desc.Height);

    QList<QRgb> table(256, qRgb(0, 0, 0));
    for (int i = 0; i < map->ColorCount && i < 256; ++i)
        table[i] = qRgb(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue);
    std::optional<TColor> transparentColor;
    if (transparentIndex >= 0 && transparentIndex < 256) {
        transparentColor = ColorFromRgb(table[transparentIndex]);
        table[transparentIndex] &= 0x00FFFFFFu;
    }
    table.resize(std::max(map->ColorCount, transparentIndex + 1));

    QImage image(screenW, screenH, QImage::Format_Indexed8);
    if (image.isNull())
        throw EInvalidGraphic(QStringLiteral("Out of memory for a GIF of %1x%2").arg(screenW).arg(screenH));
    image.setColorTable(table);
    const int ground = transparentIndex >= 0 ? transparentIndex
                                             : (gif->SBackGroundColor < table.size() ? gif->SBackGroundColor : 0);
    image.fill(static_cast<uint>(ground));

    std::vector<GifPixelType> line(static_cast<size_t>(desc.Width));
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
        static constexpr int start[] = {0, 4, 2, 1};
        static constexpr int step[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int row = start[pass]; row < desc.Height; row += step[pass])
                putRow(row);
    } else {
        for (int row = 0; row < desc.Height; ++row)
            putRow(row);
    }
    return {std::move(image), transparentColor};
}

void TGIFImage::SetImage(QImage image, std::optional<TColor> transparentColor)
{
    StoreImage(std::move(image));
    transparentColor_ = transparentColor;
    TGraphic::SetTransparent(transparentColor.has_value());
    Changed();
}

void TGIFImage::LoadFromStream(QIODevice& stream)
{
    DecodedGif decoded = ReadGif(stream.readAll());
    SetImage(std::move(decoded.image), decoded.transparentColor);
}

std::unique_ptr<TGraphic> TGIFImage::Clone() const
{
    auto copy = std::make_unique<TGIFImage>();
    copy->SetImage(Image(), transparentColor_);
    return copy;
}
