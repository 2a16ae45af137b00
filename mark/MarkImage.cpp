#include "MarkImage.h"

#include "KeyRegion.h"
#include "compose/Compositor.h"
#include "compose/MarkKey.h"
#include "gui/DesktopCompositing.h"
#include "gui/MessageService.h"
#include "picture/raster/AlphaPixels.h"
#include "picture/raster/raster.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>
#include <exception>

TRect ZoomStepRect(const TRect& r, int step)
{
    return FitToLongerSide(r.Right, r.Bottom, std::max(r.Right, r.Bottom) + step);
}

std::unique_ptr<TBitmap> ShownMark(const TBitmap& source, int width, int height, TPixelFormat depth)
{
    if (!source.HasAlphaChannel()) {
        std::unique_ptr<TBitmap> work = GraphicToBitmap(&source, true);
        ResizeGraphicToRect(*work, TRect{0, 0, width, height}, TResampleFilter::Halftone);
        work->SetPixelFormat(depth);
        return work;
    }
    QImage pixels = source.Width() == width && source.Height() == height
        ? source.Image()
        : HalftoneKeepingAlpha(source.Image(), width, height);
    if (depth == pf1bit || depth == pf4bit || depth == pf8bit)
        pixels = ReducedColoursKeepingAlpha(pixels);
    auto work = std::make_unique<TBitmap>();
    work->SetImageKeepingAlpha(std::move(pixels));
    return work;
}

QImage SourceAtDepth(const TBitmap& source, TPixelFormat depth)
{
    if (depth != pf1bit && depth != pf4bit && depth != pf8bit)
        return source.Image();
    if (source.HasAlphaChannel())
        return ReducedColoursKeepingAlpha(source.Image());
    const std::unique_ptr<TBitmap> work = GraphicToBitmap(&source, true);
    work->SetPixelFormat(depth);
    return work->Image().convertToFormat(QImage::Format_RGB32);
}

namespace {
// The colours of premultiplied pixels, straight and opaque.
[[nodiscard]] QImage OpaqueColours(const QImage& premultiplied)
{
    QImage colours = premultiplied.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < colours.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(colours.scanLine(y));
        for (int x = 0; x < colours.width(); ++x)
            row[x] |= 0xFF000000u;
    }
    colours.reinterpretAsFormat(QImage::Format_RGB32);
    return colours;
}

// Where a mark of width x height at (0, 0) is drawn turned by degrees: the
// box around it, about the same centre, as the compositor places it.
[[nodiscard]] QRect TurnedBox(int width, int height, double degrees)
{
    TMarkSettings turned;
    turned.degrees = degrees;
    return DrawnRect(turned, TRect{0, 0, width, height}).ToQRect();
}

[[nodiscard]] bool DesktopShowsTranslucency() { return DesktopCompositing() != TDesktopCompositing::NotComposited; }
} // namespace

TMarkImage::TMarkImage(TLayeredWindow& owner, IMessageService& messages)
    : QWidget(&owner), owner_(owner), messages_(messages), sourceBitmap_(NewBitmap32()),
      systemMove_([](QWindow& window) { return window.startSystemMove(); })
{
    setObjectName(QStringLiteral("MarkImage"));
    picture_.OnChange = [this] { PictureChanged(); };
    owner_.OnShow = [this] {
        // The compositing manager may have come or gone while the mark was hidden.
        if (!alphaPixels_.isNull() && composited_ != DesktopShowsTranslucency())
            ShowWithOwnAlpha(alphaPixels_);
        Fire(OnShow);
    };
}

TMarkImage::~TMarkImage()
{
    EndDrag();
    picture_.OnChange = nullptr;
    owner_.OnShow = nullptr;
}

void TMarkImage::SetShape(tRgnShape value)
{
    if (value == shape_)
        return;
    shape_ = value;
    PictureChanged();
}

void TMarkImage::SetColorDepth(TPixelFormat value)
{
    if (value == colorDepth_)
        return;
    colorDepth_ = value;
    PictureChanged();
}

void TMarkImage::SetTransparent(bool value)
{
    if (value == transparent_)
        return;
    transparent_ = value;
    PictureChanged();
}

