#include "Compositor.h"

#include "MarkPlacement.h"
#include "TiledMark.h"
#include "picture/raster/ParallelBands.h"
#include "picture/raster/Resample.h"
#include "picture/raster/TurnResample.h"

#include <QColorSpace>

#include <algorithm>
#include <cstring>

namespace {
// x / 255, rounded, for x up to 255 * 255.
[[nodiscard]] inline int Div255(int x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }

// Colour no greater than alpha (a ringing kernel can overshoot), times the opacity.
void ApplyOpacity(QImage& layer, int opacity)
{
    RunInBands(layer.height(), layer.width(), [&](int begin, int end) {
        const int width = layer.width();
        for (int y = begin; y < end; ++y) {
            auto* row = reinterpret_cast<QRgb*>(layer.scanLine(y));
            for (int x = 0; x < width; ++x) {
                const QRgb p = row[x];
                const int a = qAlpha(p);
                const int r = std::min(qRed(p), a), g = std::min(qGreen(p), a), b = std::min(qBlue(p), a);
                row[x] = opacity == 255 ? qRgba(r, g, b, a)
                                        : qRgba(Div255(r * opacity), Div255(g * opacity), Div255(b * opacity),
                                                Div255(a * opacity));
            }
        }
    });
}

// Source over: the layer's premultiplied pixel over the picture's bytes.
template <int Bpp>
void LayRow(std::uint8_t* picture, const QRgb* layer, int count)
{
    for (int x = 0; x < count; ++x, picture += Bpp) {
        const QRgb p = layer[x];
        const int a = qAlpha(p);
        if (a == 0)
            continue;
        const int keep = 255 - a;
        picture[0] = static_cast<std::uint8_t>(qBlue(p) + Div255(picture[0] * keep));
        picture[1] = static_cast<std::uint8_t>(qGreen(p) + Div255(picture[1] * keep));
        picture[2] = static_cast<std::uint8_t>(qRed(p) + Div255(picture[2] * keep));
    }
}

// The rows [begin, end) of the picture that the layer covers.
void LayRows(ByteGrid picture, const QImage& layer, const TRect& target, const TRect& visible, int begin, int end)
{
    const int from = std::max(begin, visible.Top);
    const int to = std::min(end, visible.Bottom);
    for (int y = from; y < to; ++y) {
        const auto* source = reinterpret_cast<const QRgb*>(layer.constScanLine(y - target.Top)) +
                             (visible.Left - target.Left);
        std::uint8_t* row = picture.Row(y) + static_cast<std::ptrdiff_t>(visible.Left) * picture.bytesPerPixel;
        if (picture.bytesPerPixel == 4)
            LayRow<4>(row, source, visible.Width());
        else
            LayRow<3>(row, source, visible.Width());
    }
}

[[nodiscard]] bool Layable(ConstByteGrid picture, const QImage& layer, const TRect& target)
{
    return (picture.bytesPerPixel == 3 || picture.bytesPerPixel == 4) && !layer.isNull() &&
           layer.format() == QImage::Format_ARGB32_Premultiplied && layer.width() == target.Width() &&
           layer.height() == target.Height();
}
} // namespace

QImage MarkLayer(const TMarkSettings& mark, int width, int height)
{
    if (width <= 0 || height <= 0 || (mark.source.isNull() && !IsTextMark(mark)))
        return {};
    const QSize size(width, height);
    QImage layer;
    if (IsTextMark(mark)) {
        layer = TTextShape(mark.text).Drawn(size, mark.degrees, TurnedBounds(size, mark.degrees));
    } else if (mark.degrees != 0) {
        layer = TurnedResampled(KeyedMark(mark.source, mark.key), size, mark.degrees);
    } else {
        layer = KeyedMark(mark.source, mark.key);
        if (layer.size() != size)
            layer = KernelResampled(layer, width, height, TResampleFilter::Mitchell);
    }
    if (layer.isNull())
        return {};
    ApplyOpacity(layer, std::clamp(mark.opacity, 0, 255));
    return layer;
}

