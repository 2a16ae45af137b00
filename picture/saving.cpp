/*
 * Writes a picture to a file in the format its extension chooses. Each writer takes the picture's
 * pixels, either the bitmap itself or a converted copy kept alive while it runs. It then hands a
 * writing lambda to WriteFileAtomically, which opens the file, checks for errors and commits it.
 * SaveGraphicByExtension shows the name, falls back to the default extension and dispatches. It
 * sets savedName only after the chosen writer returns without throwing.
 */
#include "saving.h"

#include "Bitmap.h"
#include "Error.h"
#include "formats/Bmp.h"
#include "formats/EmfWriter.h"
#include "formats/GifWriter.h"
#include "formats/Jp2Writer.h"
#include "formats/JpegWriter.h"
#include "formats/PngWriter.h"
#include "formats/Targa.h"
#include "saving_file.h"
#include "saving_names.h"

#include <QIODevice>

#include <memory>

namespace {

// Fixed quality and compression settings; callers cannot change them.
constexpr int kJpegQuality = 90;
constexpr int kPngLevel = 8;
constexpr int kJpeg2000Quality = 90;

// The picture as a bitmap: the bitmap itself, or a 32-bit conversion of a
// picture of another kind (kept alive by holder).
[[nodiscard]] const TBitmap& AsBitmap(const TGraphic& graphic, std::unique_ptr<TBitmap>& holder)
{
    // A bitmap is used directly, with no copy, and holder stays empty.
    if (const auto* bitmap = dynamic_cast<const TBitmap*>(&graphic))
        return *bitmap;
    holder = std::make_unique<TBitmap>();
    // The returned reference points into holder, so holder must outlive every use of it.
    holder->Assign(graphic);
    return *holder;
}

[[nodiscard]] QImage PixelsOf(const TGraphic& graphic)
{
    // The QImage is returned by value, so holder may be destroyed on return.
    std::unique_ptr<TBitmap> holder;
    return AsBitmap(graphic, holder).Image();
}

void SaveAsBmp(const TGraphic& graphic, const QString& fileName)
{
    const QImage pixels = PixelsOf(graphic);
    WriteFileAtomically(fileName, [&pixels](QIODevice& out) { WriteBmp(pixels, out); });
}

} // namespace

void SaveGraphicByExtension(const TGraphic& graphic, const QString& fileName, const QString& defaultExt,
                            QString& savedName, IMessageService& messages)
{
    messages.ShowMessage(fileName);
    // Cleared first, so a throw from any writer leaves savedName empty.
    savedName.clear();
    QString target = fileName;
    QString ext = WritableExtension(fileName);
    if (ext.isEmpty()) {
        ext = defaultExt;
        // A name without a writable extension is written under the default extension, and that
        // extension chooses the writer.
        target = ReplaceExtension(fileName, defaultExt);
    }
    // Matches only these exact strings; an unmatched default extension ends in the throw below.
    if (ext == u".bmp")
        SaveAsBmp(graphic, target);
    else if (ext == u".jpg")
        SaveAsJpeg(graphic, target);
    else if (ext == u".png")
        SaveAsPng(graphic, target);
    else if (ext == u".gif")
        SaveAsGif(graphic, target);
    else if (ext == u".tga")
        SaveAsTarga(graphic, target);
    else if (ext == u".jp2")
        SaveAsJpeg2000(graphic, target);
    else if (ext == u".emf")
        SaveAsMetafile(graphic, target);
    else
        throw EPictureError(QStringLiteral("Unknown picture file extension (%1)").arg(ext));
    // Reached only when the writer returned, so savedName names a committed file.
    savedName = target;
}

void SaveAsJpeg(const TGraphic& graphic, const QString& fileName)
{
    const QImage pixels = PixelsOf(graphic);
    WriteFileAtomically(fileName, [&pixels](QIODevice& out) { WriteJpeg(pixels, kJpegQuality, out); });
}

void SaveAsPng(const TGraphic& graphic, const QString& fileName)
{
    std::unique_ptr<TBitmap> holder;
    const TBitmap& bitmap = AsBitmap(graphic, holder);
    PngWriteOptions options;
    options.compressionLevel = kPngLevel;
    // Only PNG receives the bitmap's transparent colour, and only when the bitmap is marked
    // transparent and has pixels.
    if (bitmap.Transparent() && !bitmap.Image().isNull())
        options.transparentColor = ToQRgb(bitmap.TransparentColor());
    const QImage& pixels = bitmap.Image();
    WriteFileAtomically(fileName, [&](QIODevice& out) { WritePng(pixels, options, out); });
}

void SaveAsGif(const TGraphic& graphic, const QString& fileName)
{
    const QImage pixels = PixelsOf(graphic);
    // GIF pixels are first reduced to a palette by ToGifPalette.
    WriteFileAtomically(fileName, [&pixels](QIODevice& out) { WriteGif(ToGifPalette(pixels), out); });
}

void SaveAsTarga(const TGraphic& graphic, const QString& fileName)
{
    const QImage pixels = PixelsOf(graphic);
    WriteFileAtomically(fileName, [&pixels](QIODevice& out) { WriteTga(pixels, out); });
}

void SaveAsJpeg2000(const TGraphic& graphic, const QString& fileName)
{
    const QImage pixels = PixelsOf(graphic);
    WriteFileAtomically(fileName, [&pixels](QIODevice& out) { WriteJp2(pixels, kJpeg2000Quality, out); });
}

void SaveAsMetafile(const TGraphic& graphic, const QString& fileName)
{
    const QImage pixels = PixelsOf(graphic);
    WriteFileAtomically(fileName, [&pixels](QIODevice& out) { WriteEmf(pixels, out); });
}
