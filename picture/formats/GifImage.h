#pragma once
// TGIFImage: a GIF picture, read through giflib. Holds the first image,
// rendered onto the logical screen, as a palette image; the transparent
// entry, when there is one, has alpha 0 so it is not drawn.

#include "picture/model/Color.h"
#include "picture/model/RasterGraphic.h"

#include <optional>

class TGIFImage : public TRasterGraphic {
public:
    [[nodiscard]] QList<QRgb> Palette() const override { return Image().colorTable(); }
    [[nodiscard]] std::unique_ptr<TGraphic> Clone() const override;
    void LoadFromStream(QIODevice& stream) override;
    [[nodiscard]] const char* ClassName() const override { return "TGIFImage"; }

    // The colour of the transparent entry of the first image, when it has one.
    [[nodiscard]] std::optional<TColor> TransparentColor() const { return transparentColor_; }

    void SetImage(QImage image, std::optional<TColor> transparentColor);

private:
    std::optional<TColor> transparentColor_;
};

// Decodes the first image of a GIF file. Throws EInvalidGraphic with giflib's
// message for damaged data.
struct DecodedGif {
    QImage image; // Format_Indexed8
    std::optional<TColor> transparentColor;
};
[[nodiscard]] DecodedGif ReadGif(const QByteArray& data);
