/*
 * Encodes palette images as GIF files through giflib and writes them to a QIODevice. WriteGif
 * passes an Indexed8 image's colour table and rows to GifImageWriter. WriteGifPicture first builds
 * a 256-entry palette from the static colours and an octree quantisation, then feeds each dithered
 * row straight into the writer. GifImageWriter builds the colour map, opens a GifEncoder whose
 * write callback forwards giflib's bytes to the device, and writes the descriptors. It then takes
 * rows from the top down until Close writes the trailer. Device errors are kept in GifOutput so
 * that Fail reports them ahead of giflib's own code.
 */
#include "GifWriter.h"

#include "ErrorDiffusion.h"
#include "OctreeQuantizer.h"
#include "picture/model/Error.h"

#include <QIODevice>

#include <algorithm>
#include <memory>
#include <vector>

#include <gif_lib.h>

namespace {

// 236 quantised colours plus the 20 static ones make the 256 entries that a GIF colour table can
// hold at most.
constexpr int kQuantizedColors = 236;

// Owns a giflib colour map.
struct ColorMapDeleter {
    void operator()(ColorMapObject* map) const noexcept { GifFreeMapObject(map); }
};
using ColorMapPtr = std::unique_ptr<ColorMapObject, ColorMapDeleter>;

// GIF colour tables come in powers of two, so the size is raised to the next one, at least 2, and
// the unused entries are padded with black. A table of 20 colours gives 32 entries, and one of 0
// or 1 colours gives 2.
[[nodiscard]] ColorMapPtr MakeColorMap(const QList<QRgb>& table)
{
    const int count = std::max<int>(2, static_cast<int>(table.size()));
    int size = 2;
    while (size < count)
        size *= 2;
    ColorMapPtr map(GifMakeMapObject(size, nullptr));
    if (!map)
        throw EPictureError(QStringLiteral("Out of memory for the GIF colour map"));
    for (int i = 0; i < size; ++i) {
        const QRgb c = i < table.size() ? table[i] : qRgb(0, 0, 0);
        map->Colors[i] = GifColorType{static_cast<GifByteType>(qRed(c)), static_cast<GifByteType>(qGreen(c)),
                                      static_cast<GifByteType>(qBlue(c))};
    }
    return map;
}

// Reaches the write callback through giflib's user data. failure keeps only the first device
// error, because later writes may fail for the same reason.
struct GifOutput {
    QIODevice* device = nullptr;
    QString failure;
};

// Returns 0 on a short write, so giflib reports a write error instead of counting the bytes as
// written.
int WriteToDevice(GifFileType* gif, const GifByteType* data, int length)
{
    auto* output = static_cast<GifOutput*>(gif->UserData);
    if (output->device->write(reinterpret_cast<const char*>(data), length) != length) {
        if (output->failure.isEmpty())
            output->failure = output->device->errorString();
        return 0;
    }
    return length;
}

// A device error comes first, because giflib only knows that a write fell short. When giflib has
// no text for the code, a generic message is used.
[[noreturn]] void Fail(const GifOutput& output, int code)
{
    if (!output.failure.isEmpty())
        throw EPictureError(output.failure);
    const char* text = GifErrorString(code);
    throw EPictureError(text ? QString::fromLatin1(text) : QStringLiteral("GIF encoding failed"));
}

// Owns an open giflib encoder; closing it writes the trailer.
class GifEncoder {
public:
    // output_ is handed to giflib as user data, so it must outlive the encoder. If the open fails,
    // the constructor throws, and there is nothing to close.
    explicit GifEncoder(GifOutput& output) : output_(output)
    {
        int error = 0;
        gif_ = EGifOpen(&output_, WriteToDevice, &error);
        if (!gif_)
            Fail(output_, error);
    }
    GifEncoder(const GifEncoder&) = delete;
    GifEncoder& operator=(const GifEncoder&) = delete;
    // Closes an encoder that Close never reached, such as when a row throws and the stack unwinds;
    // errors are ignored here.
    ~GifEncoder()
    {
        if (gif_)
            EGifCloseFile(gif_, nullptr);
    }

    void Check(int result) const
    {
        if (result == GIF_ERROR)
            Fail(output_, gif_->Error);
    }

    // gif_ is cleared before the result is checked, so the destructor does not close the file
    // again when Fail throws.
    void Close()
    {
        int error = 0;
        const int result = EGifCloseFile(gif_, &error);
        gif_ = nullptr;
        if (result == GIF_ERROR)
            Fail(output_, error);
    }

