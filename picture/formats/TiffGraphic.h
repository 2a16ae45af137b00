#pragma once
// TTIFFGraphic: a TIFF picture, read through libtiff. Whatever libtiff's RGBA
// interface can turn into pixels is read (every photometric interpretation
// and compression that libtiff supports); the first page only, in the order
// the file stores its rows and columns, whatever its orientation tag says.
// Transparent parts are laid on white, since the bitmap keeps 32 opaque bits.

#include "picture/model/Bitmap.h"

#include <QByteArray>

class TTIFFGraphic : public TBitmap {
public:
    void LoadFromStream(QIODevice& stream) override;
    [[nodiscard]] std::unique_ptr<TGraphic> Clone() const override;
    [[nodiscard]] const char* ClassName() const override { return "TTIFFGraphic"; }
};

// Decodes the first page of a TIFF file into a Format_RGB32 image. Throws
// EInvalidGraphic with libtiff's message for damaged, truncated or oversized data.
[[nodiscard]] QImage ReadTiff(const QByteArray& data);
