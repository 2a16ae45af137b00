#include "PhotoContainer.h"

#include <QByteArrayView>
#include <algorithm>
#include <vector>

namespace {

// A metadata block: where it lies in the file, and which group it holds.
struct TBlock {
    qsizetype begin;
    qsizetype end;
    TMetadataGroup group;
};

[[nodiscard]] quint32 BigEndianAt(QByteArrayView bytes, qsizetype at, int size)
{
    quint32 value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | static_cast<uchar>(bytes[at + i]);
    return value;
}

// The group of a JPEG marker segment's payload, if it holds metadata.
[[nodiscard]] std::optional<TMetadataGroup> JpegSegmentGroup(uchar marker, QByteArrayView payload)
{
    constexpr uchar kApp1 = 0xE1;
    constexpr uchar kApp2 = 0xE2;
    constexpr uchar kApp13 = 0xED;
    if (marker == kApp1 && payload.startsWith(QByteArrayView("Exif\0\0", 6)))
        return TMetadataGroup::Exif;
    if (marker == kApp1 && payload.startsWith(QByteArrayView("http://ns.adobe.com/xap/1.0/\0", 29)))
        return TMetadataGroup::Xmp;
    if (marker == kApp13 && payload.startsWith(QByteArrayView("Photoshop 3.0\0", 14)))
        return TMetadataGroup::Iptc;
    if (marker == kApp2 && payload.startsWith(QByteArrayView("ICC_PROFILE\0", 12)))
        return TMetadataGroup::Icc;
    return std::nullopt;
}

// A JPEG's marker segments up to the start of the picture data, where all
// metadata stands: each is 0xFF, the marker, a two-byte length that counts
// itself, and the payload.
[[nodiscard]] std::vector<TBlock> JpegBlocks(QByteArrayView bytes)
{
    constexpr uchar kStartOfScan = 0xDA;
    constexpr uchar kEndOfImage = 0xD9;
    std::vector<TBlock> blocks;
    qsizetype at = 2; // after the start-of-image marker
    while (at + 4 <= bytes.size() && static_cast<uchar>(bytes[at]) == 0xFF) {
        const auto marker = static_cast<uchar>(bytes[at + 1]);
        if (marker == 0xFF) { // a fill byte before the marker
            ++at;
            continue;
        }
        if (marker == kStartOfScan || marker == kEndOfImage)
            break;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) { // markers without a segment
            at += 2;
            continue;
        }
        const qsizetype length = BigEndianAt(bytes, at + 2, 2);
        if (length < 2 || length > bytes.size() - at - 2)
            break;
        if (const auto group = JpegSegmentGroup(marker, bytes.sliced(at + 4, length - 2)))
            blocks.push_back({at, at + 2 + length, *group});
        at += 2 + length;
    }
    return blocks;
}

// The group of a PNG chunk, if it holds metadata. Texts are told apart by
// their keyword, which leads their data.
[[nodiscard]] std::optional<TMetadataGroup> PngChunkGroup(QByteArrayView type, QByteArrayView data)
{
    if (type == "eXIf")
        return TMetadataGroup::Exif;
    if (type == "iCCP")
        return TMetadataGroup::Icc;
    if (type != "tEXt" && type != "zTXt" && type != "iTXt")
        return std::nullopt;
    if (data.startsWith("Raw profile type exif") || data.startsWith("Raw profile type APP1"))
        return TMetadataGroup::Exif;
    if (data.startsWith("Raw profile type iptc"))
        return TMetadataGroup::Iptc;
    if (data.startsWith("Raw profile type xmp") || data.startsWith(QByteArrayView("XML:com.adobe.xmp\0", 18)))
        return TMetadataGroup::Xmp;
    return std::nullopt;
}

// A PNG's chunks after the signature: each is a four-byte length, the type,
// the data and a CRC.
[[nodiscard]] std::vector<TBlock> PngBlocks(QByteArrayView bytes)
{
    std::vector<TBlock> blocks;
    qsizetype at = 8; // after the signature
    while (at + 12 <= bytes.size()) {
        const qsizetype length = BigEndianAt(bytes, at, 4);
        if (length > bytes.size() - at - 12)
            break;
        const QByteArrayView type = bytes.sliced(at + 4, 4);
        if (const auto group = PngChunkGroup(type, bytes.sliced(at + 8, length)))
            blocks.push_back({at, at + 12 + length, *group});
        if (type == "IEND")
            break;
        at += 12 + length;
    }
    return blocks;
}

} // namespace

TPhotoContainer PhotoContainerOf(const QByteArray& fileBytes)
{
    const QByteArrayView bytes(fileBytes);
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return TPhotoContainer::Jpeg;
    if (bytes.startsWith("\x89PNG\r\n\x1A\n"))
        return TPhotoContainer::Png;
    if (bytes.startsWith(QByteArrayView("II*\0", 4)) || bytes.startsWith(QByteArrayView("MM\0*", 4)))
        return TPhotoContainer::Tiff;
    return TPhotoContainer::None;
}

std::optional<QByteArray> FileWithOnly(TMetadataGroup group, TPhotoContainer container, const QByteArray& fileBytes)
{
    const QByteArrayView bytes(fileBytes);
    std::vector<TBlock> blocks;
    if (container == TPhotoContainer::Jpeg)
        blocks = JpegBlocks(bytes);
    else if (container == TPhotoContainer::Png)
        blocks = PngBlocks(bytes);
    if (std::none_of(blocks.begin(), blocks.end(), [group](const TBlock& block) { return block.group == group; }))
        return std::nullopt;
    QByteArray only;
    only.reserve(fileBytes.size());
    qsizetype kept = 0;
    for (const TBlock& block : blocks) {
        if (block.group == group)
            continue;
        only.append(bytes.sliced(kept, block.begin - kept));
        kept = block.end;
    }
    only.append(bytes.sliced(kept));
    return only;
}
