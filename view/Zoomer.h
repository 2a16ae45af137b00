#pragma once
// TZoomer: shows one picture scaled by a zoom percentage, shifted by offsets,
// optionally centred and fitted. Every operation updates synchronously and
// keeps the placement in ViewRect/ViewWidth/ViewHeight. Its picture holder
// also reads a file by name. It can show the mark as a layer over the
// picture (TViewMark), which the pointer drags and grows by its handle; a
// drag elsewhere is handed on (OnMouseDown, ...) to pan the picture.

#include "DestRect.h"
#include "ViewMark.h"
#include "ZoomPyramid.h"
#include "picture/io/PictureFile.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

// Where the hint line goes: across the view, under the picture drawn in
// picture where it fits, else as low as the view allows.
[[nodiscard]] QRect HintRect(const QRect& picture, const QRect& view, int lineHeight);

class TZoomer : public QWidget {
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(TZoomer&)>;
    using TMouseEvent = std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)>;
    using TMouseMoveEvent = std::function<void(Qt::KeyboardModifiers, int x, int y)>;

    explicit TZoomer(QWidget* parent = nullptr);
    ~TZoomer() override;

    [[nodiscard]] TPictureFile& Picture() { return picture_; }
    [[nodiscard]] const TPictureFile& Picture() const { return picture_; }
    // Stores a copy of the given picture's graphic.
    void SetPicture(const TPicture& picture) { picture_.Assign(picture); }

    [[nodiscard]] int ZoomPercent() const { return zoom_; }
    void SetZoomPercent(int value);
    [[nodiscard]] int HorzOffset() const { return horzOffset_; }
    void SetHorzOffset(int value) { horzOffset_ = value; }
    [[nodiscard]] int VertOffset() const { return vertOffset_; }
    void SetVertOffset(int value) { vertOffset_ = value; }
    [[nodiscard]] bool Center() const { return center_; }
    void SetCenter(bool value) { SetFlag(center_, value); }
    [[nodiscard]] bool Stretch() const { return stretch_; }
    void SetStretch(bool value) { SetFlag(stretch_, value); }
    [[nodiscard]] bool Transparent() const { return transparent_; }
    void SetTransparent(bool value) { SetFlag(transparent_, value); }
    [[nodiscard]] bool Proportional() const { return proportional_; }
    void SetProportional(bool value) { SetFlag(proportional_, value); }
    [[nodiscard]] bool IncrementalDisplay() const { return incrementalDisplay_; }
    void SetIncrementalDisplay(bool value) { incrementalDisplay_ = value; }
    // Sizing to the picture's natural size; ignored while a layout places the view.
    [[nodiscard]] bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value) { autoSize_ = value; }

    void ZoomBy(int step) { SetZoomPercent(zoom_ + step); }
    void ScrollHorz(int delta);
    void ScrollVert(int delta);
    void ResetOffsets();
    void ResetZoom();
    void ResetView();

    // Works out where the picture goes, keeps it, fires OnResize.
    TRect DestRect();
    // The view update, run on every change of the picture.
    void PictureChanged();
    // The canvas of the picture's bitmap; an empty picture first becomes a
    // bitmap of the view's size. Throws EInvalidOperation for other kinds.
    [[nodiscard]] TCanvas& GetCanvas();

    // A line of text under the picture, shown while the picture that is on
    // show now stays (the start-up picture's hint); any other picture ends it.
    void SetHint(const QString& text);
    [[nodiscard]] const QString& Hint() const { return hint_; }

    [[nodiscard]] const TRect& ViewRect() const { return viewRect_; }
    [[nodiscard]] int ViewWidth() const { return viewWidth_; }
    [[nodiscard]] int ViewHeight() const { return viewHeight_; }
    [[nodiscard]] bool IsOpaque() const { return testAttribute(Qt::WA_OpaquePaintEvent); }

    // The mark as a layer of the view.
    [[nodiscard]] TViewMark& MarkLayer() { return mark_; }
    [[nodiscard]] const TViewMark& MarkLayer() const { return mark_; }
    // Shows the layer at its shown size with its top-left corner at a point
    // of the view; without one where it was, or centred in the view the
    // first time. Hides it.
    void ShowMarkLayer(std::optional<QPointF> topLeftInView = std::nullopt);
    void HideMarkLayer();
    // Where the layer is drawn, in view coordinates (empty while hidden).
    [[nodiscard]] QRectF MarkLayerInView() const;
    // The box the pointer takes the layer by: around a turned mark's drawing.
    [[nodiscard]] QRectF MarkLayerHeldBox() const;
    // The part of the layer under a point of the view.
    [[nodiscard]] TMarkPart MarkLayerPartAt(QPointF inView) const;
    // True while the arrow keys move the layer: it is shown, and the pointer
    // is over it or it was the last thing dragged or chosen.
    [[nodiscard]] bool MarkLayerTakesArrowKeys() const;
    // Moves the layer by a distance in view pixels; grows it by view pixels
    // on its longer side.
    void MoveMarkLayer(QPointF viewDistance);
    // Puts the layer over a rectangle of the view (its top-left corner and width).
    void PlaceMarkLayerOver(const QRectF& inView);
    // Lays the mark over a rectangle of the picture's pixels.
    void PlaceMarkLayerOnPicture(const TRect& onPicture);
    void GrowMarkLayer(double viewPixels);
    // The layer on the picture as far as the view shows it over the picture.
    [[nodiscard]] std::optional<TMarkSeen> MarkLayerSeen() const;
    // The view's own drawing of a rectangle of its area at one device pixel
    // per view pixel: the picture as the view places it, with the layer
    // when asked (without its handle), over black.
    [[nodiscard]] QImage Rendered(const TRect& area, bool withMark);
    // Whether the view's painting shows the layer; off for a capture of the
    // view's drawing, which holds the picture alone.
    void SetPaintsMarkLayer(bool value);

    TNotifyEvent OnZoomImage;
    TNotifyEvent OnScrollImage;
    TNotifyEvent OnResize;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TNotifyEvent OnDblClick;
    // Alt+Shift and the wheel over the layer, or while it takes the keys: the
    // wheel's turn (QWheelEvent::angleDelta), for the mark's owner to turn it.
    std::function<void(int angleDelta)> OnTurnMarkLayer;
    // Where a mark shown by a window of its own lies, in view coordinates,
    // while one is shown: the view paints the rest of a tiled mark's pattern
    // around it (whenever it paints the layer).
    std::function<std::optional<QRectF>()> FloatingMarkInView;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // Draws the picture and, when asked, the layer into a painter set up in
    // view coordinates; clip is the part of the view to draw.
    void DrawView(QPainter& painter, const QRect& clip, bool withMark, bool withHandle);
    [[nodiscard]] QSize PictureSize() const;
    // Takes hold of the layer when the press is on it; false otherwise.
    bool TakeMarkLayer(QPointF at);
    void ShowCursorFor(QPointF at);
    void SetFlag(bool& flag, bool value);
    void Fire(const TNotifyEvent& event)
    {
        if (event)
            event(*this);
    }

    TPictureFile picture_;
    bool stretch_ = false;
    bool center_ = false;
    bool incrementalDisplay_ = false;
    bool transparent_ = false;
    bool drawing_ = false;
    bool proportional_ = false;
    bool autoSize_ = false;
    int zoom_ = 100;
    int horzOffset_ = 0;
    int vertOffset_ = 0;
    ZoomPyramid pyramid_;
    TViewMark mark_;
    bool paintsMark_ = true;
    // The layer's drag: which part is held, where it was taken, the place then.
    TMarkPart markHeld_ = TMarkPart::None;
    QPointF markPressedAt_;
    TLayerPlace markPlaceAtPress_;
    QPointF markHeldFromCorner_;
    std::optional<QPointF> pointer_; // over the view, while it is
    QSize placedPictureSize_;        // the picture size the layer's place refers to
    TRect viewRect_;
    QString hint_;
    const TGraphic* hintFor_ = nullptr;
    int viewWidth_ = 0;
    int viewHeight_ = 0;
};