void TMarkImage::SetSoftKey(bool value)
{
    if (value == softKey_)
        return;
    softKey_ = value;
    PictureChanged();
}

void TMarkImage::PictureChanged()
{
    if (!picture_.Graphic()) {
        owner_.SetBorderStyle(bsSizeable);
        return;
    }
    if (!isEnabled())
        return;
    owner_.SetBorderStyle(bsNone);
    owner_.SetAutoSize(true);
    move(0, 0);
    if (autoSize_)
        resize(TurnedBox(picture_.Width(), picture_.Height(), degrees_).size());
    owner_.FitToControls();
    update();
    try {
        if (!dynamic_cast<const TBitmap*>(picture_.Graphic())) {
            // Another kind of picture is shown as its bitmap; storing the
            // bitmap runs this reaction once more, nested.
            TPictureFile copy;
            copy.SetGraphic(picture_.Graphic());
            const std::unique_ptr<TBitmap> converted = GraphicToBitmap(copy.Graphic(), true);
            picture_.SetGraphic(converted.get());
        }
        if (sourceBitmap_->Empty())
            sourceBitmap_->Assign(picture_.Bitmap());
        KeyFromPicture();
    } catch (const std::exception&) {
        messages_.ShowMessage(QStringLiteral("Not a good graphic!"));
    }
    Fire(OnPicChange);
}

void TMarkImage::KeyFromPicture()
{
    // The key colour is the picture's second pixel of its second row. A
    // picture too small to have one keys nothing out; a picture with its own
    // alpha needs no key.
    const QImage& shown = picture_.Bitmap().Image();
    if (!text_.text.isEmpty() || degrees_ != 0) {
        ShowWithOwnAlpha(DrawnLook(shown));
        return;
    }
    const TMarkKey key = KeyFor(shown, transparent_, softKey_);
    if (key.mode == TKeyMode::Soft || HasTranslucentPixels(shown)) {
        ShowWithOwnAlpha(KeyedMark(shown, key));
        return;
    }
    alphaPixels_ = QImage();
    opaquePixels_ = QImage();
    owner_.SetAlphaShape(std::nullopt);
    const bool keyed = key.mode == TKeyMode::Exact;
    owner_.SetColorKey(keyed ? ColorFromRgb(key.colour) : clBtnFace, keyed);
}

QImage TMarkImage::DrawnLook(const QImage& shown) const
{
    TMarkSettings look;
    look.degrees = degrees_;
    if (text_.text.isEmpty()) {
        look.source = SourceAtDepth(*sourceBitmap_, colorDepth_);
        look.key = KeyFor(shown, transparent_, softKey_);
    } else {
        look.text = text_;
        look.source = shown;
    }
    return MarkLayer(look, shown.width(), shown.height());
}

void TMarkImage::SetLook(const TTextMark& text, double degrees)
{
    if (text == text_ && degrees == degrees_)
        return;
    text_ = text;
    degrees_ = degrees;
    PictureChanged();
}

void TMarkImage::ShowWithOwnAlpha(QImage keyed)
{
    composited_ = DesktopShowsTranslucency();
    alphaPixels_ = std::move(keyed);
    opaquePixels_ = composited_ ? QImage() : OpaqueColours(alphaPixels_);
    owner_.SetAlphaShape(AlphaRegion(alphaPixels_, composited_ ? 1 : 128));
    owner_.SetColorKey(clBtnFace, false);
    update();
}

void TMarkImage::ZoomBy(int step)
{
    const TBitmap& shown = picture_.Bitmap();
    if (shown.Empty())
        return;
    zoom_ += step;
    const TRect bounds = ZoomStepRect(TRect{0, 0, shown.Width(), shown.Height()}, step);
    const std::unique_ptr<TBitmap> work = ShownMark(*sourceBitmap_, bounds.Width(), bounds.Height(), colorDepth_);
    picture_.SetGraphic(work.get());
    PictureChanged();
}

