#include "ViewMark.h"

#include <QPaintDevice>
#include <QPainter>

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
    // Device pixel for device pixel: the target is the device rectangle in
    // the painter's (logical) coordinates.
    const QRectF target(QPointF(device.topLeft()) / ratio, QSizeF(device.size()) / ratio);
    painter.drawImage(target, layer);
    if (withHandle) {
        const QRectF handle = HandleRect(inView).adjusted(2, 2, -2, -2);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::white);
        painter.drawRect(handle);
    }
    painter.restore();
}
