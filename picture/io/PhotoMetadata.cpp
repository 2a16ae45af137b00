#include "PhotoMetadata.h"

#include "PhotoContainer.h"
#include "PhotoFieldsExiv2.h"
#include "Exiv2Setup.h"

// exiv2 0.27 hands its images and streams over in std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include "PhotoMetadataContents.h"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string>

namespace {

// exiv2's image of the container, reading straight from the bytes (a memory
// stream over them, not a copy).
[[nodiscard]] Exiv2::Image::AutoPtr OpenContainer(TPhotoContainer container, const QByteArray& bytes)
{
    Exiv2::BasicIo::AutoPtr io(
        new Exiv2::MemIo(reinterpret_cast<const Exiv2::byte*>(bytes.constData()), static_cast<long>(bytes.size())));
    switch (container) {
    case TPhotoContainer::Jpeg: return Exiv2::Image::AutoPtr(new Exiv2::JpegImage(io, false));
    case TPhotoContainer::Png: return Exiv2::Image::AutoPtr(new Exiv2::PngImage(io, false));
    case TPhotoContainer::Tiff: return Exiv2::Image::AutoPtr(new Exiv2::TiffImage(io, false));
    case TPhotoContainer::None: break;
    }
    return Exiv2::Image::AutoPtr();
}

// Everything exiv2 reads of the file; none when it gives up on the file.
[[nodiscard]] std::shared_ptr<TPhotoMetadata::Contents> ReadWholeFile(TPhotoContainer container,
                                                                      const QByteArray& bytes)
{
    try {
        Exiv2::Image::AutoPtr image = OpenContainer(container, bytes);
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
        return contents;
    } catch (...) {
        // exiv2's own errors, and whatever else its parsers meet in a
        // damaged file.
        return nullptr;
    }
}

// Moves one group of what exiv2 read into the metadata.
void TakeGroup(TMetadataGroup group, TPhotoMetadata::Contents& read, TPhotoMetadata::Contents& contents)
{
    switch (group) {
    case TMetadataGroup::Exif:
        contents.exif = std::move(read.exif);
        contents.byteOrder = read.byteOrder;
        break;
    case TMetadataGroup::Iptc: contents.iptc = std::move(read.iptc); break;
    case TMetadataGroup::Xmp: contents.xmp = std::move(read.xmp); break;
    case TMetadataGroup::Icc: contents.icc = std::move(read.icc); break;
    }
}

// Each group read from a copy of the file that holds it alone: a damaged
// group costs itself, and of a damaged EXIF block exiv2 still gives the
// directories that parse.
[[nodiscard]] std::shared_ptr<TPhotoMetadata::Contents> ReadGroupByGroup(TPhotoContainer container,
                                                                         const QByteArray& bytes)
{
    auto contents = std::make_shared<TPhotoMetadata::Contents>();
    for (const TMetadataGroup group : kMetadataGroups)
        if (const std::optional<QByteArray> only = FileWithOnly(group, container, bytes))
            if (const std::shared_ptr<TPhotoMetadata::Contents> read = ReadWholeFile(container, *only))
                TakeGroup(group, *read, *contents);
    return contents;
}

[[nodiscard]] std::optional<TOrientation> OrientationInTag(long value)
{
    if (value < 1 || value > 8)
        return std::nullopt;
    return OrientationFromTag(value);
}

// EXIF's orientation tag; where EXIF gives none (no tag, a value outside 1
// to 8, or EXIF that could not be read), XMP's tiff:Orientation, which photo
// managers keep beside it; upright when neither gives one.
[[nodiscard]] TOrientation OrientationOf(const Exiv2::ExifData& exif, const Exiv2::XmpData& xmp)
{
    const auto tag = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    if (tag != exif.end() && tag->count() > 0)
        if (const std::optional<TOrientation> orientation = OrientationInTag(tag->toLong()))
            return *orientation;
    const auto property = xmp.findKey(Exiv2::XmpKey("Xmp.tiff.Orientation"));
    if (property != xmp.end() && property->count() > 0)
        if (const std::optional<TOrientation> orientation = OrientationInTag(property->toLong()))
            return *orientation;
    return TOrientation::TopLeft;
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

// Whether exiv2 decoded the maker note into the entries of its maker's
// groups. A note it cannot decode (an unknown maker's, or one that is not in
// its maker's form) would be written as the block of bytes it is, with
// whatever the camera keeps inside, its preview of the unmarked picture
// included; a decoded note is written from its entries, previews left out.
[[nodiscard]] bool MakerNoteDecoded(const Exiv2::ExifData& exif)
{
    return std::any_of(exif.begin(), exif.end(), [](const Exiv2::Exifdatum& tag) {
        const std::string group = tag.groupName();
        return group != "MakerNote" && Exiv2::ExifTags::isMakerGroup(group);
    });
}

// The undecoded maker note, and what exiv2 noted of where it lay.
[[nodiscard]] bool IsUndecodedMakerNote(const Exiv2::Exifdatum& tag)
{
    return tag.key() == "Exif.Photo.MakerNote" || tag.groupName() == "MakerNote";
}

// What the copy's pixels are: their size as stored and the orientation tag
// that stands them up (1 for a copy written upright), and whether they are
// grey.
struct CopyPixels {
    int width = 0;
    int height = 0;
    TOrientation orientation = TOrientation::TopLeft;
    bool grey = false;
};

[[nodiscard]] QByteArray EncodedExif(const Exiv2::ExifData& exif, Exiv2::ByteOrder byteOrder)
{
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, byteOrder, exif);
    return QByteArray(reinterpret_cast<const char*>(blob.data()), static_cast<qsizetype>(blob.size()));
}

[[nodiscard]] QByteArray ExifForCopy(const TPhotoMetadata::Contents& contents, const CopyPixels& copy)
{
    const auto orientation = static_cast<std::uint16_t>(copy.orientation);
    if (contents.exif.empty()) {
        // Pixels on their side need the tag, whatever else is left out.
        if (copy.orientation == TOrientation::TopLeft)
            return {};
        Exiv2::ExifData exif;
        exif["Exif.Image.Orientation"] = orientation;
        return EncodedExif(exif, contents.byteOrder);
    }
    Exiv2::ExifData exif = contents.exif;
    for (const char* key : kStorageTags)
        EraseKey(exif, key);
    // The thumbnail shows the unmarked picture: it never goes into a copy,
    // and neither do the previews that makers keep in their notes.
    Exiv2::ExifThumb(exif).erase();
    const bool makerNoteDecoded = MakerNoteDecoded(exif);
    for (auto tag = exif.begin(); tag != exif.end();) {
        const bool leftOut = IsMakersPreview(*tag) || (!makerNoteDecoded && IsUndecodedMakerNote(*tag));
        tag = leftOut ? exif.erase(tag) : std::next(tag);
    }
    exif["Exif.Image.Orientation"] = orientation;
    exif["Exif.Photo.PixelXDimension"] = static_cast<std::uint32_t>(copy.width);
    exif["Exif.Photo.PixelYDimension"] = static_cast<std::uint32_t>(copy.height);
    return EncodedExif(exif, contents.byteOrder);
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

[[nodiscard]] QByteArray XmpForCopy(const Exiv2::XmpData& original, const CopyPixels& copy)
{
    if (original.empty())
        return {};
    Exiv2::XmpData xmp = original;
    for (auto property = xmp.begin(); property != xmp.end();)
        property = property->key().rfind("Xmp.xmp.Thumbnails", 0) == 0 ? xmp.erase(property) : std::next(property);
    UpdateXmp(xmp, "Xmp.tiff.Orientation", static_cast<long>(copy.orientation));
    UpdateXmp(xmp, "Xmp.tiff.ImageWidth", copy.width);
    UpdateXmp(xmp, "Xmp.tiff.ImageLength", copy.height);
    UpdateXmp(xmp, "Xmp.exif.PixelXDimension", copy.width);
    UpdateXmp(xmp, "Xmp.exif.PixelYDimension", copy.height);
    std::string packet;
    if (Exiv2::XmpParser::encode(packet, xmp, Exiv2::XmpParser::useCompactFormat) != 0)
        return {};
    return QByteArray::fromStdString(packet);
}

// Whether the profile can describe the copy's pixels: a whole profile (its
// declared size is its size, its signature is in place) for RGB data, or for
// grey data where the copy keeps grey pixels. A copy written from the
// decoded pixels is RGB: a grey or CMYK photo's profile would make
// colour-managed viewers show it wrongly.
[[nodiscard]] bool DescribesPixels(const QByteArray& icc, bool grey)
{
    constexpr qsizetype kHeaderSize = 128;
    if (icc.size() <= kHeaderSize)
        return false;
    const auto* bytes = reinterpret_cast<const uchar*>(icc.constData());
    const quint32 declared = (quint32{bytes[0]} << 24) | (quint32{bytes[1]} << 16) | (quint32{bytes[2]} << 8) | bytes[3];
    return declared == static_cast<quint32>(icc.size()) && icc.mid(36, 4) == "acsp" &&
           icc.mid(16, 4) == (grey ? "GRAY" : "RGB ");
}

[[nodiscard]] EmbeddedMetadata BlocksFor(const std::shared_ptr<const TPhotoMetadata::Contents>& shared,
                                         const CopyPixels& copy)
{
    EmbeddedMetadata blocks;
    if (!shared)
        return blocks;
    const TPhotoMetadata::Contents& contents = *shared;
    PrepareExiv2();
    blocks.exif = Guarded([&] { return ExifForCopy(contents, copy); });
    blocks.iptc = Guarded([&] { return IptcForCopy(contents.iptc); });
    blocks.xmp = Guarded([&] { return XmpForCopy(contents.xmp, copy); });
    if (DescribesPixels(contents.icc, copy.grey))
        blocks.icc = contents.icc;
    return blocks;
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

QDate TPhotoMetadata::DateTaken() const
{
    if (!contents_)
        return {};
    try {
        const auto exif = contents_->exif.findKey(Exiv2::ExifKey("Exif.Photo.DateTimeOriginal"));
        if (exif != contents_->exif.end()) {
            const QDate day = QDate::fromString(QString::fromStdString(exif->toString()).left(10),
                                                QStringLiteral("yyyy:MM:dd"));
            if (day.isValid())
                return day;
        }
        for (const char* key : {"Xmp.exif.DateTimeOriginal", "Xmp.photoshop.DateCreated"}) {
            const auto xmp = contents_->xmp.findKey(Exiv2::XmpKey(key));
            if (xmp != contents_->xmp.end()) {
                const QDate day = QDate::fromString(QString::fromStdString(xmp->toString()).left(10), Qt::ISODate);
                if (day.isValid())
                    return day;
            }
        }
    } catch (...) {
        // a date exiv2 cannot give is no date
    }
    return {};
}

TPhotoFields TPhotoMetadata::Fields() const
{
    if (!contents_)
        return {};
    try {
        return FieldsOf(contents_->exif, contents_->iptc, contents_->xmp);
    } catch (...) {
        return {};
    }
}

TPhotoMetadata TPhotoMetadata::ProfileOnly() const
{
    // The orientation stays: it says how the file's pixels stand, which a
    // copy in the photo's own blocks needs whatever else it leaves out.
    if (!contents_)
        return {};
    auto profile = std::make_shared<Contents>();
    profile->icc = contents_->icc;
    profile->orientation = contents_->orientation;
    return TPhotoMetadata(std::move(profile));
}

TPhotoMetadata::TPhotoMetadata(const Contents& contents) : contents_(std::make_shared<const Contents>(contents)) {}

EmbeddedMetadata TPhotoMetadata::ForCopy(int width, int height) const
{
    return BlocksFor(contents_, {width, height, TOrientation::TopLeft, false});
}

EmbeddedMetadata TPhotoMetadata::ForStoredCopy(int width, int height, bool grey) const
{
    return BlocksFor(contents_, {width, height, Orientation(), grey});
}

TPhotoMetadata ReadPhotoMetadata(const QByteArray& fileBytes)
{
    const TPhotoContainer container = PhotoContainerOf(fileBytes);
    if (container == TPhotoContainer::None)
        return {};
    try {
        PrepareExiv2();
        // exiv2 gives up on a whole file when one of its metadata blocks is
        // damaged; then the groups are read one by one.
        std::shared_ptr<TPhotoMetadata::Contents> contents = ReadWholeFile(container, fileBytes);
        if (!contents)
            contents = ReadGroupByGroup(container, fileBytes);
        contents->orientation = OrientationOf(contents->exif, contents->xmp);
        return TPhotoMetadata(std::move(contents));
    } catch (...) {
        // Whatever else exiv2 meets: the picture is read without metadata.
        return {};
    }
}

#pragma GCC diagnostic pop
