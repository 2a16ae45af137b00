#pragma once
// exiftool as the independent reader of a file's metadata.

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// Every tag exiftool finds in the file, keyed "Group:Tag" by the groups of
// family 1 (IFD0, ExifIFD, GPS, IFD1, IPTC, XMP-dc, ICC_Profile, ...), with
// numbers as numbers and binary data as "base64:..." texts. The file's own
// properties (name, size, dates) are left out. Empty when exiftool fails.
[[nodiscard]] QJsonObject ExifToolTags(const QString& fileName);

// A binary tag's bytes (for instance "IFD1:ThumbnailImage" or
// "ICC_Profile:ICC_Profile"); empty when the file has no such tag.
[[nodiscard]] QByteArray ExifToolBinary(const QJsonObject& tags, const QString& key);

// Whether any tag of the group ("IFD0", "IPTC", "XMP-dc", ...) is there.
[[nodiscard]] bool HasGroup(const QJsonObject& tags, const QString& group);
