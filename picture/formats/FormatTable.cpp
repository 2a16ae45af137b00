/*
 * Builds two tables once, on first use: the writable formats and every registered kind of picture
 * file. It then answers lookups over them: an alpha reader or a file bound for an extension,
 * whether an extension can be read, the writer for an extension, and the dialogs' filter texts.
 * BuildFormats points its rows at writers through WriterForExtension, so asking for the formats
 * first builds the writer table. Those pointers stay good because both tables are function-local
 * static const vectors that never change after they are built. Extension lookups ignore case,
 * except WriterForExtension, which compares exactly.
 */
#include "FormatTable.h"

#include "EmfWriter.h"
#include "GifImage.h"
#include "GifWriter.h"
#include "Icon.h"
#include "Jp2Writer.h"
#include "Jpeg2000Bitmap.h"
#include "JpegImage.h"
#include "JpegWriter.h"
#include "Metafile.h"
#include "Netpbm.h"
#include "Pcx.h"
#include "PngImage.h"
#include "PngWriter.h"
#include "Psd.h"
#include "Sgi.h"
#include "Targa.h"
#include "TiffGraphic.h"
#include "picture/model/Bitmap.h"
#include "picture/model/FormatBounds.h"
#include "picture/model/dib/Bmp.h"

#include "picture/model/FileIO.h"

#include <QIODevice>
#include <algorithm>

