#pragma once
// Placement of a zoomed picture in a view: pure arithmetic, no widget.

#include "picture/model/Rect.h"

struct PlacementInput {
    int pictureWidth = 0;   // 0 when there is no graphic
    int pictureHeight = 0;
    int zoomPercent = 100;
    int clientWidth = 0;
    int clientHeight = 0;
    int horzOffset = 0;
    int vertOffset = 0;
    bool stretch = false;
    bool proportional = false;
    bool center = false;
};

// The rectangle, in client coordinates, into which the picture is drawn.
[[nodiscard]] TRect PlacePicture(const PlacementInput& in);

// The part of the picture's pixels that a clip rectangle of the view shows,
// for a picture of pictureSize drawn into dest. Empty when nothing shows.
struct VisiblePart {
    double sourceLeft = 0, sourceTop = 0, sourceWidth = 0, sourceHeight = 0;
    TRect target; // the part of dest inside the clip
};
[[nodiscard]] VisiblePart VisiblePartOf(const TRect& dest, int pictureWidth, int pictureHeight, const TRect& clip);
