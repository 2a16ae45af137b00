/*
 * Shows a picture zoomed, scrolled and fitted inside the widget, with the mark as a movable layer
 * over it. Every change of picture, zoom, offsets or flags goes through PictureChanged, which
 * recomputes the placement with DestRect, keeps the layer's relative place when the picture's size
 * changes, and schedules a repaint. DestRect stores viewRect_, which the layer's geometry and the
 * mouse handlers read, so they use the placement from the last DestRect call. Painting and
 * Rendered both draw through DrawView. A left press takes the layer's body or handle, moves drag
 * or resize it, and the release lets go; events the layer does not take go to the On callbacks.
 */
#include "Zoomer.h"

#include "picture/model/Error.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

namespace {
// Alt and the wheel grow or shrink the layer by this many view pixels a notch.
constexpr double kWheelGrowth = 10;
} // namespace

TZoomer::TZoomer(QWidget* parent) : QWidget(parent)
{
    // Any change the holder reports re-runs the placement and the repaint; the destructor clears
    // this so the holder cannot call back into a widget being destroyed.
    picture_.OnChange = [this] { PictureChanged(); };
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // The pointer over the layer shows which part it would take hold of.
    setMouseTracking(true);
    resize(105, 105);
}

TZoomer::~TZoomer() { picture_.OnChange = nullptr; }

// Only a real change re-runs PictureChanged, so setting a flag to the value it already has costs
// no placement or repaint.
void TZoomer::SetFlag(bool& flag, bool value)
{
    if (flag != value) {
        flag = value;
        PictureChanged();
    }
}

void TZoomer::SetZoomPercent(int value)
{
    // A zoom of zero or less becomes 5 %, so the placement never gets a zero or negative zoom.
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

// Each call fires OnResize, and every paint calls this at least once, so an OnResize handler runs
// on every repaint.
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
    // The only place viewRect_ is set; the layer's geometry and the mouse handlers use it until
    // the next call.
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
        // Qt is told the widget paints every pixel only when an opaque picture reaches all four
        // edges; a picture placed at (10, 10) leaves a margin the background must fill.
        const bool covers =
            !graphic->Transparent() && d.Left <= 0 && d.Top <= 0 && d.Right >= width() && d.Bottom >= height();
        setAttribute(Qt::WA_OpaquePaintEvent, covers);
    } else {
        setAttribute(Qt::WA_OpaquePaintEvent, false);
    }
    // A picture of another size takes a placed layer at the same place
    // relative to it; a layer never placed is centred when first shown.
    if (const QSize size = PictureSize(); !size.isEmpty()) {
        // A mark placed on an 800 by 600 picture keeps its relative place on a 400 by 300 one; an
        // empty stored size means there is nothing to scale from yet.
        if (mark_.Placed() && size != placedPictureSize_ && !placedPictureSize_.isEmpty())
            mark_.SetPlace(KeptOnPicture(mark_.Place(), placedPictureSize_, size));
        placedPictureSize_ = size;
    }
    // While a paint or Rendered is drawing, changes the holder reports do not queue another
    // repaint.
    if (!drawing_)
        update();
}

QSize TZoomer::PictureSize() const
{
    const TGraphic* graphic = picture_.Graphic();
    return graphic ? QSize(graphic->Width(), graphic->Height()) : QSize();
}

void TZoomer::ShowMarkLayer(std::optional<QPointF> topLeftInView)
{
    const TRect area{0, 0, width(), height()};
    // An explicit corner wins; otherwise a layer already placed keeps its place, and only one
    // never placed is centred in the whole widget, using viewRect_ from the last placement.
    if (topLeftInView)
        mark_.SetPlace(PlacedInView(*topLeftInView, viewRect_, PictureSize()));
    else if (!mark_.Placed())
        mark_.SetPlace(CentredInView(mark_.ShownSize(), area, viewRect_, PictureSize()));
    // Recorded so that a later picture of another size rescales the place from this size.
    placedPictureSize_ = PictureSize();
    mark_.SetShown(true);
    update();
}

