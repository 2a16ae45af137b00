// What each metadata policy lets a copy carry of a photo's EXIF, IPTC and
// XMP (see TPhotoMetadata::Kept).
#include "PhotoMetadata.h"

#include "Exiv2Setup.h"

// exiv2 0.27 hands its images and streams over in std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include "PhotoMetadataContents.h"

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace {
using Keys = std::span<const std::string_view>;

[[nodiscard]] bool StartsWithAny(const std::string& key, Keys prefixes)
{
    for (const std::string_view prefix : prefixes)
        if (std::string_view(key).substr(0, prefix.size()) == prefix)
            return true;
    return false;
}

// Keeps the entries of a container for which keep is true.
template <typename Container, typename Keep>
void KeepOnly(Container& container, Keep keep)
{
    for (auto entry = container.begin(); entry != container.end();)
        entry = keep(*entry) ? std::next(entry) : container.erase(entry);
}

// Serial numbers and the owner's name, where EXIF and XMP keep them.
constexpr std::array<std::string_view, 5> kPersonalExif = {
    "Exif.Photo.BodySerialNumber", "Exif.Photo.LensSerialNumber", "Exif.Photo.CameraOwnerName",
    "Exif.Image.CameraSerialNumber", "Exif.Image.GPSTag",
};
constexpr std::array<std::string_view, 14> kPersonalXmp = {
    // the position and the places, taken and shown
    "Xmp.exif.GPS", "Xmp.iptcExt.LocationCreated", "Xmp.iptcExt.LocationShown", "Xmp.photoshop.City",
    "Xmp.photoshop.State", "Xmp.photoshop.Country", "Xmp.iptc.Location", "Xmp.iptc.CountryCode",
    // the serial numbers and the owner
    "Xmp.exifEX.BodySerialNumber", "Xmp.exifEX.LensSerialNumber", "Xmp.exifEX.CameraOwnerName",
    "Xmp.aux.SerialNumber", "Xmp.aux.LensSerialNumber", "Xmp.aux.OwnerName",
};
constexpr std::array<std::string_view, 7> kIptcLocation = {
    "Iptc.Application2.City", "Iptc.Application2.SubLocation", "Iptc.Application2.ProvinceState",
    "Iptc.Application2.CountryCode", "Iptc.Application2.CountryName", "Iptc.Application2.LocationCode",
    "Iptc.Application2.LocationName",
};

// The credits, and what keeps the credits readable (IPTC's character set
// and record version).
constexpr std::array<std::string_view, 2> kCreditsExif = {"Exif.Image.Artist", "Exif.Image.Copyright"};
constexpr std::array<std::string_view, 7> kCreditsIptc = {
    "Iptc.Envelope.CharacterSet", "Iptc.Application2.RecordVersion", "Iptc.Application2.Byline",
    "Iptc.Application2.BylineTitle", "Iptc.Application2.Credit", "Iptc.Application2.Source",
    "Iptc.Application2.Copyright",
};
constexpr std::array<std::string_view, 4> kCreditsXmp = {"Xmp.dc.creator", "Xmp.dc.rights", "Xmp.photoshop.Credit", "Xmp.xmpRights."};

[[nodiscard]] bool InKeys(const std::string& key, Keys keys)
{
    for (const std::string_view k : keys)
        if (key == k)
            return true;
    return false;
}

void LeaveOutLocationAndSerials(TPhotoMetadata::Contents& contents)
{
    KeepOnly(contents.exif, [](const Exiv2::Exifdatum& tag) {
        const std::string group = tag.groupName();
        // A maker note, decoded or not, holds the camera's serial number.
        const bool makerNote = group == "MakerNote" || tag.key() == "Exif.Photo.MakerNote" ||
                               Exiv2::ExifTags::isMakerGroup(group);
        return group != "GPSInfo" && !makerNote && !InKeys(tag.key(), kPersonalExif);
    });
    KeepOnly(contents.iptc, [](const Exiv2::Iptcdatum& dataset) { return !InKeys(dataset.key(), kIptcLocation); });
    KeepOnly(contents.xmp, [](const Exiv2::Xmpdatum& property) { return !StartsWithAny(property.key(), kPersonalXmp); });
}

void KeepCreditsOnly(TPhotoMetadata::Contents& contents)
{
    KeepOnly(contents.exif, [](const Exiv2::Exifdatum& tag) { return InKeys(tag.key(), kCreditsExif); });
    KeepOnly(contents.iptc, [](const Exiv2::Iptcdatum& dataset) { return InKeys(dataset.key(), kCreditsIptc); });
    KeepOnly(contents.xmp, [](const Exiv2::Xmpdatum& property) { return StartsWithAny(property.key(), kCreditsXmp); });
}
} // namespace

TPhotoMetadata TPhotoMetadata::Kept(TMetadataPolicy policy) const
{
    switch (policy) {
    case TMetadataPolicy::All: return *this;
    case TMetadataPolicy::None: return ProfileOnly();
    case TMetadataPolicy::WithoutLocation:
    case TMetadataPolicy::CreditsOnly: break;
    }
    if (!contents_)
        return {};
    try {
        PrepareExiv2();
        Contents kept = *contents_;
        if (policy == TMetadataPolicy::WithoutLocation)
            LeaveOutLocationAndSerials(kept);
        else
            KeepCreditsOnly(kept);
        return TPhotoMetadata(kept);
    } catch (...) {
        // Whatever exiv2 meets: less rather than more.
        return ProfileOnly();
    }
}

#pragma GCC diagnostic pop