void TMarkImage::ShowAtSize(int width, int height)
{
    const TBitmap& shown = picture_.Bitmap();
    if (shown.Empty() || width <= 0 || height <= 0)
        return;
    zoom_ += std::max(width, height) - std::max(shown.Width(), shown.Height());
    const std::unique_ptr<TBitmap> work = ShownMark(*sourceBitmap_, width, height, colorDepth_);
    picture_.SetGraphic(work.get());
    PictureChanged();
}

QRect TMarkImage::LayerRect() const
{
    // The turned box as the compositor places it around the mark's box.
    const QRect drawn = TurnedBox(picture_.Width(), picture_.Height(), degrees_);
    QRect dest(QPoint(), drawn.size());
    dest.moveCenter(rect().center());
    return dest;
}

QRect TMarkImage::DrawnRect() const
{
    const QRect drawn = TurnedBox(picture_.Width(), picture_.Height(), degrees_);
    return {LayerRect().topLeft() - drawn.topLeft(), QSize(picture_.Width(), picture_.Height())};
}

void TMarkImage::paintEvent(QPaintEvent*)
{
    const TGraphic* graphic = picture_.Graphic();
    if (!graphic || graphic->Empty())
        return;
    QPainter painter(this);
    if (!alphaPixels_.isNull()) {
        // The pixels replace the window's own: where they are transparent,
        // what lies below the window shows.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        const QImage& pixels = composited_ ? alphaPixels_ : opaquePixels_;
        painter.drawImage(QRect(LayerRect().topLeft(), pixels.size()), pixels);
        return;
    }
    graphic->Draw(painter, DrawnRect());
}

void TMarkImage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    owner_.FitToControls();
    Fire(OnResize);
}

void TMarkImage::mousePressEvent(QMouseEvent* event)
{
    pressed_ = true;
    // A drag begins once the pointer has moved a few pixels with the button
    // held; a click leaves the window where it is.
    dragArmed_ = moveable_ && event->button() == Qt::LeftButton;
    pressAt_ = event->globalPosition().toPoint();
    if (OnMouseDown)
        OnMouseDown(event->button(), event->modifiers(), event->position().toPoint().x(),
                    event->position().toPoint().y());
}

void TMarkImage::StartDrag(const QPoint& globalPos)
{
    dragArmed_ = false;
    // The window manager moves the window with the pointer from where it is
    // now: the few pixels that began the drag are not made up, since a move
    // of the window while the window manager starts its own is lost.
    QWindow* handle = window()->windowHandle();
    if (handle && systemMove_ && systemMove_(*handle))
        return;
    // Following the mouse, the window first catches up with the pointer, so
    // that the mark stays under it where it was taken.
    window()->move(window()->pos() + (globalPos - pressAt_));
    // The window manager does not move the window: it follows the mouse
    // until the button is released.
    following_ = true;
    grabOffset_ = globalPos - window()->pos();
    QGuiApplication::setOverrideCursor(Qt::PointingHandCursor);
}

void TMarkImage::EndDrag()
{
    if (!following_)
        return;
    following_ = false;
    QGuiApplication::restoreOverrideCursor();
}

void TMarkImage::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->globalPosition().toPoint();
    if (dragArmed_ && (event->buttons() & Qt::LeftButton) && (at - pressAt_).manhattanLength() >= kDragDistance)
        StartDrag(at);
    if (following_)
        window()->move(event->globalPosition().toPoint() - grabOffset_);
    if (OnMouseMove)
        OnMouseMove(event->modifiers(), event->position().toPoint().x(), event->position().toPoint().y());
}

void TMarkImage::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        dragArmed_ = false;
        EndDrag();
    }
    if (OnMouseUp)
        OnMouseUp(event->button(), event->modifiers(), event->position().toPoint().x(),
                  event->position().toPoint().y());
    const bool clicked = pressed_ && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (clicked)
        Fire(OnClick);
}

void TMarkImage::mouseDoubleClickEvent(QMouseEvent* event)
{
    QWidget::mouseDoubleClickEvent(event);
    Fire(OnDblClick);
}

void TMarkImage::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    Fire(OnMouseEnter);
}

void TMarkImage::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    Fire(OnMouseLeave);
}
