#pragma once
// TMarkImage: the control that shows the mark. It keeps the mark at its
// loaded resolution (SourceBitmap) and derives every shown size from it, so
// zooming back and forth never resamples a resampled picture. It drives the
// window that owns it: every picture change makes the owner borderless and
// sized to the picture, and sets the owner's colour key from the picture's
// pixel at (1, 1). A mark with its own alpha, or under the soft key, shows
// each pixel with its own alpha instead: the owner takes its shape from the
// pixels that show. A left-button drag of a few pixels moves the owner
// window; a click leaves it where it is.

#include "LayeredWindow.h"
#include "compose/TextMark.h"
#include "picture/io/PictureFile.h"
#include "picture/model/PixelFormat.h"
#include "picture/model/Rect.h"

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

class IMessageService;
class QWindow;

enum tRgnShape : std::uint8_t { rsEllipse, rsRectangle };

// The bounds of a mark grown by step pixels on its longer side; the shorter
// side keeps the proportions of r (MulDiv rounding). r starts at (0, 0).
[[nodiscard]] TRect ZoomStepRect(const TRect& r, int step);

// The mark shown at width x height, derived from its source at the colour
// depth: halftone stretched. A source with its own alpha keeps it, a reduced
// depth reducing its colours only.
[[nodiscard]] std::unique_ptr<TBitmap> ShownMark(const TBitmap& source, int width, int height, TPixelFormat depth);

// The mark's source at its own size and the colour depth it is shown with,
// as it is composed onto pictures: the colours reduced as the shown copy's
// are, the alpha of a source that has its own kept.
[[nodiscard]] QImage SourceAtDepth(const TBitmap& source, TPixelFormat depth);

class TMarkImage : public QWidget {
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(TMarkImage&)>;
    using TMouseEvent = std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)>;
    using TMouseMoveEvent = std::function<void(Qt::KeyboardModifiers, int x, int y)>;
    // Starts the window manager's move of a window; false when it refuses.
    using TSystemMove = std::function<bool(QWindow&)>;

    TMarkImage(TLayeredWindow& owner, IMessageService& messages);
    ~TMarkImage() override;

    [[nodiscard]] TPicture& Picture() { return picture_; }
    [[nodiscard]] const TPicture& Picture() const { return picture_; }
    [[nodiscard]] TBitmap& SourceBitmap() { return *sourceBitmap_; }

    [[nodiscard]] bool Moveable() const { return moveable_; }
    void SetMoveable(bool value) { moveable_ = value; }
    [[nodiscard]] tRgnShape Shape() const { return shape_; }
    void SetShape(tRgnShape value);
    [[nodiscard]] TPixelFormat ColorDepth() const { return colorDepth_; }
    void SetColorDepth(TPixelFormat value);
    [[nodiscard]] bool Transparent() const { return transparent_; }
    void SetTransparent(bool value);
    // With the key on, pixels near the key colour fade out and edges are
    // un-blended from it, instead of leaving out the key colour alone.
    [[nodiscard]] bool SoftKey() const { return softKey_; }
    void SetSoftKey(bool value);
    // The mark's pixels as drawn with their own alpha (premultiplied), while
    // it shows that way; null while the owner's colour key applies.
    [[nodiscard]] const QImage& AlphaPixels() const { return alphaPixels_; }
    // Where the mark is, in the control's coordinates: the picture's box
    // before it is turned, centred where the turned mark is drawn.
    [[nodiscard]] QRect DrawnRect() const;
    // Where the mark's drawing lies: DrawnRect, or the box around the
    // turned mark about the same centre.
    [[nodiscard]] QRect LayerRect() const;
    // How the mark is drawn beyond its picture: a text (not empty) drawn as
    // outlines at the shown size, and the angle it is turned by, clockwise.
    // The control then shows the compositor's own layer at the shown size.
    void SetLook(const TTextMark& text, double degrees);
    [[nodiscard]] double Degrees() const { return degrees_; }
    [[nodiscard]] int Zoom() const { return zoom_; }
    // While true, the control takes the size of its picture.
    [[nodiscard]] bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value) { autoSize_ = value; }

    // The reaction to every change of the picture and of Shape, ColorDepth
    // and Transparent.
    void PictureChanged();
    // Grows (step > 0) or shrinks the shown mark by step pixels on its
    // longer side, resampled from SourceBitmap at ColorDepth.
    void ZoomBy(int step);
    // Shows the mark at exactly width x height, resampled from SourceBitmap
    // at ColorDepth.
    void ShowAtSize(int width, int height);

    // How a drag asks the window manager to move the owner; the default is
    // QWindow::startSystemMove.
    void SetSystemMove(TSystemMove move) { systemMove_ = std::move(move); }
    // True while the owner follows the mouse because the window manager
    // refused to move it.
    [[nodiscard]] bool FollowingMouse() const { return following_; }

    TNotifyEvent OnShow;
    TNotifyEvent OnPicChange;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TNotifyEvent OnResize;
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void Fire(const TNotifyEvent& event)
    {
        if (event)
            event(*this);
    }
    void KeyFromPicture();
    // The mark as the compositor lays it at the shown size, unfaded: a text
    // drawn as outlines, a turned mark resampled once into its box.
    [[nodiscard]] QImage DrawnLook(const QImage& shown) const;
    // Shows the mark with its own alpha: translucent where the desktop
    // composites, else its pixels that are at least half opaque, opaque.
    void ShowWithOwnAlpha(QImage keyed);
    // How far the pointer moves with the button held before a drag begins.
    static constexpr int kDragDistance = 4;
    void StartDrag(const QPoint& globalPos);
    void EndDrag();

    TLayeredWindow& owner_;
    IMessageService& messages_;
    int zoom_ = 100;
    TPictureFile picture_;
    std::unique_ptr<TBitmap> sourceBitmap_;
    bool moveable_ = false;
    tRgnShape shape_ = rsRectangle;
    TPixelFormat colorDepth_ = pfDevice;
    bool transparent_ = false;
    bool softKey_ = false;
    bool autoSize_ = false;
    TTextMark text_;      // empty text: the mark is its picture
    double degrees_ = 0;
    QImage alphaPixels_;  // premultiplied, while the mark shows with its own alpha
    QImage opaquePixels_; // the same colours opaque, for a desktop that does not composite
    bool composited_ = true;
    TSystemMove systemMove_;
    bool following_ = false;
    bool pressed_ = false;
    bool dragArmed_ = false; // pressed with the left button, not yet moved far enough
    QPoint pressAt_;         // where the press was, in global coordinates
    QPoint grabOffset_;
};
