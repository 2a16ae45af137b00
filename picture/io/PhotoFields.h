#pragma once
// The fields of a photo's metadata that a text mark can name: who made it,
// whose it is, when it was taken and with which camera. Read from EXIF,
// with XMP and IPTC where EXIF gives none.

#include <QDateTime>
#include <QString>

struct TPhotoFields {
    QString artist;    // EXIF Artist, else XMP dc:creator, else IPTC By-line
    QString copyright; // EXIF Copyright, else XMP dc:rights, else IPTC Copyright
    QString camera;    // EXIF Make and Model ("Canon EOS R5"; the make once)
    QDateTime taken;   // EXIF DateTimeOriginal, else XMP's; invalid when none says
    friend bool operator==(const TPhotoFields&, const TPhotoFields&) = default;
};
