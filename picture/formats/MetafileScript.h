#pragma once
// What a metafile draws, decoded from its records: a list of drawing
// commands with every size already checked, so that playing it cannot fail.
// Enhanced metafiles and Windows metafiles decode into the same commands.

#include <QImage>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QRgb>
#include <QSizeF>
#include <QString>
#include <QTransform>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

struct MetaPen {
    int style = 0;      // PS_SOLID 0 ... PS_NULL 5, PS_INSIDEFRAME 6
    double width = 0;   // logical units; 0 draws one device pixel wide
    QRgb color = qRgb(0, 0, 0);
};

struct MetaBrush {
    int style = 0;      // BS_SOLID 0, BS_NULL 1, BS_HATCHED 2; patterns draw as solid
    QRgb color = qRgb(255, 255, 255);
    int hatch = 0;
};

struct MetaFont {
    int height = 0;     // logical units; negative: character height, positive: cell height
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int escapement = 0; // tenths of a degree, counter-clockwise
    QString face;
};

// A graphics object of the object table. Kinds the player does not draw with
// (palettes, regions, pattern brushes it cannot show) still take their slot.
struct MetaObject {
    enum class Kind { Pen, Brush, Font, Other } kind = Kind::Other;
    MetaPen pen;
    MetaBrush brush;
    MetaFont font;
};

namespace meta {
inline constexpr std::uint32_t kLowestFreeSlot = 0xFFFFFFFFu; // Windows metafiles: first free index

struct SetMapMode { int mode; };
struct SetWindowOrg { QPointF at; };
struct SetWindowExt { QSizeF size; };
struct SetViewportOrg { QPointF at; };
struct SetViewportExt { QSizeF size; };
struct SetWorldTransform { QTransform transform; };
// mode 1 identity, 2 applied before the current one, 3 after it, 4 replaces it.
struct ModifyWorldTransform { QTransform transform; int mode; };
struct CreateObject { std::uint32_t slot; MetaObject object; };
// Slots with the top bit set name stock objects.
struct SelectObject { std::uint32_t slot; };
struct DeleteObject { std::uint32_t slot; };
struct SetTextColor { QRgb color; };
struct SetBkColor { QRgb color; };
struct SetBkMode { int mode; }; // 1 transparent, 2 opaque
struct SetTextAlign { std::uint32_t align; };
struct SetPolyFillMode { int mode; }; // 1 alternate, 2 winding
struct SaveDC {};
struct RestoreDC { int which; };
struct MoveTo { QPointF at; };
struct LineTo { QPointF at; };
struct Shape {
    enum class Kind { Rectangle, Ellipse, RoundRect } kind;
    QRectF box;
    QSizeF corner;
};
// A part of the ellipse in box, counter-clockwise from the ray through start
// to the ray through end: the curve, closed by its chord, or a pie slice.
// ArcTo also draws a line to the curve's start and moves the current position.
struct Arc {
    enum class Kind { Arc, ArcTo, Chord, Pie } kind;
    QRectF box;
    QPointF start;
    QPointF end;
};
struct Poly {
    enum class Kind { Polyline, Polygon, PolylineTo, Bezier, BezierTo } kind;
    QPolygonF points;
};
struct PolyPoly {
    bool closed;
    std::vector<QPolygonF> polygons;
};
struct Text {
    QPointF at;
    QString text;
    std::optional<QRectF> opaqueBox; // filled with the background colour first
};
// Pixels stretched from `source` (in the image's own top-down pixels) onto dest.
struct Image {
    QRectF dest;
    QImage image;
    QRectF source;
    std::uint32_t rop;
};
// A rectangle filled by a raster operation without source: brush, black or white.
struct PatBlt {
    QRectF dest;
    std::uint32_t rop;
};
// Changes the clip: boxes in logical units, or in the device's pixels for
// regions. Replace with no boxes removes the clip.
struct Clip {
    enum class Mode { Intersect, Exclude, Replace } mode;
    std::vector<QRectF> boxes;
    bool deviceUnits = false;
};
// Figures between Begin and End are collected into a path instead of drawn;
// Fill, Stroke and StrokeAndFill then draw that path and discard it.
struct PathCommand {
    enum class Kind { Begin, End, CloseFigure, Fill, Stroke, StrokeAndFill, Abort } kind;
};
} // namespace meta

using MetaCommand =
    std::variant<meta::SetMapMode, meta::SetWindowOrg, meta::SetWindowExt, meta::SetViewportOrg,
                 meta::SetViewportExt, meta::SetWorldTransform, meta::ModifyWorldTransform, meta::CreateObject,
                 meta::SelectObject, meta::DeleteObject, meta::SetTextColor, meta::SetBkColor, meta::SetBkMode,
                 meta::SetTextAlign, meta::SetPolyFillMode, meta::SaveDC, meta::RestoreDC, meta::MoveTo,
                 meta::LineTo, meta::Shape, meta::Poly, meta::PolyPoly, meta::Text, meta::Image, meta::PatBlt, meta::PathCommand, meta::Clip, meta::Arc>;

struct MetafileScript {
    int width = 0;  // the picture's size in pixels
    int height = 0;
    // The device rectangle that the picture occupies; it is stretched onto
    // the destination of every drawing.
    QRectF deviceFrame;
    // Windows metafiles: the page always maps the window onto deviceFrame,
    // whatever viewport and mapping mode the records set.
    bool windowOnFrame = false;
    QPointF initialWindowOrg;
    QSizeF initialWindowExt{1, 1};
    // Reference device pixels per millimetre, for the metric mapping modes.
    double pixelsPerMmX = 96 / 25.4;
    double pixelsPerMmY = 96 / 25.4;
    std::vector<MetaCommand> commands;
};

// Colour of a COLORREF (red in the low byte); the flag byte is ignored.
[[nodiscard]] inline QRgb FromColorRef(std::uint32_t c)
{
    return qRgb(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}
