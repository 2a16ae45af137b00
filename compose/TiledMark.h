#pragma once
// A tiled mark laid over the picture: one copy of the mark drawn at its
// final size (turned, as MarkLayer draws it), set down on every point of
// the grid (Tiling.h) that reaches the picture.

#include "Compositor.h"

// The tiled mark's layer over the part of a picture of the given size that
// lies within clip, the grid running through the centre of target (where
// the placement puts the mark, at the size it gives it). Empty when nothing
// of it is laid.
[[nodiscard]] TLaidLayer TiledLayer(const TMarkSettings& mark, const TRect& target, const TRect& clip,
                                    QSize picture);

// Lays the tiled mark straight onto the picture's pixels (a 3- or 4-byte
// grid), copy by copy, within clip: the same pixels as TiledLayer laid on,
// without a layer of the picture's size.
void LayTiles(ByteGrid picture, const TMarkSettings& mark, const TRect& target, const TRect& clip);
