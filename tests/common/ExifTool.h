#pragma once
// exiftool as the independent reader of a file's metadata.

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// Every tag exiftool finds in the file, keyed "Group:Tag" by the groups of
// family 1 (IFD0, ExifIFD, GPS, IFD1, IPTC, XMP-dc, ICC_Profile, Composite,
// ...), with numbers as numbers and binary data as "base64:..." texts. The
// file's own properties (name, size, dates, type) are left out. A read that
// finds nothing must never pass for a file without metadata: the running
// test fails, and no tags come back, when exiftool cannot run or ends with
// an error, reports an error in the file, or does not read it as a picture
// (every picture it reads has "Composite:ImageSize", "width height").
[[nodiscard]] QJsonObject ExifToolTags(const QString& fileName);

// A binary tag's bytes (for instance "IFD1:ThumbnailImage" or
// "ICC_Profile:ICC_Profile"); empty when the file has no such tag.
[[nodiscard]] QByteArray ExifToolBinary(const QJsonObject& tags, const QString& key);

// Whether any tag of the group ("IFD0", "IPTC", "XMP-dc", ...) is there.
[[nodiscard]] bool HasGroup(const QJsonObject& tags, const QString& group);
