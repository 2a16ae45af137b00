/*
 * Converts the mark layer's place, a top-left corner in picture pixels and a scale in picture
 * pixels per mark pixel, to and from view coordinates, and derives moves, resizes, hit tests and
 * arrow steps from it. The functions that call ScaleOf rely on its picture-to-view ratio; an empty
 * view or picture makes it invalid, and they then return an empty result or the place unchanged.
 * WithScale keeps any new scale large enough that the mark's longer side shows at least
 * kSmallestMarkSide view pixels. A rotated mark is handled through its held box, the upright box
 * around it, which HandleRect and PartAt test against.
 */
#include "MarkLayerGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
// Picture pixels per view pixel, across and down; zero when nothing is shown.
struct TViewScale {
    double x = 0;
    double y = 0;
    [[nodiscard]] bool Valid() const { return x > 0 && y > 0; }
};

[[nodiscard]] TViewScale ScaleOf(const TRect& viewRect, QSize pictureSize)
{
    if (viewRect.IsEmpty() || pictureSize.isEmpty())
        return {};
    // An 800x600 picture in a 400x300 view rect gives 2 picture pixels per view pixel either way.
    return {static_cast<double>(pictureSize.width()) / viewRect.Width(),
            static_cast<double>(pictureSize.height()) / viewRect.Height()};
}

// Halves away from zero, as the rest of the program rounds.
[[nodiscard]] int Rounded(double value) { return static_cast<int>(std::lround(value)); }

// The place with another scale, the top-left corner kept; the longer side
// as the view shows it kept at kSmallestMarkSide or more.
[[nodiscard]] TLayerPlace WithScale(const TLayerPlace& place, QSize markSize, double scale, const TRect& viewRect,
                                    QSize pictureSize)
{
    const TViewScale s = ScaleOf(viewRect, pictureSize);
    const int longer = std::max(markSize.width(), markSize.height());
    if (!s.Valid() || longer <= 0)
        return place;
    // The longer side in view pixels: picture pixels over picture pixels per view pixel.
    const double perView = markSize.width() >= markSize.height() ? s.x : s.y;
    // The scale at which longer * scale / perView equals kSmallestMarkSide; with longer 100 and
    // perView 2 it is kSmallestMarkSide / 50.
    const double smallest = kSmallestMarkSide * perView / longer;
    // The 1e-9 floor keeps the scale above zero whatever the other two are.
    return {place.topLeft, std::max({scale, smallest, 1e-9})};
}
} // namespace

QRectF MarkOnPicture(const TLayerPlace& place, QSize markSize)
{
    // A 200x100 mark at scale 0.5 covers 100x50 picture pixels.
    return {place.topLeft, QSizeF(markSize) * place.scale};
}

QRectF PictureToView(const QRectF& inPicture, const TRect& viewRect, QSize pictureSize)
{
    const TViewScale s = ScaleOf(viewRect, pictureSize);
    if (!s.Valid())
        return {};
    // With 2 picture pixels per view pixel and the view rect's left at 10, picture x 100 shows at
    // view x 60.
    return {QPointF(viewRect.Left + inPicture.left() / s.x, viewRect.Top + inPicture.top() / s.y),
            QSizeF(inPicture.width() / s.x, inPicture.height() / s.y)};
}

QPointF ViewToPicture(QPointF inView, const TRect& viewRect, QSize pictureSize)
{
    const TViewScale s = ScaleOf(viewRect, pictureSize);
    if (!s.Valid())
        return {};
    return {(inView.x() - viewRect.Left) * s.x, (inView.y() - viewRect.Top) * s.y};
}

