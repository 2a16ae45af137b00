/*
 * Maps picture file extensions to the graphic classes that read them. BuildRegistry turns a fixed
 * table into GraphicKind entries once, on the first call to PictureRegistry, which then returns
 * the same vector. RegistryFileMask joins the extensions into one ";"-separated wildcard mask.
 * CreateGraphicForFile makes a new, empty graphic for a file name by its extension. Entries
 * without a factory appear in the mask but make CreateGraphicForFile throw.
 */
#include "Registry.h"

#include "Bitmap.h"
#include "Error.h"
#include "FileIO.h"
#include "formats/GifImage.h"
#include "formats/Icon.h"
#include "formats/Jpeg2000Bitmap.h"
#include "formats/JpegImage.h"
#include "formats/Metafile.h"
#include "formats/Netpbm.h"
#include "formats/Pcx.h"
#include "formats/PngImage.h"
#include "formats/Psd.h"
#include "formats/Sgi.h"
#include "formats/Targa.h"
#include "formats/TiffGraphic.h"

namespace {
// One factory instance per graphic class, so a table row can point at a plain function.
template <class T>
std::unique_ptr<TGraphic> Make()
{
    return std::make_unique<T>();
}

std::vector<GraphicKind> BuildRegistry()
{
    using Factory = std::unique_ptr<TGraphic> (*)();
    // Marks a known extension that has no reader.
    constexpr Factory none = nullptr;
    // One table entry: extension without a dot, description, and factory or none.
    struct Row {
        const char* ext;
        const char* description;
        Factory create;
    };
    // The GraphicEx list, then pngimage's, GIFImage's and Jpeg2000Bitmap's own entries.
    const Row rows[] = {
        {"bmp", "Windows bitmaps", &Make<TBitmap>},
        {"ico", "Windows icons", &Make<TIcon>},
        {"wmf", "Windows metafiles", &Make<TMetafile>},
        {"emf", "Windows enhanced metafiles", &Make<TMetafile>},
        {"jfif", "JPEG images", &Make<TJPEGImage>},
        {"jpg", "JPEG images", &Make<TJPEGImage>},
        {"jpe", "JPEG images", &Make<TJPEGImage>},
        {"jpeg", "JPEG images", &Make<TJPEGImage>},
        {"msk", "Autodesk images", none},
        {"rle", "Run length encoded Windows bitmaps", &Make<TBitmap>},
        {"dib", "Device independent bitmaps", &Make<TBitmap>},
        {"tga", "Truevision images", &Make<TTargaGraphic>},
        {"vst", "Truevision images", &Make<TTargaGraphic>},
        {"vda", "Truevision images", &Make<TTargaGraphic>},
        {"win", "Truevision images", &Make<TTargaGraphic>},
        {"icb", "Truevision images", &Make<TTargaGraphic>},
        {"tif", "TIFF images", &Make<TTIFFGraphic>},
        {"tiff", "TIFF images", &Make<TTIFFGraphic>},
        {"fax", "TIFF images", &Make<TTIFFGraphic>},
        {"eps", "Encapsulated Postscript images", none},
        {"pcx", "ZSoft Paintbrush images", &Make<TPCXGraphic>},
        {"pcc", "ZSoft Paintbrush images", &Make<TPCXGraphic>},
        {"scr", "Word 5.x screen capture files", &Make<TPCXGraphic>},
        {"rpf", "Alias/Wavefront images", none},
        {"rla", "Alias/Wavefront images", none},
        {"sgi", "SGI images", &Make<TSGIGraphic>},
        {"rgba", "SGI images", &Make<TSGIGraphic>},
        {"rgb", "SGI images", &Make<TSGIGraphic>},
        {"bw", "SGI images", &Make<TSGIGraphic>},
        {"psd", "Photoshop images", &Make<TPSDGraphic>},
        {"pdd", "Photoshop images", &Make<TPSDGraphic>},
        {"ppm", "Portable pixel maps", &Make<TPPMGraphic>},
        {"pgm", "Portable gray maps", &Make<TPPMGraphic>},
        {"pbm", "Portable bit maps", &Make<TPPMGraphic>},
        {"cel", "Autodesk images", none},
        {"pic", "Autodesk images", none},
        {"pcd", "Kodak Photo-CD images", none},
        {"gif", "GIF images", &Make<TGIFImage>},
        {"cut", "Dr. Halo images", none},
        {"psp", "Paintshop Pro images", none},
        {"pfr", "Paintshop Pro frames", none},
        {"tub", "Paintshop Pro tubes", none},
        {"png", "Portable network graphic images", &Make<TPNGObject>},
        {"ged", "Arts & Letters thumbnails", none},
        {"PNG", "Portable Network Graphics", &Make<TPNGObject>},
        {"GIF", "CompuServe GIF Image", &Make<TGIFImage>},
        {"jp2", "JPEG 2000 images", &Make<TJpeg2000Bitmap>},
        {"j2k", "JPEG 2000 code streams", &Make<TJpeg2000Bitmap>},
        {"jpc", "JPEG 2000 code streams", &Make<TJpeg2000Bitmap>},
    };
    // Kept in table order, which decides which entry CreateGraphicForFile finds first.
    std::vector<GraphicKind> kinds;
    kinds.reserve(std::size(rows));
    for (const Row& row : rows)
        kinds.push_back({QString::fromLatin1(row.ext), QString::fromLatin1(row.description), row.create});
    return kinds;
}
} // namespace

const std::vector<GraphicKind>& PictureRegistry()
{
    // Built once on the first call; C++ initialises a function-local static exactly once, even
    // when threads call at the same time.
    static const std::vector<GraphicKind> registry = BuildRegistry();
    return registry;
}

// Gives "*.bmp;*.ico;..." in table order. Both "png" and "PNG" and both "gif" and "GIF" appear,
// since the test is only for a non-empty extension.
QString RegistryFileMask()
{
    QStringList parts;
    for (const GraphicKind& kind : PictureRegistry())
        if (!kind.extension.isEmpty())
            parts << QStringLiteral("*.") + kind.extension;
    return parts.join(u';');
}

// Takes the text after the first character of what ExtractFileExt returns and matches it without
// regard to case, so "photo.PNG" reaches the lowercase "png" row first.
std::unique_ptr<TGraphic> CreateGraphicForFile(const QString& fileName)
{
    const QString ext = ExtractFileExt(fileName).mid(1);
    for (const GraphicKind& kind : PictureRegistry()) {
        // An empty extension matches nothing and ends at the unknown-extension error.
        if (ext.isEmpty() || kind.extension.compare(ext, Qt::CaseInsensitive) != 0)
            continue;
        if (kind.create)
            return kind.create();
        // A known extension without a reader, such as "msk", throws with the entry's description
        // instead of the unknown-extension error.
        throw EInvalidGraphic(QStringLiteral("No reader for %1 (.%2) files").arg(kind.description, ext));
    }
    throw EInvalidGraphic(QStringLiteral("Unknown picture file extension (.%1)").arg(ext));
}
