#include "PhotoMetadata.h"

#include "Exiv2Setup.h"

// exiv2 0.27 hands its images and streams over in std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string>

struct TPhotoMetadata::Contents {
    Exiv2::ExifData exif;
    Exiv2::ByteOrder byteOrder = Exiv2::littleEndian;
    Exiv2::IptcData iptc;
    Exiv2::XmpData xmp;
    QByteArray icc;
    TOrientation orientation = TOrientation::TopLeft;
};

namespace {

enum class TContainer { None, Jpeg, Png, Tiff };

[[nodiscard]] TContainer ContainerOf(const QByteArray& bytes)
{
    const auto startsWith = [&bytes](const char* magic, qsizetype length) {
        return bytes.size() >= length && std::memcmp(bytes.constData(), magic, static_cast<size_t>(length)) == 0;
    };
    if (startsWith("\xFF\xD8\xFF", 3))
        return TContainer::Jpeg;
    if (startsWith("\x89PNG\r\n\x1A\n", 8))
        return TContainer::Png;
    if (startsWith("II*\0", 4) || startsWith("MM\0*", 4))
        return TContainer::Tiff;
    return TContainer::None;
}

// exiv2's image of the container, reading straight from the bytes (a memory
// stream over them, not a copy).
[[nodiscard]] Exiv2::Image::AutoPtr OpenContainer(TContainer container, const QByteArray& bytes)
{
    Exiv2::BasicIo::AutoPtr io(
        new Exiv2::MemIo(reinterpret_cast<const Exiv2::byte*>(bytes.constData()), static_cast<long>(bytes.size())));
    switch (container) {
    case TContainer::Jpeg: return Exiv2::Image::AutoPtr(new Exiv2::JpegImage(io, false));
    case TContainer::Png: return Exiv2::Image::AutoPtr(new Exiv2::PngImage(io, false));
    case TContainer::Tiff: return Exiv2::Image::AutoPtr(new Exiv2::TiffImage(io, false));
    case TContainer::None: break;
    }
    return Exiv2::Image::AutoPtr();
}

[[nodiscard]] TOrientation OrientationOf(const Exiv2::ExifData& exif)
{
    const auto tag = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    if (tag == exif.end() || tag->count() == 0)
        return TOrientation::TopLeft;
    return OrientationFromTag(tag->toLong());
}

// Runs one step of preparing the metadata; what fails is left out.
[[nodiscard]] QByteArray Guarded(const std::function<QByteArray()>& prepare)
{
    try {
        return prepare();
    } catch (...) {
        return {};
    }
}

void EraseKey(Exiv2::ExifData& exif, const char* key)
{
    const auto tag = exif.findKey(Exiv2::ExifKey(key));
    if (tag != exif.end())
        exif.erase(tag);
}

// The tags of IFD0 that describe how a TIFF file stores its own pixels, or
// that hold metadata which the copy carries in its own blocks: none of them
// is true of the copy.
constexpr std::array kStorageTags = {
    "Exif.Image.NewSubfileType",
    "Exif.Image.SubfileType",
    "Exif.Image.ImageWidth",
    "Exif.Image.ImageLength",
    "Exif.Image.BitsPerSample",
    "Exif.Image.Compression",
    "Exif.Image.PhotometricInterpretation",
    "Exif.Image.FillOrder",
    "Exif.Image.StripOffsets",
    "Exif.Image.SamplesPerPixel",
    "Exif.Image.RowsPerStrip",
    "Exif.Image.StripByteCounts",
    "Exif.Image.PlanarConfiguration",
    "Exif.Image.Predictor",
    "Exif.Image.ColorMap",
    "Exif.Image.TileWidth",
    "Exif.Image.TileLength",
    "Exif.Image.TileOffsets",
    "Exif.Image.TileByteCounts",
    "Exif.Image.SubIFDs",
    "Exif.Image.ExtraSamples",
    "Exif.Image.SampleFormat",
    "Exif.Image.JPEGTables",
    "Exif.Image.JPEGInterchangeFormat",
    "Exif.Image.JPEGInterchangeFormatLength",
    "Exif.Image.XMLPacket",
    "Exif.Image.IPTCNAA",
    "Exif.Image.ImageResources",
    "Exif.Image.InterColorProfile",
};

[[nodiscard]] bool IsMakersPreview(const Exiv2::Exifdatum& tag)
{
    if (!Exiv2::ExifTags::isMakerGroup(tag.groupName()))
        return false;
    const std::string group = tag.groupName();
    const std::string name = tag.tagName();
    for (const char* word : {"Preview", "Thumbnail"})
        if (group.find(word) != std::string::npos || name.find(word) != std::string::npos)
            return true;
    return false;
}

[[nodiscard]] QByteArray ExifForCopy(const TPhotoMetadata::Contents& contents, int width, int height)
{
    if (contents.exif.empty())
        return {};
    Exiv2::ExifData exif = contents.exif;
    for (const char* key : kStorageTags)
        EraseKey(exif, key);
    // The thumbnail shows the unmarked picture: it never goes into a copy,
    // and neither do the previews that makers keep in their notes.
    Exiv2::ExifThumb(exif).erase();
    for (auto tag = exif.begin(); tag != exif.end();)
        tag = IsMakersPreview(*tag) ? exif.erase(tag) : std::next(tag);
    exif["Exif.Image.Orientation"] = static_cast<std::uint16_t>(1);
    exif["Exif.Photo.PixelXDimension"] = static_cast<std::uint32_t>(width);
    exif["Exif.Photo.PixelYDimension"] = static_cast<std::uint32_t>(height);
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, contents.byteOrder, exif);
    return QByteArray(reinterpret_cast<const char*>(blob.data()), static_cast<qsizetype>(blob.size()));
}

