#pragma once
// TViewMark: the mark as a layer of the view ("Mark inside the view"). It
// holds how the mark looks (the compositor's settings, which the mark window
// owns and hands over) and where it lies on the picture, in picture pixels;
// it draws itself with the compositor's own layer, so the view shows what the
// applies lay on the picture. The view feeds it the pointer and its
// placement of the picture; it never touches a window.

#include "MarkLayerGeometry.h"
#include "compose/Compositor.h"

#include <QImage>
#include <QPoint>
#include <QSize>

#include <functional>

class QPainter;

class TViewMark {
public:
    // How the mark looks, and its size as shown in the mark window, which is
    // the size it takes in the view at place scale 1 and 100 %.
    void SetMark(TMarkSettings settings, QSize shownSize);
    [[nodiscard]] const TMarkSettings& Settings() const { return settings_; }
    [[nodiscard]] QSize ShownSize() const { return shownSize_; }

    [[nodiscard]] bool Shown() const { return shown_; }
    void SetShown(bool shown);
    [[nodiscard]] const TLayerPlace& Place() const { return place_; }
    void SetPlace(const TLayerPlace& place)
    {
        place_ = place;
        placed_ = true;
    }
    // False until the mark was first given a place.
    [[nodiscard]] bool Placed() const { return placed_; }
    // Where the mark lies on the picture, in picture pixels.
    [[nodiscard]] QRectF OnPicture() const { return MarkOnPicture(place_, shownSize_); }

    // The mark takes the arrow keys after it was dragged or chosen, until
    // the picture is taken hold of instead.
    [[nodiscard]] bool Selected() const { return selected_; }
    void SetSelected(bool selected) { selected_ = selected; }

    // Draws the mark, the part over the picture (viewRect) only, at the
    // painter's device pixel ratio; with the handle when asked.
    void Paint(QPainter& painter, const TRect& viewRect, QSize pictureSize, bool withHandle);
    // For a tiled mark shown by another window at markInView (view
    // coordinates): the other copies of its pattern over the picture drawn
    // into viewRect, so that the view and that window together show the
    // pattern as it is burnt in.
    void PaintCopiesAround(QPainter& painter, const TRect& viewRect, const QRectF& markInView);

private:
    // The compositor's layer for a mark of a size in device pixels (turned,
    // the box around it), made again only when the size or the mark changes:
    // dragging redraws nothing of the mark.
    [[nodiscard]] const QImage& LayerAt(QSize devicePixels);
    // A tiled mark's copies over the picture drawn into viewRect, the grid
    // through the mark at device (device pixels), each drawn by drawAt at
    // its corner in device pixels; all but the copy at device itself when
    // leaveOutTheMark.
    void PaintCopies(QPainter& painter, const TRect& viewRect, const QRect& device, double ratio,
                     const std::function<void(QPoint)>& drawAt, bool leaveOutTheMark);

    TMarkSettings settings_;
    QSize shownSize_;
    TLayerPlace place_;
    bool placed_ = false;
    bool shown_ = false;
    bool selected_ = false;
    QImage layer_;
};
