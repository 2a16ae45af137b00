/*
 * Builds the metadata's marker segments and emits them, either through libjpeg's compressor or as
 * raw bytes. MetadataMarkers gathers EXIF, XMP, IPTC and then ICC, each behind its identifying
 * header. WriteJpegMarkers hands them to jpeg_write_marker, and MarkerSegment frames one by hand.
 */
#include "JpegMarkers.h"

namespace {
// 65535, the largest value of the two length bytes, less those two bytes, which the length counts.
constexpr qsizetype kMaxSegmentData = 65533;

// "ICC_PROFILE\0", the segment's number from 1 and how many there are.
constexpr qsizetype kIccHeaderSize = 14;
constexpr qsizetype kIccChunk = kMaxSegmentData - kIccHeaderSize;
constexpr qsizetype kMaxIccSegments = 255;

void AddIccProfile(std::vector<JpegMarker>& markers, const QByteArray& icc)
{
    // The chunks needed, rounded up: a profile of kIccChunk + 1 bytes takes 2. More than 255
    // chunks cannot be numbered in one byte, so such a profile is dropped whole.
    const qsizetype count = (icc.size() + kIccChunk - 1) / kIccChunk;
    if (icc.isEmpty() || count > kMaxIccSegments)
        return;
    for (qsizetype i = 0; i < count; ++i) {
        QByteArray data("ICC_PROFILE\0", 12);
        data.append(static_cast<char>(i + 1));
        data.append(static_cast<char>(count));
        data.append(icc.mid(i * kIccChunk, kIccChunk));
        markers.push_back({JPEG_APP0 + 2, std::move(data)});
    }
}
} // namespace

std::vector<JpegMarker> MetadataMarkers(const EmbeddedMetadata& metadata)
{
    std::vector<JpegMarker> markers;
    const auto add = [&markers](int code, const QByteArray& header, const QByteArray& block) {
        // A block that would overflow its one segment is left out, never cut.
        if (!block.isEmpty() && header.size() + block.size() <= kMaxSegmentData)
            markers.push_back({code, header + block});
    };
    add(JPEG_APP0 + 1, QByteArray("Exif\0\0", 6), metadata.exif);
    add(JPEG_APP0 + 1, QByteArray("http://ns.adobe.com/xap/1.0/\0", 29), metadata.xmp);
    if (!metadata.iptc.isEmpty())
        add(JPEG_APP0 + 13, QByteArray("Photoshop 3.0\0", 14), PhotoshopIptcResource(metadata.iptc));
    AddIccProfile(markers, metadata.icc);
    return markers;
}

void WriteJpegMarkers(jpeg_compress_struct& cinfo, const std::vector<JpegMarker>& markers)
{
    for (const JpegMarker& marker : markers)
        jpeg_write_marker(&cinfo, marker.code, reinterpret_cast<const JOCTET*>(marker.data.constData()),
                          static_cast<unsigned int>(marker.data.size()));
}

QByteArray MarkerSegment(const JpegMarker& marker)
{
    // The length counts its own two bytes but not the 0xFF and the code.
    const qsizetype length = marker.data.size() + 2;
    QByteArray segment;
    segment.reserve(length + 2);
    segment.append(static_cast<char>(0xFF));
    segment.append(static_cast<char>(marker.code));
    segment.append(static_cast<char>(length >> 8));
    segment.append(static_cast<char>(length & 0xFF));
    segment.append(marker.data);
    return segment;
}
