#include "Zoomer.h"

#include "picture/model/Error.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

TZoomer::TZoomer(QWidget* parent) : QWidget(parent)
{
    picture_.OnChange = [this] { PictureChanged(); };
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    resize(105, 105);
}

TZoomer::~TZoomer() { picture_.OnChange = nullptr; }

void TZoomer::SetFlag(bool& flag, bool value)
{
    if (flag != value) {
        flag = value;
        PictureChanged();
    }
}

void TZoomer::SetZoomPercent(int value)
{
    zoom_ = value <= 0 ? 5 : value;
    PictureChanged();
    Fire(OnZoomImage);
}

void TZoomer::ScrollHorz(int delta)
{
    horzOffset_ += delta;
    PictureChanged();
    Fire(OnScrollImage);
}

void TZoomer::ScrollVert(int delta)
{
    vertOffset_ += delta;
    PictureChanged();
    Fire(OnScrollImage);
}

void TZoomer::ResetOffsets()
{
    horzOffset_ = 0;
    vertOffset_ = 0;
    PictureChanged();
    Fire(OnScrollImage);
}

void TZoomer::ResetZoom()
{
    zoom_ = 100;
    PictureChanged();
}

void TZoomer::ResetView()
{
    horzOffset_ = 0;
    vertOffset_ = 0;
    zoom_ = 100;
    PictureChanged();
    Fire(OnScrollImage);
}

TRect TZoomer::DestRect()
{
    const TGraphic* graphic = picture_.Graphic();
    PlacementInput in;
    in.pictureWidth = graphic ? graphic->Width() : 0;
    in.pictureHeight = graphic ? graphic->Height() : 0;
    in.zoomPercent = zoom_;
    in.clientWidth = width();
    in.clientHeight = height();
    in.horzOffset = horzOffset_;
    in.vertOffset = vertOffset_;
    in.stretch = stretch_;
    in.proportional = proportional_;
    in.center = center_;
    viewRect_ = PlacePicture(in);
    viewWidth_ = viewRect_.Width();
    viewHeight_ = viewRect_.Height();
    Fire(OnResize);
    return viewRect_;
}

void TZoomer::PictureChanged()
{
    // The hint belongs to the picture it was set with; once another takes
    // its place, it is gone.
    if (hintFor_ && picture_.Graphic() != hintFor_) {
        hint_.clear();
        hintFor_ = nullptr;
    }
    TGraphic* graphic = picture_.Graphic();
    if (autoSize_ && picture_.Width() > 0 && picture_.Height() > 0 && !parentWidget()) {
        resize(picture_.Width(), picture_.Height());
    }
    if (graphic) {
        if (!IsMetafileGraphic(*graphic) && !IsIconGraphic(*graphic)) {
            // Setting the flag notifies the holder, which would run this update
            // again; the value is already what the control wants afterwards.
            const auto saved = std::move(picture_.OnChange);
            graphic->SetTransparent(transparent_);
            picture_.OnChange = saved;
        }
        const TRect d = DestRect();
        const bool covers =
            !graphic->Transparent() && d.Left <= 0 && d.Top <= 0 && d.Right >= width() && d.Bottom >= height();
        setAttribute(Qt::WA_OpaquePaintEvent, covers);
    } else {
        setAttribute(Qt::WA_OpaquePaintEvent, false);
    }
    if (!drawing_)
        update();
}

TCanvas& TZoomer::GetCanvas()
{
    if (!picture_.Graphic()) {
        TBitmap blank;
        blank.SetSize(width(), height());
        picture_.SetGraphic(&blank);
    }
    if (auto* bitmap = dynamic_cast<TBitmap*>(picture_.Graphic()))
        return bitmap->Canvas();
    throw EInvalidOperation(QStringLiteral("Can only modify an image if it contains a bitmap"));
}

void TZoomer::paintEvent(QPaintEvent* event)
{
    struct DrawingGuard {
        bool& flag;
        bool saved;
        explicit DrawingGuard(bool& f) : flag(f), saved(f) { flag = true; }
        ~DrawingGuard() { flag = saved; }
    } guard(drawing_);

    const TRect d = DestRect();
    const TGraphic* graphic = picture_.Graphic();
    if (!graphic || graphic->Empty() || d.IsEmpty())
        return;
    QPainter painter(this);
    const auto* bitmap = dynamic_cast<const TBitmap*>(graphic);
    if (!bitmap || bitmap->Transparent()) {
        painter.setClipRect(event->rect());
        graphic->Draw(painter, d.ToQRect());
        if (graphic == hintFor_ && !hint_.isEmpty())
            painter.drawText(HintRect(d.ToQRect(), rect(), fontMetrics().height()), Qt::AlignCenter, hint_);
        return;
    }
    // Only the visible part of the picture is drawn, so a repaint costs the
    // same for a huge picture as for a small one.
    const QImage& image = bitmap->Image();
    const VisiblePart part = VisiblePartOf(d, image.width(), image.height(), TRect::FromQRect(event->rect()));
    if (part.target.IsEmpty())
        return;
    const ZoomPyramid::Level level = pyramid_.LevelFor(image, static_cast<double>(d.Width()) / image.width(),
                                                       static_cast<double>(d.Height()) / image.height());
    const double f = level.factor;
    painter.drawImage(QRectF(part.target.ToQRect()), *level.image,
                      QRectF(part.sourceLeft / f, part.sourceTop / f, part.sourceWidth / f, part.sourceHeight / f));
}

QRect HintRect(const QRect& picture, const QRect& view, int lineHeight)
{
    // Under the picture where it fits, else over its lower edge.
    const int top = std::min(picture.bottom() + 1 + lineHeight / 2, view.bottom() - 2 * lineHeight);
    return {view.left(), top, view.width(), 2 * lineHeight};
}

void TZoomer::SetHint(const QString& text)
{
    hint_ = text;
    hintFor_ = picture_.Graphic();
    update();
}

void TZoomer::mousePressEvent(QMouseEvent* event)
{
    if (OnMouseDown)
        OnMouseDown(event->button(), event->modifiers(), qRound(event->position().x()), qRound(event->position().y()));
    QWidget::mousePressEvent(event);
}

void TZoomer::mouseMoveEvent(QMouseEvent* event)
{
    if (OnMouseMove)
        OnMouseMove(event->modifiers(), qRound(event->position().x()), qRound(event->position().y()));
    QWidget::mouseMoveEvent(event);
}

void TZoomer::mouseReleaseEvent(QMouseEvent* event)
{
    if (OnMouseUp)
        OnMouseUp(event->button(), event->modifiers(), qRound(event->position().x()), qRound(event->position().y()));
    QWidget::mouseReleaseEvent(event);
}

void TZoomer::mouseDoubleClickEvent(QMouseEvent* event)
{
    Fire(OnDblClick);
    QWidget::mouseDoubleClickEvent(event);
}
