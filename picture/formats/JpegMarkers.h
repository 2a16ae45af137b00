#pragma once
// The photo metadata as JPEG marker segments, the same for every JPEG the
// program writes: EXIF and XMP in APP1, IPTC in APP13, the ICC profile in
// "ICC_PROFILE" APP2 segments (split over as many as it takes, each
// numbered). A block too large for its one segment is left out.

#include "EmbeddedMetadata.h"

#include <QByteArray>

#include <vector>

#include <jpeglib.h>

struct JpegMarker {
    int code = 0;    // JPEG_APP0 + n
    QByteArray data; // the segment's contents, without its length
};

// In the order in which they are written, right after the JFIF or Adobe header.
[[nodiscard]] std::vector<JpegMarker> MetadataMarkers(const EmbeddedMetadata& metadata);

// Writes the segments through the compressor, after jpeg_start_compress or
// jpeg_write_coefficients; a libjpeg error leaves by its error manager.
void WriteJpegMarkers(jpeg_compress_struct& cinfo, const std::vector<JpegMarker>& markers);

// The segment as it stands in a file: 0xFF, the code, the length, the data.
[[nodiscard]] QByteArray MarkerSegment(const JpegMarker& marker);