void LayMark(ByteGrid picture, const QImage& layer, const TRect& target)
{
    const TRect visible = PartOnPicture(target, picture.width, picture.height);
    if (visible.IsEmpty() || !Layable(picture, layer, target))
        return;
    RunInBands(visible.Height(), visible.Width(), [&](int begin, int end) {
        LayRows(picture, layer, target, visible, visible.Top + begin, visible.Top + end);
    });
}

QImage ComposedPicture(const QImage& picture, const TMarkSettings& mark, const TRect& target)
{
    // Nothing of the mark left out: a turned or tiled mark reaches beyond target.
    return ComposedPicture(picture, mark, target, {0, 0, picture.width(), picture.height()});
}

QImage ComposedPicture(QImage&& picture, const TMarkSettings& mark, const TRect& target)
{
    QImage base = InGridLayout(picture);
    // base alone holds the pixels now, unless someone else shares them.
    picture = QImage();
    const TRect whole{0, 0, base.width(), base.height()};
    if (mark.tiling.shown) {
        LayTiles(GridOf(base), mark, target, whole);
        return base;
    }
    const auto [layer, laid] = LaidLayer(mark, target, whole, base.size());
    if (!laid.IsEmpty())
        LayMark(GridOf(base), layer, laid);
    return base;
}

TRect DrawnRect(const TMarkSettings& mark, const TRect& target)
{
    if (mark.degrees == 0 || target.IsEmpty())
        return target;
    const QSize bounds = TurnedBounds(QSize(target.Width(), target.Height()), mark.degrees);
    // The same centre, to the half pixel that an odd difference leaves.
    const int left = target.Left + (target.Width() - bounds.width()) / 2;
    const int top = target.Top + (target.Height() - bounds.height()) / 2;
    return {left, top, left + bounds.width(), top + bounds.height()};
}

TLaidLayer LaidLayer(const TMarkSettings& mark, const TRect& target, const TRect& clip, QSize picture)
{
    if (mark.tiling.shown)
        return TiledLayer(mark, target, clip, picture);
    const TRect drawn = DrawnRect(mark, target);
    const TRect laid = PartOnPicture(IntersectRect(drawn, clip), picture.width(), picture.height());
    if (laid.IsEmpty())
        return {};
    QImage layer = MarkLayer(mark, target.Width(), target.Height());
    if (layer.isNull())
        return {};
    if (laid != drawn)
        layer = layer.copy(laid.Left - drawn.Left, laid.Top - drawn.Top, laid.Width(), laid.Height());
    return {std::move(layer), laid};
}

QImage ComposedPicture(const QImage& picture, const TMarkSettings& mark, const TRect& target, const TRect& clip)
{
    QImage base = InGridLayout(picture);
    if (mark.tiling.shown) {
        // The copies laid straight on, without a layer of the picture's size.
        QImage result = base.constBits() == picture.constBits() ? base.copy() : std::move(base);
        LayTiles(GridOf(result), mark, target, clip);
        return result;
    }
    auto [layer, laid] = LaidLayer(mark, target, clip, base.size());
    if (laid.IsEmpty())
        return base;
    if (base.constBits() != picture.constBits()) {
        // The conversion is already a picture of its own: laid on in place.
        LayMark(GridOf(base), layer, laid);
        return base;
    }
    // The new picture's pixels: one copy of the old ones, as memcpy makes it
    // (a copy is bound by memory, and threads would only wait for each other
    // there), then the mark laid over the rows it covers.
    QImage result = AllocateImage(base.width(), base.height(), base.format());
    result.setDotsPerMeterX(base.dotsPerMeterX());
    result.setDotsPerMeterY(base.dotsPerMeterY());
    result.setColorSpace(base.colorSpace());
    if (result.bytesPerLine() == base.bytesPerLine()) {
        std::memcpy(result.bits(), base.constBits(), static_cast<std::size_t>(base.sizeInBytes()));
    } else {
        const std::size_t rowBytes = static_cast<std::size_t>(std::min(result.bytesPerLine(), base.bytesPerLine()));
        for (int y = 0; y < base.height(); ++y)
            std::memcpy(result.scanLine(y), base.constScanLine(y), rowBytes);
    }
    LayMark(GridOf(result), layer, laid);
    return result;
}
