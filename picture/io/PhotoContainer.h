#pragma once
// The files whose metadata is read, told apart by their signature, and the
// metadata blocks inside a JPEG or PNG file, group by group. exiv2 gives up
// on a whole file when one block is damaged (most often the EXIF, whose
// offsets are easy to break); a copy of the file that holds one group's
// blocks alone lets it read that group whatever the others' state. Bytes
// only: exiv2 itself is called in PhotoMetadata.cpp.

#include <QByteArray>
#include <cstdint>
#include <optional>

enum class TPhotoContainer : std::uint8_t { None, Jpeg, Png, Tiff };

[[nodiscard]] TPhotoContainer PhotoContainerOf(const QByteArray& fileBytes);

// The groups of metadata, and the blocks that hold them:
//   EXIF: a JPEG's APP1 "Exif" segments; a PNG's eXIf chunks and its
//         "Raw profile type exif" or "APP1" texts;
//   IPTC: a JPEG's APP13 "Photoshop 3.0" segments; a PNG's "Raw profile
//         type iptc" texts;
//   XMP:  a JPEG's APP1 XMP segment; a PNG's "XML:com.adobe.xmp" and "Raw
//         profile type xmp" texts;
//   ICC:  a JPEG's APP2 "ICC_PROFILE" segments; a PNG's iCCP chunk.
enum class TMetadataGroup : std::uint8_t { Exif, Iptc, Xmp, Icc };
inline constexpr TMetadataGroup kMetadataGroups[] = {TMetadataGroup::Exif, TMetadataGroup::Iptc,
                                                     TMetadataGroup::Xmp, TMetadataGroup::Icc};

// The same JPEG or PNG file without the blocks of every other group, the
// rest left byte for byte; none when the file holds no block of the group,
// and for a TIFF, whose groups all hang on its one directory. The walk
// through the file stops at the first segment or chunk that does not fit in
// it, as the readers' walks do.
[[nodiscard]] std::optional<QByteArray> FileWithOnly(TMetadataGroup group, TPhotoContainer container,
                                                     const QByteArray& fileBytes);