void TZoomer::HideMarkLayer()
{
    mark_.SetShown(false);
    markHeld_ = TMarkPart::None;
    unsetCursor();
    update();
}

QRectF TZoomer::MarkLayerInView() const
{
    if (!mark_.Shown())
        return {};
    return PictureToView(mark_.OnPicture(), viewRect_, PictureSize());
}

QRectF TZoomer::MarkLayerHeldBox() const { return HeldBox(MarkLayerInView(), mark_.Settings().degrees); }

TMarkPart TZoomer::MarkLayerPartAt(QPointF inView) const { return PartAt(inView, MarkLayerHeldBox()); }

bool TZoomer::MarkLayerTakesArrowKeys() const
{
    // The layer takes the keys once selected, or while the pointer is over any part of it.
    return mark_.Shown() && (mark_.Selected() || (pointer_ && MarkLayerPartAt(*pointer_) != TMarkPart::None));
}

void TZoomer::MoveMarkLayer(QPointF viewDistance)
{
    mark_.SetPlace(MovedInView(mark_.Place(), viewDistance, viewRect_, PictureSize()));
    update();
}

void TZoomer::PlaceMarkLayerOver(const QRectF& inView)
{
    mark_.SetPlace(PlacedOverView(inView, mark_.ShownSize(), viewRect_, PictureSize()));
    update();
}

void TZoomer::PlaceMarkLayerOnPicture(const TRect& onPicture)
{
    mark_.SetPlace(PlaceOver(onPicture, mark_.ShownSize()));
    placedPictureSize_ = PictureSize();
    update();
}

void TZoomer::GrowMarkLayer(double viewPixels)
{
    mark_.SetPlace(GrownInView(mark_.Place(), mark_.ShownSize(), viewPixels, viewRect_, PictureSize()));
    update();
}

std::optional<TMarkSeen> TZoomer::MarkLayerSeen() const
{
    if (!mark_.Shown())
        return std::nullopt;
    return LayerSeenOnPicture(mark_.OnPicture(), TRect{0, 0, width(), height()}, viewRect_, PictureSize());
}

QImage TZoomer::Rendered(const TRect& area, bool withMark)
{
    // A negative size becomes 0, and an image with a width or height of 0 is null and comes back
    // as it is.
    QImage drawn(std::max(0, area.Width()), std::max(0, area.Height()), QImage::Format_RGB32);
    if (drawn.isNull())
        return drawn;
    drawn.fill(Qt::black);
    QPainter painter(&drawn);
    // Widget coordinates are shifted so the area's top-left lands at the image's origin: an area
    // from (100, 50) to (300, 250) gives a 200 by 200 image.
    painter.translate(-area.Left, -area.Top);
    const bool saved = drawing_;
    // Set so that changes reported while drawing queue no repaint; the handle and the hint are
    // never drawn here.
    drawing_ = true;
    DrawView(painter, area.ToQRect(), withMark, false);
    drawing_ = saved;
    return drawn;
}

TCanvas& TZoomer::GetCanvas()
{
    // With no graphic, a blank bitmap of the widget's size is set first; a graphic that is not a
    // bitmap throws.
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
    // Restores drawing_ to its earlier value when the paint ends, also by an exception, and leaves
    // it set if it already was.
    struct DrawingGuard {
        bool& flag;
        bool saved;
        explicit DrawingGuard(bool& f) : flag(f), saved(f) { flag = true; }
        ~DrawingGuard() { flag = saved; }
    } guard(drawing_);

    QPainter painter(this);
    // The handle shows while a part is held or while the pointer is over the layer.
    const bool handle = markHeld_ != TMarkPart::None || (pointer_ && MarkLayerPartAt(*pointer_) != TMarkPart::None);
    DrawView(painter, event->rect(), paintsMark_, handle);
    // The hint belongs to the start-up picture; it is never part of what the
    // view renders for an apply.
    const TGraphic* graphic = picture_.Graphic();
    // Only the graphic the hint was set with shows it.
    if (graphic && graphic == hintFor_ && !hint_.isEmpty() && !DestRect().IsEmpty())
        painter.drawText(HintRect(DestRect().ToQRect(), rect(), fontMetrics().height()), Qt::AlignCenter, hint_);
}