QRect DevicePixels(const QRectF& inView, double devicePixelRatio)
{
    // Each edge is rounded on its own, so rectangles that share an edge still share it: left 10.3
    // and width 10.4 at ratio 2 give left 21, right 41, width 20.
    const int left = Rounded(inView.left() * devicePixelRatio);
    const int top = Rounded(inView.top() * devicePixelRatio);
    const int right = Rounded((inView.left() + inView.width()) * devicePixelRatio);
    const int bottom = Rounded((inView.top() + inView.height()) * devicePixelRatio);
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

TRect RoundedRect(const QRectF& rect)
{
    // TRect takes right and bottom edges, each rounded from the far side.
    return {Rounded(rect.left()), Rounded(rect.top()), Rounded(rect.left() + rect.width()),
            Rounded(rect.top() + rect.height())};
}

TLayerPlace CentredInView(QSize markSize, const TRect& viewArea, const TRect& viewRect, QSize pictureSize)
{
    // An area from 0 to 400 with a 100-wide mark puts the left at 150.
    const QPointF topLeft((viewArea.Left + viewArea.Right - markSize.width()) / 2.0,
                          (viewArea.Top + viewArea.Bottom - markSize.height()) / 2.0);
    return PlacedInView(topLeft, viewRect, pictureSize);
}

TLayerPlace PlacedInView(QPointF topLeftInView, const TRect& viewRect, QSize pictureSize)
{
    const TViewScale s = ScaleOf(viewRect, pictureSize);
    if (!s.Valid())
        return {};
    // One pixel of the mark as shown takes one view pixel.
    return {ViewToPicture(topLeftInView, viewRect, pictureSize), s.x};
}

TLayerPlace PlaceOver(const TRect& onPicture, QSize markSize)
{
    if (onPicture.IsEmpty() || markSize.isEmpty())
        return {};
    // The width alone sets the scale; the height follows the mark's own aspect.
    return {QPointF(onPicture.Left, onPicture.Top), static_cast<double>(onPicture.Width()) / markSize.width()};
}

TLayerPlace MovedInView(const TLayerPlace& place, QPointF viewDistance, const TRect& viewRect, QSize pictureSize)
{
    const TViewScale s = ScaleOf(viewRect, pictureSize);
    if (!s.Valid())
        return place;
    // View distance times picture pixels per view pixel; the scale stays.
    return {place.topLeft + QPointF(viewDistance.x() * s.x, viewDistance.y() * s.y), place.scale};
}

TLayerPlace KeptOnPicture(const TLayerPlace& place, QSize oldPicture, QSize newPicture)
{
    if (oldPicture.isEmpty() || newPicture.isEmpty())
        return place;
    // A picture going from 400 to 800 wide moves corner x 50 to 100 and doubles the scale; the
    // down ratio only moves y.
    const double across = static_cast<double>(newPicture.width()) / oldPicture.width();
    const double down = static_cast<double>(newPicture.height()) / oldPicture.height();
    return {QPointF(place.topLeft.x() * across, place.topLeft.y() * down), place.scale * across};
}

TLayerPlace PlacedOverView(const QRectF& inView, QSize markSize, const TRect& viewRect, QSize pictureSize)
{
    const TViewScale s = ScaleOf(viewRect, pictureSize);
    if (!s.Valid() || markSize.isEmpty())
        return {};
    // View width over mark width gives view pixels per mark pixel; times s.x gives picture pixels
    // per mark pixel.
    return {ViewToPicture(inView.topLeft(), viewRect, pictureSize), inView.width() / markSize.width() * s.x};
}

TLayerPlace GrownInView(const TLayerPlace& place, QSize markSize, double viewPixels, const TRect& viewRect,
                        QSize pictureSize)
{
    const TViewScale s = ScaleOf(viewRect, pictureSize);
    const int longer = std::max(markSize.width(), markSize.height());
    if (!s.Valid() || longer <= 0)
        return place;
    const double perView = markSize.width() >= markSize.height() ? s.x : s.y;
    // The longer side in view pixels: longer 100, scale 1, perView 2 gives 50, and growing by 10
    // gives scale 1.2. A negative viewPixels shrinks the mark, within WithScale's floor.
    const double shown = longer * place.scale / perView;
    return WithScale(place, markSize, place.scale * (shown + viewPixels) / shown, viewRect, pictureSize);
}

QRectF HeldBox(const QRectF& markInView, double degrees)
{
    if (degrees == 0 || markInView.isEmpty())
        return markInView;
    const double radians = degrees * std::numbers::pi / 180;
    const double c = std::abs(std::cos(radians));
    const double s = std::abs(std::sin(radians));
    // The upright box around the rotated mark, on the same centre; at 90 degrees a 100x40 mark
    // gives a box of about 40x100.
    const QSizeF box(markInView.width() * c + markInView.height() * s, markInView.width() * s + markInView.height() * c);
    return {markInView.center() - QPointF(box.width(), box.height()) / 2, box};
}

TLayerPlace ResizedToPointer(const TLayerPlace& place, QSize markSize, double degrees, QPointF pointerInView,
                             QPointF heldFromCorner, const TRect& viewRect, QSize pictureSize)
{
    const QRectF inView = PictureToView(MarkOnPicture(place, markSize), viewRect, pictureSize);
    if (inView.isEmpty())
        return place;
    const QRectF held = HeldBox(inView, degrees);
    // The box size that puts the held point under the pointer, the grab offset from the corner
    // added back.
    const QPointF wanted = pointerInView + heldFromCorner - held.topLeft();
    // The larger ratio wins, so the box reaches the pointer on both axes: wanted 120x55 for a
    // 100x50 box gives 1.2.
    const double factor = std::max(wanted.x() / held.width(), wanted.y() / held.height());
    TLayerPlace resized = WithScale(place, markSize, place.scale * factor, viewRect, pictureSize);
    // The held box grows by the same factor as the mark; its top-left corner
    // stays, so the mark's own corner moves by the share of the margin
    // between the two.
    const double grown = resized.scale / place.scale;
    const QPointF margin = inView.topLeft() - held.topLeft();
    resized.topLeft = ViewToPicture(held.topLeft() + margin * grown, viewRect, pictureSize);
    return resized;
}

QRectF HandleRect(const QRectF& heldBox)
{
    // At most a third of the box's shorter side, so a small mark keeps a body to grab.
    const double side = std::min(kHandleSide, std::min(heldBox.width(), heldBox.height()) / 3);
    return {heldBox.right() - side, heldBox.bottom() - side, side, side};
}

TMarkPart PartAt(QPointF inView, const QRectF& heldBox)
{
    // QRectF::contains takes the right and bottom edges in; the mark's
    // pixels end before them.
    const auto inside = [&](const QRectF& r) {
        return inView.x() >= r.left() && inView.x() < r.right() && inView.y() >= r.top() && inView.y() < r.bottom();
    };
    if (heldBox.isEmpty() || !inside(heldBox))
        return TMarkPart::None;
    // The handle lies in the box's bottom-right corner, so a point there is the handle, not the
    // body.
    return inside(HandleRect(heldBox)) ? TMarkPart::Handle : TMarkPart::Body;
}

QPoint ArrowStep(int key, Qt::KeyboardModifiers modifiers)
{
    // Without the keypad flag the keypad arrows step like the others; Ctrl, Alt or any other mix
    // gives no step.
    modifiers &= ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier && modifiers != Qt::ShiftModifier)
        return {};
    const int step = modifiers == Qt::ShiftModifier ? 10 : 1;
    switch (key) {
    case Qt::Key_Left: return {-step, 0};
    case Qt::Key_Right: return {step, 0};
    case Qt::Key_Up: return {0, -step};
    case Qt::Key_Down: return {0, step};
    default: return {};
    }
}

