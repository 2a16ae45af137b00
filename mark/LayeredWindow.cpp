#include "LayeredWindow.h"

#include "KeyRegion.h"

#include <QImage>
#include <QPalette>
#include <QScopedValueRollback>

TLayeredWindow::TLayeredWindow(Qt::WindowFlags flags) : QWidget(nullptr, flags)
{
    // A window with an alpha channel, chosen before the native window exists:
    // pixels the window leaves transparent show what lies below.
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(true);
    borderStyle_ = flags.testFlag(Qt::FramelessWindowHint) ? bsNone : bsSizeable;
    SetColor(color_);
}

TLayeredWindow::~TLayeredWindow()
{
    // Controls that refer back to this window go while it is still whole.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete child;
}

void TLayeredWindow::SetBorderStyle(TFormBorderStyle style)
{
    if (style == borderStyle_)
        return;
    borderStyle_ = style;
    // A new set of window flags re-creates the native window, which hides it.
    const bool shown = isVisible();
    setWindowFlag(Qt::FramelessWindowHint, style == bsNone);
    if (style == bsSizeable) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        FitToControls();
    }
    if (shown)
        show();
}

void TLayeredWindow::SetAutoSize(bool value)
{
    if (value == autoSize_)
        return;
    autoSize_ = value;
    if (autoSize_) {
        FitToControls();
    } else {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

void TLayeredWindow::FitToControls()
{
    if (!autoSize_ || borderStyle_ == bsSizeable)
        return;
    QRect used;
    for (const QObject* child : children())
        if (const auto* widget = qobject_cast<const QWidget*>(child); widget && !widget->isWindow())
            used |= widget->geometry();
    const QSize size(std::max(used.right() + 1, 1), std::max(used.bottom() + 1, 1));
    if (size != this->size() || minimumSize() != size || maximumSize() != size)
        setFixedSize(size);
}

void TLayeredWindow::SetColor(TColor color)
{
    SetWindowColour(color);
    ApplyColorKey();
}

void TLayeredWindow::SetWindowColour(TColor color)
{
    color_ = color;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ToQColor(color));
    setPalette(pal);
}

void TLayeredWindow::SetColorKey(TColor color, bool keyed)
{
    SetWindowColour(color);
    transparentColorValue_ = color;
    transparentColor_ = keyed;
    ApplyColorKey();
}

void TLayeredWindow::SetAlphaBlend(bool value)
{
    alphaBlend_ = value;
    ApplyOpacity();
}

void TLayeredWindow::SetAlphaBlendValue(int value)
{
    alphaBlendValue_ = std::clamp(value, 0, 255);
    ApplyOpacity();
}

void TLayeredWindow::ApplyOpacity() { setWindowOpacity(alphaBlend_ ? alphaBlendValue_ / 255.0 : 1.0); }

void TLayeredWindow::SetTransparentColorValue(TColor color)
{
    transparentColorValue_ = color;
    ApplyColorKey();
}

void TLayeredWindow::SetTransparentColor(bool value)
{
    transparentColor_ = value;
    ApplyColorKey();
}

void TLayeredWindow::ApplyColorKey()
{
    // Drawing the controls sends the window its pending resize, which asks
    // for the key again; the outer call finishes the work.
    if (keying_)
        return;
    const QScopedValueRollback guard(keying_, true);
    if (alphaShape_) {
        // An empty region would remove the shape; a region outside the
        // window keeps every pixel out.
        setMask(alphaShape_->isEmpty() ? QRegion(-1, -1, 1, 1) : *alphaShape_);
        return;
    }
    if (!transparentColor_) {
        if (!mask().isEmpty())
            clearMask();
        return;
    }
    // What the window draws, in its own pixels: its colour, its controls over
    // it. The controls are drawn one by one, so the present shape does not
    // clip what is drawn.
    QImage drawn(size(), QImage::Format_RGB32);
    drawn.fill(ToQColor(color_));
    for (QObject* child : children())
        if (auto* widget = qobject_cast<QWidget*>(child); widget && !widget->isWindow() && !widget->isHidden())
            widget->render(&drawn, widget->pos());
    QRegion shape = KeyedRegion(drawn, ToQRgb(transparentColorValue_));
    // An empty region would remove the shape; a region outside the window
    // keys out every pixel.
    if (shape.isEmpty())
        shape = QRegion(-1, -1, 1, 1);
    setMask(shape);
}

void TLayeredWindow::SetAlphaShape(std::optional<QRegion> shape)
{
    if (!shape && !alphaShape_)
        return;
    alphaShape_ = std::move(shape);
    setAutoFillBackground(!alphaShape_);
    ApplyColorKey();
}

void TLayeredWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (OnShow)
        OnShow();
}

void TLayeredWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ApplyColorKey();
}