void TZoomer::SetPaintsMarkLayer(bool value)
{
    paintsMark_ = value;
    update();
}

void TZoomer::DrawView(QPainter& painter, const QRect& clip, bool withMark, bool withHandle)
{
    const TRect d = DestRect();
    const TGraphic* graphic = picture_.Graphic();
    if (!graphic || graphic->Empty() || d.IsEmpty())
        return;
    const auto* bitmap = dynamic_cast<const TBitmap*>(graphic);
    // Graphics other than bitmaps, and transparent bitmaps, draw themselves into the whole
    // placement, clipped to the area asked for.
    if (!bitmap || bitmap->Transparent()) {
        painter.save();
        painter.setClipRect(clip);
        graphic->Draw(painter, d.ToQRect());
        painter.restore();
    } else {
        // Only the visible part of the picture is drawn, so a repaint costs
        // the same for a huge picture as for a small one. The pyramid level
        // is chosen for the device pixels the picture covers.
        const QImage& image = bitmap->Image();
        const VisiblePart part = VisiblePartOf(d, image.width(), image.height(), TRect::FromQRect(clip));
        if (!part.target.IsEmpty()) {
            const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
            const ZoomPyramid::Level level =
                pyramid_.LevelFor(image, ratio * d.Width() / image.width(), ratio * d.Height() / image.height());
            const double f = level.factor;
            painter.drawImage(
                QRectF(part.target.ToQRect()), *level.image,
                QRectF(part.sourceLeft / f, part.sourceTop / f, part.sourceWidth / f, part.sourceHeight / f));
        }
    }
    if (withMark) {
        painter.save();
        painter.setClipRect(clip, Qt::IntersectClip);
        mark_.Paint(painter, d, PictureSize(), withHandle);
        painter.restore();
    }
    // With the layer hidden, a tiled mark shown by another window at the rectangle
    // FloatingMarkInView reports has its other copies drawn here.
    if (paintsMark_ && !mark_.Shown() && FloatingMarkInView) {
        if (const std::optional<QRectF> floating = FloatingMarkInView()) {
            painter.save();
            painter.setClipRect(clip, Qt::IntersectClip);
            mark_.PaintCopiesAround(painter, d, *floating);
            painter.restore();
        }
    }
}

bool TZoomer::TakeMarkLayer(QPointF at)
{
    const TMarkPart part = MarkLayerPartAt(at);
    if (part == TMarkPart::None)
        return false;
    markHeld_ = part;
    // A drag adds the pointer's whole travel to the place at the press, so each move starts from
    // the same place rather than from the last move's result.
    markPressedAt_ = at;
    markPlaceAtPress_ = mark_.Place();
    // Pressed 3 pixels left of and 2 above the held box's corner, this is (3, 2); the resize keeps
    // the corner that far from the pointer instead of jumping it under the pointer.
    markHeldFromCorner_ = MarkLayerHeldBox().bottomRight() - at;
    mark_.SetSelected(true);
    update();
    return true;
}

void TZoomer::ShowCursorFor(QPointF at)
{
    // While a part is held, its cursor stays even when the pointer leaves the mark.
    switch (markHeld_ != TMarkPart::None ? markHeld_ : MarkLayerPartAt(at)) {
    case TMarkPart::Body: setCursor(Qt::SizeAllCursor); break;
    case TMarkPart::Handle: setCursor(Qt::SizeFDiagCursor); break;
    case TMarkPart::None: unsetCursor(); break;
    }
}

QRect HintRect(const QRect& picture, const QRect& view, int lineHeight)
{
    // Under the picture where it fits, else over its lower edge.
    const int top = std::min(picture.bottom() + 1 + lineHeight / 2, view.bottom() - 2 * lineHeight);
    // With a picture bottom of 199, a line height of 16 and a view bottom of 219, top is min(208,
    // 187) = 187, so the two lines rise over the picture's lower edge.
    return {view.left(), top, view.width(), 2 * lineHeight};
}

