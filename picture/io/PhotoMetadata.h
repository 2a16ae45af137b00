#pragma once
// The metadata of a photo file: EXIF, IPTC, XMP and the ICC colour profile,
// read from JPEG, PNG and TIFF files and prepared for a marked copy. This is
// the one place that calls exiv2, and every exiv2 exception stops here:
// metadata that cannot be read is simply absent, and metadata that cannot be
// prepared is left out of the copy. Neither ever stops a load or a save.

#include "MetadataPolicy.h"
#include "Orientation.h"
#include "PhotoFields.h"
#include "picture/formats/EmbeddedMetadata.h"

#include <QByteArray>
#include <QDate>
#include <memory>

class TPhotoMetadata {
public:
    TPhotoMetadata(); // no metadata at all

    [[nodiscard]] bool Empty() const;
    // EXIF, IPTC or XMP: the data about the photo and its maker.
    [[nodiscard]] bool HasPhotoData() const;
    [[nodiscard]] QByteArray Profile() const;
    // The orientation tag of the file's EXIF; where EXIF gives none, XMP's
    // tiff:Orientation; upright when neither does.
    [[nodiscard]] TOrientation Orientation() const;
    // Who made the photo, whose it is, when and with what (PhotoFields.h).
    [[nodiscard]] TPhotoFields Fields() const;

    // The day the photo was taken: EXIF's DateTimeOriginal, else XMP's;
    // invalid when neither says.
    [[nodiscard]] QDate DateTaken() const;

    // The same file's colour profile alone: no EXIF, IPTC or XMP. The
    // orientation of the file's pixels is still known.
    [[nodiscard]] TPhotoMetadata ProfileOnly() const;
    // What the policy lets a copy carry of it (the orientation of the
    // file's pixels is still known under every policy):
    // - All: everything;
    // - WithoutLocation: no GPS directory, no location in IPTC or XMP (city,
    //   state, country, the places shown and taken, XMP's GPS), no camera,
    //   body or lens serial number, no owner's name, and no maker note
    //   (where cameras keep their serial numbers);
    // - CreditsOnly: EXIF's artist and copyright, IPTC's by-line, credit,
    //   source and copyright notice, XMP's creator, rights, credit and
    //   rights management, and the profile;
    // - None: the profile alone.
    // Metadata that cannot be sorted is left out whole, the profile kept.
    [[nodiscard]] TPhotoMetadata Kept(TMetadataPolicy policy) const;

    // The blocks for a copy of the photo that stands upright and is width x
    // height pixels. EXIF says orientation 1 and the copy's pixel
    // dimensions, and has lost the original's thumbnail, the maker's
    // previews and a maker note that exiv2 cannot decode (bytes that may
    // hold anything, the camera's preview too); IPTC has lost its preview,
    // XMP its thumbnails, and XMP's orientation and dimensions are the
    // copy's too. The profile goes along when it describes RGB pixels, as
    // the copy's are. Whatever of the metadata cannot be prepared is left
    // out.
    [[nodiscard]] EmbeddedMetadata ForCopy(int width, int height) const;
    // The blocks for a copy that keeps the photo's pixels as the file stores
    // them (width x height), on its side where the photo lies on its side:
    // prepared as ForCopy, but the copy's EXIF and XMP say the orientation
    // that stands the photo up (EXIF says it also where it carries nothing
    // else, as without the photo's data), the dimensions are the stored
    // ones, and the profile goes along when it describes the stored pixels:
    // grey ones when grey is true, else RGB.
    [[nodiscard]] EmbeddedMetadata ForStoredCopy(int width, int height, bool grey) const;

    struct Contents; // exiv2's containers, in PhotoMetadata.cpp

private:
    explicit TPhotoMetadata(std::shared_ptr<const Contents> contents);
    explicit TPhotoMetadata(const Contents& contents);
    friend TPhotoMetadata ReadPhotoMetadata(const QByteArray& fileBytes);

    // Shared, never changed: copies are cheap and may cross threads.
    std::shared_ptr<const Contents> contents_;
};

// The metadata of a JPEG, PNG or TIFF file, given as the file's bytes (other
// containers are not looked into). Damaged metadata gives what could be read
// of it: in a JPEG or PNG file a damaged block costs its own group alone
// (EXIF, IPTC, XMP or the profile), and of EXIF only the tags that do not
// parse.
[[nodiscard]] TPhotoMetadata ReadPhotoMetadata(const QByteArray& fileBytes);
