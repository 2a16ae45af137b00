#pragma once
// TJpeg2000Bitmap: a JPEG 2000 picture (a JP2 file or a raw code stream),
// read through OpenJPEG. Grey, grey with alpha, RGB, RGBA and sYCC pictures
// of any precision are read into 32 bits; alpha is laid on white.

#include "picture/model/Bitmap.h"

#include <QByteArray>

class TJpeg2000Bitmap : public TBitmap {
public:
    void LoadFromStream(QIODevice& stream) override;
    [[nodiscard]] std::unique_ptr<TGraphic> Clone() const override;
    [[nodiscard]] const char* ClassName() const override { return "TJpeg2000Bitmap"; }
};

// Decodes a JP2 file or a JPEG 2000 code stream (told apart by their first
// bytes) into a Format_RGB32 image. Throws EInvalidGraphic with OpenJPEG's
// message for damaged, truncated or oversized data.
[[nodiscard]] QImage ReadJpeg2000(const QByteArray& data);