void TZoomer::SetHint(const QString& text)
{
    hint_ = text;
    // The hint is tied to the current graphic and is cleared in PictureChanged once another
    // graphic replaces it.
    hintFor_ = picture_.Graphic();
    update();
}

void TZoomer::mousePressEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    pointer_ = at;
    if (event->button() == Qt::LeftButton && mark_.Shown()) {
        if (TakeMarkLayer(at)) {
            event->accept();
            return;
        }
        // The picture is taken hold of: the keys go back to it.
        mark_.SetSelected(false);
        update();
    }
    if (OnMouseDown)
        OnMouseDown(event->button(), event->modifiers(), qRound(at.x()), qRound(at.y()));
    QWidget::mousePressEvent(event);
}

void TZoomer::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    // Measured with the previous pointer, before it is replaced, to tell when the handle should
    // appear or vanish.
    const bool handleWasShown = pointer_ && MarkLayerPartAt(*pointer_) != TMarkPart::None;
    pointer_ = at;
    if (markHeld_ == TMarkPart::Body) {
        mark_.SetPlace(MovedInView(markPlaceAtPress_, at - markPressedAt_, viewRect_, PictureSize()));
        update();
        event->accept();
        return;
    }
    if (markHeld_ == TMarkPart::Handle) {
        mark_.SetPlace(
            ResizedToPointer(mark_.Place(), mark_.ShownSize(), mark_.Settings().degrees, at, markHeldFromCorner_,
                             viewRect_, PictureSize()));
        update();
        event->accept();
        return;
    }
    if (mark_.Shown()) {
        ShowCursorFor(at);
        if (handleWasShown != (MarkLayerPartAt(at) != TMarkPart::None))
            update(); // the handle shows while the pointer is over the mark
    }
    if (OnMouseMove)
        OnMouseMove(event->modifiers(), qRound(at.x()), qRound(at.y()));
    QWidget::mouseMoveEvent(event);
}

void TZoomer::mouseReleaseEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    // Only the left button ends a hold; releases of other buttons go on to OnMouseUp.
    if (markHeld_ != TMarkPart::None && event->button() == Qt::LeftButton) {
        markHeld_ = TMarkPart::None;
        ShowCursorFor(at);
        update();
        event->accept();
        return;
    }
    if (OnMouseUp)
        OnMouseUp(event->button(), event->modifiers(), qRound(at.x()), qRound(at.y()));
    QWidget::mouseReleaseEvent(event);
}

void TZoomer::wheelEvent(QWheelEvent* event)
{
    // Alt and the wheel over the layer, or while it takes the keys, grow and
    // shrink it, and with Shift as well turn it; every other turn goes on to
    // the window.
    const QPoint turn = event->angleDelta();
    // Some platforms turn a wheel held with Alt sideways.
    const int delta = turn.y() != 0 ? turn.y() : turn.x();
    pointer_ = event->position();
    if (!(event->modifiers() & Qt::AltModifier) || delta == 0 || !MarkLayerTakesArrowKeys()) {
        event->ignore();
        return;
    }
    const Qt::KeyboardModifiers turning = Qt::AltModifier | Qt::ShiftModifier;
    if ((event->modifiers() & turning) == turning) {
        if (OnTurnMarkLayer)
            OnTurnMarkLayer(delta);
    } else {
        // Only the sign counts: a delta of 120 and one of 15 both grow the layer by 10 view
        // pixels.
        GrowMarkLayer(delta > 0 ? kWheelGrowth : -kWheelGrowth);
    }
    event->accept();
}

void TZoomer::leaveEvent(QEvent* event)
{
    pointer_.reset();
    // A held part keeps its cursor; the repaint hides the handle, since no pointer now lies over
    // the layer.
    if (markHeld_ == TMarkPart::None)
        unsetCursor();
    update();
    QWidget::leaveEvent(event);
}

void TZoomer::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click on the layer is two presses on it, not a command.
    if (MarkLayerPartAt(event->position()) != TMarkPart::None) {
        TakeMarkLayer(event->position());
        event->accept();
        return;
    }
    Fire(OnDblClick);
    QWidget::mouseDoubleClickEvent(event);
}
