#pragma once
// A mark repeated across the whole picture: a grid of copies spaced by
// shares of the mark's own size, every other row shifted along, the grid
// turned by an angle. The grid runs through the mark where its placement
// puts it, and the mark's size follows the picture's shorter side, so the
// pattern relative to the shorter side is the same on every picture.

#include <QPointF>
#include <QSize>
#include <QSizeF>

#include <vector>

struct TTiling {
    bool shown = false; // false: the mark is laid once
    double across = 0.5; // the gap between copies along a row, as a share of the mark's width
    double down = 0.5;   // the gap between rows, as a share of the mark's height
    double rowShift = 0.5; // every other row shifted along by this share of the row's period
    double degrees = 0;  // the grid's rows turned by this angle, clockwise
    friend bool operator==(const TTiling&, const TTiling&) = default;
};

// The distances from one copy to the next along a row and from one row to
// the next, in pixels, for a mark of markSize.
[[nodiscard]] QSizeF TilePeriod(const TTiling& tiling, QSizeF markSize);

// The centres of the copies whose drawing, within reach pixels of its
// centre, meets a picture of the given size: the grid through origin (the
// placed mark's centre), in picture pixels, row by row. Throws
// EPictureError when the copies would be more than 200000.
[[nodiscard]] std::vector<QPointF> TileCentres(const TTiling& tiling, QSizeF markSize, QPointF origin,
                                               QSize picture, double reach);
