#pragma once
// Reading the text mark's fields out of exiv2's containers; included by
// the files that call exiv2 only.

#include "PhotoFields.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

// The fields, each from the first group that holds it; any value that
// exiv2 cannot give as text is left empty.
[[nodiscard]] TPhotoFields FieldsOf(const Exiv2::ExifData& exif, const Exiv2::IptcData& iptc,
                                    const Exiv2::XmpData& xmp);