QPointF NudgeInView(int key, Qt::KeyboardModifiers modifiers, double devicePixelRatio)
{
    const QPoint step = ArrowStep(key, modifiers);
    // At ratio 2 a plain arrow moves half a view pixel, one device pixel; a ratio of zero or below
    // leaves the step in view pixels.
    return devicePixelRatio > 0 ? QPointF(step) / devicePixelRatio : QPointF(step);
}

std::optional<TMarkSeen> LayerSeenOnPicture(const QRectF& markOnPicture, const TRect& viewArea, const TRect& viewRect,
                                            QSize pictureSize)
{
    // The mark is rounded to whole picture pixels and cut by the part of the picture the view area
    // shows; an empty mark, view part or overlap gives nullopt.
    const TRect mark = RoundedRect(markOnPicture);
    const TRect shownInView = IntersectRect(viewArea, viewRect);
    if (mark.IsEmpty() || shownInView.IsEmpty() || pictureSize.isEmpty())
        return std::nullopt;
    const TRect shown = ViewRectToPicture(shownInView, viewRect, pictureSize.width(), pictureSize.height());
    const TRect seen = PartOnPicture(IntersectRect(mark, shown), pictureSize.width(), pictureSize.height());
    if (seen.IsEmpty())
        return std::nullopt;
    return TMarkSeen{mark, seen};
}
