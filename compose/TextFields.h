#pragma once
// The fields a text mark's text can hold, "{artist}", "{copyright}",
// "{year}", "{date}", "{camera}" and "{filename}", filled from each picture
// when it is marked. A field the picture lacks is empty, and a line that
// only empty fields leave empty is dropped, so "© {artist}\n{camera}" on a
// photo without a camera is one line.

#include "picture/io/PhotoFields.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// What one picture gives the fields.
struct TPictureFields {
    TPhotoFields photo;
    QString fileName;     // the file's name without its folder ("IMG_0412.jpg")
    QDateTime fileTime;   // the file's last change, for {date} and {year} when the photo says no date
    friend bool operator==(const TPictureFields&, const TPictureFields&) = default;
};

// The fields of a picture file: its metadata's and its name's and time's.
[[nodiscard]] TPictureFields PictureFieldsOf(const QString& fileName, const TPhotoFields& photo);

// The names of the fields, "{artist}" ... "{filename}", in the order a
// help text lists them.
[[nodiscard]] QStringList FieldNames();

// Whether the text names any field: such a text is different on every picture.
[[nodiscard]] bool HasFields(const QString& text);

// The names in braces that are no field ("{artsit}"), each once, in order.
[[nodiscard]] QStringList UnknownFields(const QString& text);

// The text with its fields filled: {date} as 2026-07-14, {year} as 2026,
// from when the photo was taken, else the file's time. Lines that held a
// field and are left empty (or only spaces) are dropped; lines typed empty
// stay. Names in braces that are no field stay as typed.
[[nodiscard]] QString FilledText(const QString& text, const TPictureFields& fields);
