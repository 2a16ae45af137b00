#pragma once
// What TPhotoMetadata holds: exiv2's containers of a file's metadata. Only
// the files that call exiv2 include this.

#include "PhotoMetadata.h"

// exiv2 0.27 hands its images and streams over in std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

struct TPhotoMetadata::Contents {
    Exiv2::ExifData exif;
    Exiv2::ByteOrder byteOrder = Exiv2::littleEndian;
    Exiv2::IptcData iptc;
    Exiv2::XmpData xmp;
    QByteArray icc;
    TOrientation orientation = TOrientation::TopLeft;
};
