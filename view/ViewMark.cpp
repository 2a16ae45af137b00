#include "ViewMark.h"

#include "compose/Tiling.h"

#include <QPaintDevice>
#include <QPainter>

#include <cmath>
#include <exception>

void TViewMark::SetMark(TMarkSettings settings, QSize shownSize)
{
    settings_ = std::move(settings);
    shownSize_ = shownSize;
    layer_ = QImage();
}

void TViewMark::SetShown(bool shown)
{
    shown_ = shown;
    if (!shown_) {
        selected_ = false;
        layer_ = QImage(); // a hidden mark holds no pixels
    }
}

const QImage& TViewMark::LayerAt(QSize devicePixels)
{
    if (layer_.size() != devicePixels)
        layer_ = MarkLayer(settings_, devicePixels.width(), devicePixels.height());
    return layer_;
}

void TViewMark::Paint(QPainter& painter, const TRect& viewRect, QSize pictureSize, bool withHandle)
{
    if (!shown_ || settings_.source.isNull())
        return;
    const QRectF inView = PictureToView(OnPicture(), viewRect, pictureSize);
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QRect device = DevicePixels(inView, ratio);
    if (device.isEmpty())
        return;
    const QImage& layer = LayerAt(device.size());
    if (layer.isNull())
        return;
    painter.save();
    // Only the part over the picture is shown: it is the part applied.
    painter.setClipRect(viewRect.ToQRect(), Qt::IntersectClip);
    // Device pixel for device pixel: the layer's device rectangle (the box
    // around a turned mark, about the same centre) in the painter's
    // (logical) coordinates.
    const auto drawAt = [&](QPoint deviceCorner) {
        painter.drawImage(QRectF(QPointF(deviceCorner) / ratio, QSizeF(layer.size()) / ratio), layer);
    };
    if (settings_.tiling.shown)
        PaintCopies(painter, viewRect, device, ratio, drawAt, false);
    else
        drawAt(DrawnRect(settings_, TRect::FromQRect(device)).ToQRect().topLeft());
    if (withHandle) {
        const QRectF handle = HandleRect(HeldBox(inView, settings_.degrees)).adjusted(2, 2, -2, -2);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::white);
        painter.drawRect(handle);
    }
    painter.restore();
}

void TViewMark::PaintCopiesAround(QPainter& painter, const TRect& viewRect, const QRectF& markInView)
{
    if (!settings_.tiling.shown || settings_.source.isNull())
        return;
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QRect device = DevicePixels(markInView, ratio);
    if (device.isEmpty() || LayerAt(device.size()).isNull())
        return;
    painter.save();
    painter.setClipRect(viewRect.ToQRect(), Qt::IntersectClip);
    PaintCopies(
        painter, viewRect, device, ratio,
        [&](QPoint corner) {
            painter.drawImage(QRectF(QPointF(corner) / ratio, QSizeF(layer_.size()) / ratio), layer_);
        },
        true);
    painter.restore();
}

void TViewMark::PaintCopies(QPainter& painter, const TRect& viewRect, const QRect& device, double ratio,
                            const std::function<void(QPoint)>& drawAt, bool leaveOutTheMark)
{
    const QImage& layer = layer_;
    // The picture as the view shows it, in device pixels: the grid is laid
    // on it as the compositor lays it on the picture, at the view's scale.
    const QRect picture = DevicePixels(QRectF(viewRect.ToQRect()), ratio);
    const QRect mark = device.translated(-picture.topLeft());
    const QPointF origin((mark.left() + mark.left() + mark.width()) / 2.0,
                         (mark.top() + mark.top() + mark.height()) / 2.0);
    const double reach = std::hypot(layer.width(), layer.height()) / 2;
    // Only the copies that meet what is painted.
    const QRectF painted = painter.hasClipping() ? painter.clipBoundingRect() : QRectF(viewRect.ToQRect());
    const QRectF paintedDevice(painted.topLeft() * ratio, painted.size() * ratio);
    std::vector<QPointF> centres;
    try {
        centres = TileCentres(settings_.tiling, QSizeF(mark.size()), origin, picture.size(), reach);
    } catch (const std::exception&) {
        // Far too many copies to draw: the one where the mark is.
        centres = {origin};
    }
    for (const QPointF& centre : centres) {
        if (leaveOutTheMark && std::abs(centre.x() - origin.x()) < 0.5 && std::abs(centre.y() - origin.y()) < 0.5)
            continue;
        const QPoint corner(picture.left() + static_cast<int>(std::lround(centre.x() - layer.width() / 2.0)),
                            picture.top() + static_cast<int>(std::lround(centre.y() - layer.height() / 2.0)));
        if (paintedDevice.intersects(QRectF(corner, layer.size())))
            drawAt(corner);
    }
}
