#pragma once
// TLayeredWindow: a top-level window with the settings of a layered form:
// border style, auto-size, window colour, constant alpha and a colour key.
// The alpha is the window's opacity (shown by the compositing manager); the
// colour key is the window's shape: pixels of the key colour are neither
// drawn nor hit by the mouse. In place of the colour key the window can take
// a shape worked out from its pixels' own alpha; the window has an alpha
// channel of its own, so that a compositing manager shows such pixels
// translucent.

#include "picture/model/Color.h"

#include <QRegion>
#include <QWidget>
#include <functional>
#include <optional>

enum TFormBorderStyle { bsNone, bsSizeable };

class TLayeredWindow : public QWidget {
    Q_OBJECT
public:
    explicit TLayeredWindow(Qt::WindowFlags flags);
    ~TLayeredWindow() override;

    [[nodiscard]] TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle style);
    // With auto-size on, the window's client area fits its child widgets.
    [[nodiscard]] bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);
    void FitToControls();

    [[nodiscard]] TColor Color() const { return color_; }
    void SetColor(TColor color);
    [[nodiscard]] bool AlphaBlend() const { return alphaBlend_; }
    void SetAlphaBlend(bool value);
    [[nodiscard]] int AlphaBlendValue() const { return alphaBlendValue_; }
    void SetAlphaBlendValue(int value);
    [[nodiscard]] TColor TransparentColorValue() const { return transparentColorValue_; }
    void SetTransparentColorValue(TColor color);
    [[nodiscard]] bool TransparentColor() const { return transparentColor_; }
    void SetTransparentColor(bool value);
    // The window colour, the key colour taken from it, and whether the key is
    // on, set together: the shape is worked out once instead of three times.
    void SetColorKey(TColor color, bool keyed);
    // Recomputes the window's shape from what the window draws now.
    void ApplyColorKey();
    // Shapes the window by the region of pixels that show, taken from their
    // own alpha, in place of the colour key; the window's colour is then not
    // filled in, so pixels its controls leave transparent stay so. No region
    // goes back to the colour key.
    void SetAlphaShape(std::optional<QRegion> shape);
    [[nodiscard]] bool AlphaShaped() const { return alphaShape_.has_value(); }

    std::function<void()> OnShow;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ApplyOpacity();
    void SetWindowColour(TColor color);

    TFormBorderStyle borderStyle_ = bsSizeable;
    bool autoSize_ = false;
    TColor color_ = clBtnFace;
    bool alphaBlend_ = false;
    int alphaBlendValue_ = 255;
    TColor transparentColorValue_ = clBlack;
    bool transparentColor_ = false;
    bool keying_ = false;
    std::optional<QRegion> alphaShape_;
};
