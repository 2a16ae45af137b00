#pragma once
// SGI image files (.sgi, .rgb, .rgba, .bw): one to four channels of 8 or 16
// bits, stored verbatim or run-length encoded, rows from the bottom up.

#include "picture/model/Bitmap.h"

#include <QByteArray>
#include <QImage>

// Decodes an SGI file: Format_Indexed8 with a grey ramp (one channel),
// Format_BGR888 (three), Format_ARGB32 (two or four, the last being alpha);
// 16-bit samples are reduced to 8 bits. Throws EInvalidGraphic for damaged
// or unsupported data.
[[nodiscard]] QImage ReadSgi(const QByteArray& data);

class TSGIGraphic : public TBitmap {
public:
    [[nodiscard]] std::unique_ptr<TGraphic> Clone() const override;
    void LoadFromStream(QIODevice& stream) override;
    [[nodiscard]] const char* ClassName() const override { return "TSGIGraphic"; }
};