[[nodiscard]] QByteArray IptcForCopy(const Exiv2::IptcData& original)
{
    if (original.empty())
        return {};
    Exiv2::IptcData iptc = original;
    for (const char* key :
         {"Iptc.Application2.Preview", "Iptc.Application2.PreviewFormat", "Iptc.Application2.PreviewVersion"})
        for (auto dataset = iptc.findKey(Exiv2::IptcKey(key)); dataset != iptc.end();
             dataset = iptc.findKey(Exiv2::IptcKey(key)))
            iptc.erase(dataset);
    const Exiv2::DataBuf encoded = Exiv2::IptcParser::encode(iptc);
    return QByteArray(reinterpret_cast<const char*>(encoded.pData_), static_cast<qsizetype>(encoded.size_));
}

// Sets an XMP property to the copy's value where the original has it.
void UpdateXmp(Exiv2::XmpData& xmp, const char* key, long value)
{
    const auto property = xmp.findKey(Exiv2::XmpKey(key));
    if (property != xmp.end())
        property->setValue(std::to_string(value));
}

[[nodiscard]] QByteArray XmpForCopy(const Exiv2::XmpData& original, int width, int height)
{
    if (original.empty())
        return {};
    Exiv2::XmpData xmp = original;
    for (auto property = xmp.begin(); property != xmp.end();)
        property = property->key().rfind("Xmp.xmp.Thumbnails", 0) == 0 ? xmp.erase(property) : std::next(property);
    UpdateXmp(xmp, "Xmp.tiff.Orientation", 1);
    UpdateXmp(xmp, "Xmp.tiff.ImageWidth", width);
    UpdateXmp(xmp, "Xmp.tiff.ImageLength", height);
    UpdateXmp(xmp, "Xmp.exif.PixelXDimension", width);
    UpdateXmp(xmp, "Xmp.exif.PixelYDimension", height);
    std::string packet;
    if (Exiv2::XmpParser::encode(packet, xmp, Exiv2::XmpParser::useCompactFormat) != 0)
        return {};
    return QByteArray::fromStdString(packet);
}