namespace {
// Quality and compression settings handed to the JPEG, PNG and JPEG 2000 writers below.
constexpr int kJpegQuality = 90;
constexpr int kPngLevel = 8;
constexpr int kJpeg2000Quality = 90;

// Matches GraphicFactory: each row's create points at one instantiation of this, giving an empty
// graphic of that kind.
template <class T>
std::unique_ptr<TGraphic> Make()
{
    return std::make_unique<T>();
}

// The colour key goes into the options only when the bitmap is transparent and has pixels;
// otherwise the PNG is written without one.
void WritePngBitmap(const TBitmap& bitmap, const EmbeddedMetadata& metadata, QIODevice& out)
{
    PngWriteOptions options;
    options.compressionLevel = kPngLevel;
    if (bitmap.Transparent() && !bitmap.Image().isNull())
        options.transparentColor = ToQRgb(bitmap.TransparentColor());
    options.metadata = metadata;
    WritePng(bitmap.Image(), options, out);
}

// The largest picture an icon file holds, with its alpha.
QImage ReadLargestIcon(const QByteArray& data) { return ReadIcon(data, 256); }

// Keeps only the decoded image and drops whatever else ReadPng returns, to fit the AlphaReader
// signature.
QImage ReadPngWithAlpha(const QByteArray& data) { return ReadPng(data).image; }

// The writable formats in save-dialog order.
std::vector<FormatWriter> BuildWriters()
{
    // The order here is the order of the save dialog, of WritableExtensionsText and of
    // WritableFormatsFilter. A trailing true sets carriesMetadata, and only the jpg, png and jp2
    // rows pass the metadata on to their writers.
    return {
        {QStringLiteral("bmp"), QStringLiteral("Bitmap"),
         [](const TBitmap& b, const EmbeddedMetadata&, QIODevice& out) { WriteBmp(b.Image(), out); }},
        {QStringLiteral("jpg"), QStringLiteral("JPEG Image"),
         [](const TBitmap& b, const EmbeddedMetadata& m, QIODevice& out) { WriteJpeg(b.Image(), kJpegQuality, m, out); },
         true},
        {QStringLiteral("png"), QStringLiteral("PNG Image"), &WritePngBitmap, true},
        {QStringLiteral("gif"), QStringLiteral("GIF Image"),
         [](const TBitmap& b, const EmbeddedMetadata&, QIODevice& out) { WriteGifPicture(b.Image(), out); }},
        {QStringLiteral("tga"), QStringLiteral("Targa Image"),
         [](const TBitmap& b, const EmbeddedMetadata&, QIODevice& out) { WriteTga(b.Image(), out); }},
        {QStringLiteral("jp2"), QStringLiteral("JPEG2000"),
         [](const TBitmap& b, const EmbeddedMetadata& m, QIODevice& out) {
             WriteJp2(b.Image(), kJpeg2000Quality, m, out);
         },
         true},
        {QStringLiteral("emf"), QStringLiteral("Enh Metafile"),
         [](const TBitmap& b, const EmbeddedMetadata&, QIODevice& out) { WriteEmf(b.Image(), out); }},
    };
}

std::vector<PictureFormat> BuildFormats()
{
    using namespace format_bounds;
    // A default bound for the rows whose create is null; FileBoundForName and ReadableExtension
    // skip such rows, so these rows appear in no lookup that needs a reader.
    const FileBound kNoReader{}; // no reader stands behind these kinds
    // Resolving through WriterForExtension makes a misspelt extension give a null writer rather
    // than a stale pointer. The call also forces the writer table to be built before any row
    // points into it.
    const auto writer = [](const char* ext) { return WriterForExtension(QString::fromLatin1(ext)); };
    const GraphicFactory none = nullptr;
    const auto exts = [](std::initializer_list<const char*> list) {
        QStringList out;
        for (const char* e : list)
            out << QString::fromLatin1(e);
        return out;
    };
    // The order is the registry's: the kinds of the wider picture library
    // first, then the PNG, GIF and JPEG 2000 libraries' own entries.
    return {
        {QStringLiteral("Windows bitmaps"), exts({"bmp"}), kBmp, &Make<TBitmap>, writer("bmp")},
        {QStringLiteral("Windows icons"), exts({"ico"}), kIcon, &Make<TIcon>, nullptr, &ReadLargestIcon},
        {QStringLiteral("Windows metafiles"), exts({"wmf"}), kMetafile, &Make<TMetafile>},
        {QStringLiteral("Windows enhanced metafiles"), exts({"emf"}), kMetafile, &Make<TMetafile>, writer("emf")},
        {QStringLiteral("JPEG images"), exts({"jfif", "jpg", "jpe", "jpeg"}), kJpeg, &Make<TJPEGImage>, writer("jpg")},
        {QStringLiteral("Autodesk images"), exts({"msk"}), kNoReader, none},
        {QStringLiteral("Run length encoded Windows bitmaps"), exts({"rle"}), kBmp, &Make<TBitmap>},
        {QStringLiteral("Device independent bitmaps"), exts({"dib"}), kBmp, &Make<TBitmap>},
        {QStringLiteral("Truevision images"), exts({"tga", "vst", "vda", "win", "icb"}), kTarga, &Make<TTargaGraphic>,
         writer("tga"), &ReadTga},
        {QStringLiteral("TIFF images"), exts({"tif", "tiff", "fax"}), kTiff, &Make<TTIFFGraphic>},
        {QStringLiteral("Encapsulated Postscript images"), exts({"eps"}), kNoReader, none},
        {QStringLiteral("ZSoft Paintbrush images"), exts({"pcx", "pcc"}), kPcx, &Make<TPCXGraphic>},
        {QStringLiteral("Word 5.x screen capture files"), exts({"scr"}), kPcx, &Make<TPCXGraphic>},
        {QStringLiteral("Alias/Wavefront images"), exts({"rpf", "rla"}), kNoReader, none},
        {QStringLiteral("SGI images"), exts({"sgi", "rgba", "rgb", "bw"}), kSgi, &Make<TSGIGraphic>},
        {QStringLiteral("Photoshop images"), exts({"psd", "pdd"}), kPsd, &Make<TPSDGraphic>, nullptr, &ReadPsdWithAlpha},
        {QStringLiteral("Portable pixel maps"), exts({"ppm"}), kNetpbm, &Make<TPPMGraphic>},
        {QStringLiteral("Portable gray maps"), exts({"pgm"}), kNetpbm, &Make<TPPMGraphic>},
        {QStringLiteral("Portable bit maps"), exts({"pbm"}), kNetpbm, &Make<TPPMGraphic>},
        {QStringLiteral("Autodesk images"), exts({"cel", "pic"}), kNoReader, none},
        {QStringLiteral("Kodak Photo-CD images"), exts({"pcd"}), kNoReader, none},
        {QStringLiteral("GIF images"), exts({"gif"}), kGif, &Make<TGIFImage>, writer("gif")},
        {QStringLiteral("Dr. Halo images"), exts({"cut"}), kNoReader, none},
        {QStringLiteral("Paintshop Pro images"), exts({"psp"}), kNoReader, none},
        {QStringLiteral("Paintshop Pro frames"), exts({"pfr"}), kNoReader, none},
        {QStringLiteral("Paintshop Pro tubes"), exts({"tub"}), kNoReader, none},
        {QStringLiteral("Portable network graphic images"), exts({"png"}), kPng, &Make<TPNGObject>, writer("png"),
         &ReadPngWithAlpha},
        {QStringLiteral("Arts & Letters thumbnails"), exts({"ged"}), kNoReader, none},
        {QStringLiteral("Portable Network Graphics"), exts({"PNG"}), kPng, &Make<TPNGObject>, nullptr, &ReadPngWithAlpha},
        {QStringLiteral("CompuServe GIF Image"), exts({"GIF"}), kGif, &Make<TGIFImage>},
        {QStringLiteral("JPEG 2000 images"), exts({"jp2"}), kJpeg2000, &Make<TJpeg2000Bitmap>, writer("jp2")},
        {QStringLiteral("JPEG 2000 code streams"), exts({"j2k", "jpc"}), kJpeg2000, &Make<TJpeg2000Bitmap>},
    };
}
} // namespace

