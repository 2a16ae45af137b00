#pragma once
// Where the mark lies as a layer of the view: pure arithmetic, no widget.
// The mark is kept in picture pixels, so it stays on the same spot of the
// picture whatever the view's zoom, offsets or fitting; the view maps it
// through its ViewRect, the rectangle the whole picture is drawn into. View
// coordinates are the widget's own (logical) pixels; drawing happens in
// device pixels, logical times the device pixel ratio.

#include "compose/MarkPlacement.h"
#include "picture/model/Rect.h"

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <Qt>

#include <cstdint>
#include <optional>

// The mark's place on the picture: its top-left corner in picture pixels and
// how many picture pixels one pixel of the mark as shown takes.
struct TLayerPlace {
    QPointF topLeft;
    double scale = 1;
    friend bool operator==(const TLayerPlace&, const TLayerPlace&) = default;
};

// The parts of the mark that a pointer can take hold of.
enum class TMarkPart : std::uint8_t {
    None,   // not the mark
    Body,   // a drag moves the mark
    Handle, // the corner handle: a drag grows or shrinks the mark
};

// The side of the square at the mark's bottom-right corner that takes hold of
// the handle, in view pixels; a mark smaller than three of them has a handle
// of a third of its shorter side.
inline constexpr double kHandleSide = 14;
// The mark is never made smaller than this on its longer side, in view pixels.
inline constexpr double kSmallestMarkSide = 16;

// The mark's rectangle in picture pixels, for a mark shown at markSize.
[[nodiscard]] QRectF MarkOnPicture(const TLayerPlace& place, QSize markSize);

// A rectangle or point of picture pixels in view coordinates and back, for a
// picture of pictureSize drawn into viewRect. Nothing (an empty rectangle, the
// origin) when the picture or viewRect is empty.
[[nodiscard]] QRectF PictureToView(const QRectF& inPicture, const TRect& viewRect, QSize pictureSize);
[[nodiscard]] QPointF ViewToPicture(QPointF inView, const TRect& viewRect, QSize pictureSize);

// The device pixels a rectangle of view coordinates covers at the device
// pixel ratio: each edge scaled and rounded to the nearest device pixel, so
// that neighbouring rectangles neither overlap nor leave a gap.
[[nodiscard]] QRect DevicePixels(const QRectF& inView, double devicePixelRatio);

// A rectangle of picture pixels rounded to whole pixels, each edge to the
// nearest (halves away from zero).
[[nodiscard]] TRect RoundedRect(const QRectF& rect);

// The mark shown at markSize view pixels, centred in the view's area over a
// picture of pictureSize drawn into viewRect.
[[nodiscard]] TLayerPlace CentredInView(QSize markSize, const TRect& viewArea, const TRect& viewRect,
                                        QSize pictureSize);

// The mark put with its top-left corner at a point of the view, at markSize
// view pixels; the way a mark seen at a place of the view comes into it.
[[nodiscard]] TLayerPlace PlacedInView(QPointF topLeftInView, const TRect& viewRect, QSize pictureSize);

// The place moved by a distance in view pixels.
[[nodiscard]] TLayerPlace MovedInView(const TLayerPlace& place, QPointF viewDistance, const TRect& viewRect,
                                      QSize pictureSize);

// The place that lays a mark shown at markSize over a rectangle of picture
// pixels: its top-left corner there, scaled to the rectangle's width (a
// placement keeps the mark's proportions, so the height follows).
[[nodiscard]] TLayerPlace PlaceOver(const TRect& onPicture, QSize markSize);

// The place on a picture that replaces one of another size: the same place
// and size relative to the picture's width and height, so that a picture
// made from the view ("Apply mark to image", "Resize image") has the mark
// where the view showed it, and the next file has it at the same spot.
[[nodiscard]] TLayerPlace KeptOnPicture(const TLayerPlace& place, QSize oldPicture, QSize newPicture);

// The place that shows the mark over a rectangle of the view, by its
// top-left corner and width.
[[nodiscard]] TLayerPlace PlacedOverView(const QRectF& inView, QSize markSize, const TRect& viewRect,
                                         QSize pictureSize);

// The place grown (positive) or shrunk by viewPixels on the mark's longer
// side as the view shows it, its proportions and top-left corner kept. It is
// not made smaller than kSmallestMarkSide.
[[nodiscard]] TLayerPlace GrownInView(const TLayerPlace& place, QSize markSize, double viewPixels,
                                      const TRect& viewRect, QSize pictureSize);

// The box a pointer takes a mark by: for a mark turned by degrees, the box
// around its drawing, about the same centre; else the mark's own rectangle.
[[nodiscard]] QRectF HeldBox(const QRectF& markInView, double degrees);

// The place whose handle follows the pointer: the mark, turned by degrees,
// grows or shrinks keeping its proportions and the top-left corner of the
// box it is held by (HeldBox), until that box's bottom-right corner is as
// far across or down as the pointer (whichever takes the larger mark), less
// the distance between the corner and the point the handle was taken at.
[[nodiscard]] TLayerPlace ResizedToPointer(const TLayerPlace& place, QSize markSize, double degrees,
                                           QPointF pointerInView, QPointF heldFromCorner, const TRect& viewRect,
                                           QSize pictureSize);

// Which part of a mark held by heldBox (HeldBox) lies under a point of the view.
[[nodiscard]] TMarkPart PartAt(QPointF inView, const QRectF& heldBox);

// The handle's square at the bottom-right corner of the box a mark is held
// by, in view coordinates.
[[nodiscard]] QRectF HandleRect(const QRectF& heldBox);

// How far the arrow keys move a mark: one pixel, ten with Shift; nothing for
// other keys and other modifiers.
[[nodiscard]] QPoint ArrowStep(int key, Qt::KeyboardModifiers modifiers);

// The arrow keys' step for the layer in view coordinates: one or ten device
// pixels, the smallest step the screen shows.
[[nodiscard]] QPointF NudgeInView(int key, Qt::KeyboardModifiers modifiers, double devicePixelRatio);

// The mark of the layer on the picture, as far as the view shows it: the
// whole mark rounded to picture pixels, and its part that lies over the
// picture within the view's area. Nothing when no part of it does.
[[nodiscard]] std::optional<TMarkSeen> LayerSeenOnPicture(const QRectF& markOnPicture, const TRect& viewArea,
                                                          const TRect& viewRect, QSize pictureSize);
