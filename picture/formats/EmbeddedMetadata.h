#pragma once
// Photo metadata as the writers embed it: each block already prepared for
// the picture being written (see picture/io/PhotoMetadata.h), in the neutral
// form that the file formats wrap in their own containers.

#include <QByteArray>

struct EmbeddedMetadata {
    QByteArray exif; // a TIFF structure, starting with its byte order mark ("II" or "MM")
    QByteArray iptc; // IPTC-IIM data sets
    QByteArray xmp;  // an XMP packet, UTF-8
    QByteArray icc;  // an ICC colour profile

    [[nodiscard]] bool Empty() const { return exif.isEmpty() && iptc.isEmpty() && xmp.isEmpty() && icc.isEmpty(); }
};

// The Photoshop image resource block that carries IPTC-IIM data (resource
// 0x0404), as JPEG (APP13, after "Photoshop 3.0\0") and PNG ("Raw profile
// type iptc") keep it.
[[nodiscard]] QByteArray PhotoshopIptcResource(const QByteArray& iptc);
