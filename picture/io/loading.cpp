#include "loading.h"

#include "photo.h"
#include "picture/formats/FormatTable.h"
#include "picture/formats/GifImage.h"
#include "picture/formats/PngImage.h"
#include "picture/formats/Registry.h"
#include "picture/model/Error.h"
#include "picture/model/FileIO.h"
#include "picture/model/SizeLimits.h"
#include "picture/raster/OpaquePixels.h"
#include "picture/raster/raster.h"

#include <QBuffer>
#include <optional>

namespace {
// Which registry entry reads each extension that has a class of its own.
struct ClassRow {
    const char* extension;     // with the dot, compared ignoring case
    const char* registryEntry; // the registry's extension whose kind reads it
};
constexpr ClassRow kClassTable[] = {
    {".bmp", "bmp"},  {".jpg", "jpg"},  {".jpeg", "jpeg"}, {".png", "png"}, {".gif", "gif"},
    {".emf", "emf"},  {".wmf", "wmf"},  {".tga", "tga"},   {".jp2", "jp2"}, {".j2k", "j2k"},
    {".jpc", "jpc"},  {".tif", "tif"},  {".tiff", "tiff"}, {".pcx", "pcx"}, {".ico", "ico"},
};

[[nodiscard]] TGraphicClass RegistryClass(const char* entry)
{
    const QString wanted = QString::fromLatin1(entry);
    for (const GraphicKind& kind : PictureRegistry())
        if (kind.extension == wanted)
            return kind.create;
    return nullptr;
}

// The transparent colour the loaded picture names, when it names one. A GIF
// always names its transparent entry's colour, black included; a PNG's black
// counts as none.
[[nodiscard]] std::optional<TColor> NamedTransparentColor(const TGraphic& graphic)
{
    if (const auto* png = dynamic_cast<const TPNGObject*>(&graphic)) {
        const TColor c = png->TransparentColor().value_or(0);
        return c != 0 ? std::optional<TColor>(c) : std::nullopt;
    }
    if (const auto* gif = dynamic_cast<const TGIFImage*>(&graphic))
        if (!gif->Empty())
            return gif->TransparentColor();
    return std::nullopt;
}

} // namespace

TGraphicClass GraphicClassForExtension(const QString& fileName)
{
    const QString ext = ExtractFileExt(fileName);
    if (ext.isEmpty())
        return nullptr;
    for (const ClassRow& row : kClassTable)
        if (ext.compare(QLatin1String(row.extension), Qt::CaseInsensitive) == 0)
            return RegistryClass(row.registryEntry);
    return nullptr;
}

bool IsRegisteredGraphicFile(const QString& fileName)
{
    const QString ext = ExtractFileExt(fileName);
    if (ext.isEmpty())
        return false;
    return RegistryFileMask().toUpper().contains(ext.toUpper());
}

std::unique_ptr<TGraphic> ReadGraphicFromBytes(const QString& fileName, const QByteArray& bytes)
{
    const TGraphicClass make = GraphicClassForExtension(fileName);
    std::unique_ptr<TGraphic> graphic = make ? make() : CreateGraphicForFile(fileName);
    QByteArray data = bytes; // shared, not copied: the stream only reads
    QBuffer stream(&data);
    stream.open(QIODevice::ReadOnly);
    graphic->LoadFromStreamFor32Bits(stream); // the bitmap made from it keeps 32 bits
    return graphic;
}

QByteArray ReadPictureFile(const QString& fileName)
{
    return ReadWholeFile(fileName, MaxFileBytes(FileBoundForName(fileName)));
}

std::unique_ptr<TBitmap> LoadBitmapFromFile(const QString& fileName)
{
    return std::move(LoadPhoto(fileName).bitmap);
}

TPhoto LoadPhoto(const QString& fileName, TBitmapRules rules)
{
    return LoadPhoto(fileName, ReadPictureFile(fileName), rules);
}

TPhoto LoadPhoto(const QString& fileName, const QByteArray& bytes, TBitmapRules rules)
{
    TPhoto photo;
    {
        const std::unique_ptr<TGraphic> graphic = ReadGraphicFromBytes(fileName, bytes);
        photo.bitmap = rules == TBitmapRules::GraphicToBitmap ? GraphicToBitmap(graphic.get(), true)
                                                              : BitmapOfReadGraphic(*graphic);
    } // the graphic goes first, so that a bitmap sharing its pixels owns them when it turns
    photo.metadata = ReadPhotoMetadata(bytes);
    TurnUpright(*photo.bitmap, photo.metadata.Orientation());
    return photo;
}

std::unique_ptr<TBitmap> BitmapOfReadGraphic(const TGraphic& graphic)
{
    const std::optional<TColor> namedColor = NamedTransparentColor(graphic);
    const bool icon = IsIconGraphic(graphic);

    // An opaque raster drawn over white is just its own pixels.
    if (QImage pixels = OpaquePixelsIn32Bits(graphic); !pixels.isNull()) {
        CheckPictureSize(pixels.width(), pixels.height());
        auto bitmap = NewBitmap32(kNoFill);
        bitmap->SetImage(std::move(pixels));
        return bitmap;
    }
    std::unique_ptr<TBitmap> bitmap = icon ? IconToBitmap(graphic, 64)
                                           : NewBitmapOfSize(graphic.Width(), graphic.Height());
    if (graphic.Transparent()) {
        bitmap->SetTransparent(true);
        if (namedColor)
            bitmap->SetTransparentColor(*namedColor);
        else
            bitmap->SetTransparentMode(tmAuto);
    }
    bitmap->SetPalette(graphic.Palette());
    if (!icon)
        bitmap->Canvas().Draw(0, 0, graphic);
    return bitmap;
}
