#pragma once
// What a full-size apply lays of a mark that a window showed: the part of
// its drawing that was seen. A mark laid once is seen where its box is; a
// turned mark's drawing reaches beyond its box, into the corners of the box
// around it; a tiled mark covers the whole picture, as the batch lays it.

#include "Compositor.h"

// The part of the picture (picture pixels, a picture of the given size) to
// lay a mark placed at target on: seen, the part of the mark's box seen over
// the picture, for a mark laid once upright; the box around a turned mark
// within shown, the part of the picture the view shows; the whole picture
// for a tiled mark.
[[nodiscard]] TRect SeenDrawing(const TMarkSettings& mark, const TRect& target, const TRect& seen,
                                const TRect& shown, QSize picture);
