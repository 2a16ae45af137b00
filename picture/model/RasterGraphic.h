#pragma once
// TRasterGraphic: the base of the picture kinds that hold their pixels in one
// QImage (JPEG, PNG, GIF, icons) and draw them stretched into the destination.
// The kinds say how pixels are stored; this class gives the rest.

#include "Graphic.h"

#include <QImage>

class TRasterGraphic : public TGraphic {
public:
    [[nodiscard]] int Width() const override { return image_.width(); }
    [[nodiscard]] int Height() const override { return image_.height(); }
    [[nodiscard]] QImage RasterImage() const override { return image_; }
    void Draw(QPainter& painter, const QRect& dest) const override;

    [[nodiscard]] const QImage& Image() const { return image_; }

protected:
    // Replaces the pixels; the kind fires its change notification when all
    // of its own settings are in place.
    void StoreImage(QImage image) { image_ = std::move(image); }

private:
    QImage image_;
};
