#pragma once
// The record that every copy of this program carries in its XMP, in the
// program's own namespace: that this program marked it, and from which file.
// A batch reads it to pass over the copies of an earlier run. Like the rest
// of the metadata, the record never stops a load or a save: a record that
// cannot be written is left out, and one that cannot be read is absent.

#include <QByteArray>
#include <QString>

#include <optional>

struct TMarkRecord {
    QString source; // the name (without its folder) of the file the copy was made from
};

// The XMP packet with the record added to what it holds (a packet of the
// record alone when it is empty or cannot be read). Returns the packet
// unchanged when the record cannot be added.
[[nodiscard]] QByteArray XmpWithMarkRecord(const QByteArray& xmpPacket, const TMarkRecord& record);

// The record in a file's XMP, given the file's bytes: JPEG, PNG, TIFF and
// JPEG 2000 are looked into. Nothing when the file holds none.
[[nodiscard]] std::optional<TMarkRecord> MarkRecordOf(const QByteArray& fileBytes);
// The same of a file by its name, reading no more of it than its metadata;
// nothing when it cannot be read.
[[nodiscard]] std::optional<TMarkRecord> MarkRecordOfFile(const QString& fileName);
