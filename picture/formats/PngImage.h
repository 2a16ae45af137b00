#pragma once
// TPNGObject: a PNG picture, read through libpng. Every colour type and bit
// depth is decoded into 32 bits: Format_ARGB32 when the file has an alpha
// channel or a transparency chunk, Format_RGB32 otherwise. The transparent
// colour that a transparency chunk names is kept for the loading rules.

#include "picture/model/Color.h"
#include "picture/model/RasterGraphic.h"

#include <QByteArray>
#include <optional>

struct DecodedPng {
    QImage image;               // Format_ARGB32 or Format_RGB32
    QList<QRgb> palette;        // the PLTE entries, alpha from the transparency chunk
    bool hasTransparency = false; // alpha channel or transparency chunk
    // Grey or RGB files: the colour the transparency chunk names, scaled to
    // 8 bits as the pixels are. Palette files: the first entry with alpha 0.
    std::optional<TColor> transparentColor;
};

// Decodes a PNG file. Throws EInvalidGraphic with libpng's message for
// damaged, truncated or oversized data.
[[nodiscard]] DecodedPng ReadPng(const uchar* data, size_t size);
[[nodiscard]] inline DecodedPng ReadPng(const QByteArray& data)
{
    return ReadPng(reinterpret_cast<const uchar*>(data.constData()), static_cast<size_t>(data.size()));
}

class TPNGObject : public TRasterGraphic {
public:
    [[nodiscard]] QList<QRgb> Palette() const override { return palette_; }
    [[nodiscard]] std::unique_ptr<TGraphic> Clone() const override;
    void Assign(const TGraphic& source) override;
    void LoadFromStream(QIODevice& stream) override;
    [[nodiscard]] const char* ClassName() const override { return "TPNGObject"; }

    // The colour named by the transparency chunk, when the file has one.
    [[nodiscard]] std::optional<TColor> TransparentColor() const { return transparentColor_; }

    // Takes decoded or converted pixels; Transparent follows hasTransparency.
    void SetPng(DecodedPng png);

private:
    QList<QRgb> palette_;
    std::optional<TColor> transparentColor_;
};