// Whether the profile can describe the copy, whose pixels are always RGB: a
// whole profile (its declared size is its size, its signature is in place)
// for RGB data. A grey or CMYK photo's profile is read into RGB pixels by the
// loading, and would make colour-managed viewers show the copy wrongly.
[[nodiscard]] bool DescribesRgbPixels(const QByteArray& icc)
{
    constexpr qsizetype kHeaderSize = 128;
    if (icc.size() <= kHeaderSize)
        return false;
    const auto* bytes = reinterpret_cast<const uchar*>(icc.constData());
    const quint32 declared = (quint32{bytes[0]} << 24) | (quint32{bytes[1]} << 16) | (quint32{bytes[2]} << 8) | bytes[3];
    return declared == static_cast<quint32>(icc.size()) && icc.mid(36, 4) == "acsp" && icc.mid(16, 4) == "RGB ";
}

} // namespace

TPhotoMetadata::TPhotoMetadata() = default;

TPhotoMetadata::TPhotoMetadata(std::shared_ptr<const Contents> contents) : contents_(std::move(contents)) {}

bool TPhotoMetadata::Empty() const { return !HasPhotoData() && Profile().isEmpty(); }

bool TPhotoMetadata::HasPhotoData() const
{
    return contents_ && (!contents_->exif.empty() || !contents_->iptc.empty() || !contents_->xmp.empty());
}

QByteArray TPhotoMetadata::Profile() const { return contents_ ? contents_->icc : QByteArray(); }

TOrientation TPhotoMetadata::Orientation() const
{
    return contents_ ? contents_->orientation : TOrientation::TopLeft;
}

TPhotoMetadata TPhotoMetadata::ProfileOnly() const
{
    if (!contents_ || contents_->icc.isEmpty())
        return {};
    auto profile = std::make_shared<Contents>();
    profile->icc = contents_->icc;
    profile->orientation = contents_->orientation;
    return TPhotoMetadata(std::move(profile));
}

EmbeddedMetadata TPhotoMetadata::ForCopy(int width, int height) const
{
    EmbeddedMetadata blocks;
    if (!contents_)
        return blocks;
    const Contents& contents = *contents_;
    PrepareExiv2();
    blocks.exif = Guarded([&] { return ExifForCopy(contents, width, height); });
    blocks.iptc = Guarded([&] { return IptcForCopy(contents.iptc); });
    blocks.xmp = Guarded([&] { return XmpForCopy(contents.xmp, width, height); });
    if (DescribesRgbPixels(contents.icc))
        blocks.icc = contents.icc;
    return blocks;
}

TPhotoMetadata ReadPhotoMetadata(const QByteArray& fileBytes)
{
    const TContainer container = ContainerOf(fileBytes);
    if (container == TContainer::None)
        return {};
    try {
        PrepareExiv2();
        Exiv2::Image::AutoPtr image = OpenContainer(container, fileBytes);
        image->readMetadata();
        auto contents = std::make_shared<TPhotoMetadata::Contents>();
        contents->exif = image->exifData();
        if (image->byteOrder() == Exiv2::bigEndian)
            contents->byteOrder = Exiv2::bigEndian;
        contents->iptc = image->iptcData();
        contents->xmp = image->xmpData();
        if (image->iccProfileDefined()) {
            const Exiv2::DataBuf* icc = image->iccProfile();
            contents->icc = QByteArray(reinterpret_cast<const char*>(icc->pData_), static_cast<qsizetype>(icc->size_));
        }
        contents->orientation = OrientationOf(contents->exif);
        return TPhotoMetadata(std::move(contents));
    } catch (...) {
        // exiv2's own errors, and whatever else its parsers meet in a
        // damaged file: the picture is read without its metadata.
        return {};
    }
}

#pragma GCC diagnostic pop