const std::vector<FormatWriter>& WritableFormats()
{
    // A function-local static is built once, and its first initialisation is thread-safe under
    // C++11. Every later call returns the same vector.
    static const std::vector<FormatWriter> writers = BuildWriters();
    return writers;
}

const std::vector<PictureFormat>& PictureFormats()
{
    static const std::vector<PictureFormat> formats = BuildFormats();
    return formats;
}

AlphaReader AlphaReaderForExtension(QStringView extension)
{
    // Returns the first row in registration order that has an alpha reader and a matching
    // extension. The "png" and "PNG" rows both name ReadPngWithAlpha, so it makes no difference
    // which of them matches.
    for (const PictureFormat& format : PictureFormats())
        if (format.readWithAlpha)
            for (const QString& e : format.extensions)
                if (extension.compare(e, Qt::CaseInsensitive) == 0)
                    return format.readWithAlpha;
    return nullptr;
}

bool ReadableExtension(QStringView extension)
{
    // An empty extension never counts as readable, even though no row lists one.
    if (extension.isEmpty())
        return false;
    for (const PictureFormat& format : PictureFormats())
        if (format.create)
            for (const QString& e : format.extensions)
                if (extension.compare(e, Qt::CaseInsensitive) == 0)
                    return true;
    return false;
}

FileBound FileBoundForName(const QString& fileName)
{
    // mid(1) drops the first character of what ExtractFileExt returns, which is the dot, leaving
    // for example "JPG" for "a.JPG".
    const QString extension = ExtractFileExt(fileName).mid(1);
    FileBound widest{1, 1, 1};
    // Rows without a reader are skipped both for matching and for the widest bound. A name whose
    // extension only such a row lists therefore gets the widest bound.
    for (const PictureFormat& format : PictureFormats()) {
        if (!format.create)
            continue;
        for (const QString& e : format.extensions)
            if (!extension.isEmpty() && extension.compare(e, Qt::CaseInsensitive) == 0)
                return format.bound;
        // Bounds are compared by how many pixels each allows for a 1 MiB file (1048576 bytes).
        // pixels and perBytes are taken together from the row that allows the most. bytesPerPixel
        // is the largest of any readable row, so the result can combine figures from two different
        // rows.
        constexpr std::uint64_t kSample = 1u << 20;
        if (format.bound.PixelsFor(kSample) > widest.PixelsFor(kSample)) {
            widest.pixels = format.bound.pixels;
            widest.perBytes = format.bound.perBytes;
        }
        widest.bytesPerPixel = std::max(widest.bytesPerPixel, format.bound.bytesPerPixel);
    }
    return widest;
}

const FormatWriter* WriterForExtension(QStringView extension)
{
    // The comparison is exact and case-sensitive: "jpg" finds the JPEG writer, but "JPG" gives
    // null. The pointer returned points into the static table and stays valid.
    for (const FormatWriter& w : WritableFormats())
        if (w.extension == extension)
            return &w;
    return nullptr;
}

QString WritableExtensionsText()
{
    QString text;
    // Over the rows of BuildWriters this gives ".bmp.jpg.png.gif.tga.jp2.emf".
    for (const FormatWriter& w : WritableFormats())
        text += u'.' + w.extension;
    return text;
}

QString WritableFormatsFilter(QStringView descriptionPrefix)
{
    QStringList commas;
    QStringList semicolons;
    // Both lists hold the same patterns; one is joined with commas for the visible label, the
    // other with semicolons for the pattern part.
    for (const FormatWriter& w : WritableFormats()) {
        commas << QStringLiteral("*.") + w.extension;
        semicolons << QStringLiteral("*.") + w.extension;
    }
    QString text = descriptionPrefix.toString() + QStringLiteral("All images(") + commas.join(u',') +
                   QStringLiteral(")|") + semicolons.join(u';');
    for (const FormatWriter& w : WritableFormats())
        text += QStringLiteral("|%1%2 (*.%3)|*.%3").arg(descriptionPrefix, w.caption, w.extension);
    return text;
}

QString ReadableFormatsFilter()
{
    QStringList all;
    QString kinds;
    for (const PictureFormat& format : PictureFormats()) {
        if (!format.create)
            continue;
        QStringList patterns;
        for (const QString& extension : format.extensions) {
            // Patterns are lower-cased and deduplicated within the row, so "PNG" becomes "*.png".
            const QString pattern = QStringLiteral("*.") + extension.toLower();
            if (!patterns.contains(pattern))
                patterns << pattern;
        }
        // A pattern goes into the "All pictures" list only once across all rows. A row whose
        // patterns are all repeats, such as the "PNG" row, still gets its own kind entry.
        for (const QString& pattern : patterns)
            if (!all.contains(pattern))
                all << pattern;
        kinds += QStringLiteral("|%1|%2").arg(format.description, patterns.join(u';'));
    }
    return QStringLiteral("All pictures|") + all.join(u';') + kinds;
}
