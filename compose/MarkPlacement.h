#pragma once
// Where a mark seen over a view lies on the picture the view shows. The view
// draws the whole picture stretched into its ViewRect, whatever the zoom, the
// offsets or the fitting, so ViewRect alone says which picture pixel lies
// under which view pixel.

#include "picture/model/Rect.h"

// The picture pixels under a rectangle of the view's coordinates, for a
// picture of pictureWidth x pictureHeight drawn into viewRect. Each edge is
// mapped on its own and rounded to the nearest pixel (halves away from zero),
// so a corner lands within half a picture pixel of where it was seen. The
// result may reach beyond the picture; empty when viewRect or the picture is.
[[nodiscard]] TRect ViewRectToPicture(const TRect& inView, const TRect& viewRect, int pictureWidth,
                                      int pictureHeight);

// The part of target that lies on a picture of width x height; empty when
// they do not meet.
[[nodiscard]] TRect PartOnPicture(const TRect& target, int width, int height);