    [[nodiscard]] GifFileType* Handle() const { return gif_; }

private:
    GifOutput& output_;
    GifFileType* gif_ = nullptr;
};

[[nodiscard]] bool HasPalette(const QImage& image)
{
    return image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Mono ||
           image.format() == QImage::Format_MonoLSB;
}

// 256 entries: the first ten static colours, 236 colours that the octree
// finds for the picture, the last ten static colours.
[[nodiscard]] QList<QRgb> ReducedPalette(const QImage& image)
{
    // The list is padded with black to exactly 236 entries, so the last ten static colours always
    // land at indices 246 to 255.
    QList<QRgb> quantized = OctreePalette(image, kQuantizedColors, WindowsStaticColors());
    quantized.resize(kQuantizedColors, qRgb(0, 0, 0));
    const QList<QRgb>& fixed = WindowsStaticColors();
    QList<QRgb> palette = fixed.mid(0, 10);
    palette += quantized;
    palette += fixed.mid(10);
    return palette;
}

// An open GIF file of one image of the given size and colour table, which
// takes its rows from the top down.
class GifImageWriter {
public:
    // Member order matters. map_ and output_ are built before encoder_, which holds output_ by
    // reference, and they are destroyed after it.
    GifImageWriter(QIODevice& out, int width, int height, const QList<QRgb>& colorTable)
        : map_(MakeColorMap(colorTable)), output_{&out, {}}, encoder_(output_), line_(static_cast<size_t>(width))
    {
        GifFileType* gif = encoder_.Handle();
        // The colour map becomes the global table. The single image covers the screen from 0,0, is
        // not interlaced and has no local table, which is why rows go in top down.
        encoder_.Check(EGifPutScreenDesc(gif, width, height, 8, 0, map_.get()));
        encoder_.Check(EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr));
    }

    void PutRow(const uchar* indices)
    {
        // giflib masks the pixels of the line it is given in place, so it
        // gets a copy: the picture itself is never written to.
        std::copy_n(indices, line_.size(), line_.begin());
        encoder_.Check(EGifPutLine(encoder_.Handle(), line_.data(), static_cast<int>(line_.size())));
    }

    void Close() { encoder_.Close(); }

private:
    ColorMapPtr map_;
    GifOutput output_;
    GifEncoder encoder_;
    // Holds exactly width indices, so PutRow reads width bytes from the row it is given.
    std::vector<GifPixelType> line_;
};
} // namespace

const QList<QRgb>& WindowsStaticColors()
{
    static const QList<QRgb> colors{
        qRgb(0, 0, 0),       qRgb(128, 0, 0),     qRgb(0, 128, 0),     qRgb(128, 128, 0),   qRgb(0, 0, 128),
        qRgb(128, 0, 128),   qRgb(0, 128, 128),   qRgb(192, 192, 192), qRgb(192, 220, 192), qRgb(166, 202, 240),
        qRgb(255, 251, 240), qRgb(160, 160, 164), qRgb(128, 128, 128), qRgb(255, 0, 0),     qRgb(0, 255, 0),
        qRgb(255, 255, 0),   qRgb(0, 0, 255),     qRgb(255, 0, 255),   qRgb(0, 255, 255),   qRgb(255, 255, 255)};
    return colors;
}

// 1-bit images are widened to Indexed8 with their own colour tables. Every other format is
// dithered to the 256-entry reduced palette.
QImage ToGifPalette(const QImage& image)
{
    switch (image.format()) {
    case QImage::Format_Indexed8: return image;
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB: return image.convertToFormat(QImage::Format_Indexed8);
    default: break;
    }
    return DitherToPalette(image, ReducedPalette(image));
}

void WriteGif(const QImage& indexed, QIODevice& out)
{
    if (indexed.format() != QImage::Format_Indexed8)
        throw EPictureError(QStringLiteral("A GIF file needs a palette image"));
    GifImageWriter writer(out, indexed.width(), indexed.height(), indexed.colorTable());
    for (int y = 0; y < indexed.height(); ++y)
        writer.PutRow(indexed.constScanLine(y));
    writer.Close();
}

void WriteGifPicture(const QImage& picture, QIODevice& out)
{
    // Null images also take the whole-image route through ToGifPalette and WriteGif, rather than
    // the row-by-row dithering.
    if (HasPalette(picture) || picture.isNull()) {
        WriteGif(ToGifPalette(picture), out);
        return;
    }
    const QList<QRgb> palette = ReducedPalette(picture);
    GifImageWriter writer(out, picture.width(), picture.height(), palette);
    // The row number is ignored: the writer takes rows in the order they arrive, and that order
    // must be top down.
    DitherRowsToPalette(picture, palette, [&writer](int, const uchar* indices) { writer.PutRow(indices); });
    writer.Close();
}
