/*
 * Turns metafile numbers into the objects and Qt styles the player uses: StockObject builds pen,
 * brush or font descriptions for stock indexes, and PenStyleOf and HatchOf map stored style
 * numbers to Qt's enums.
 */
#include "MetafileObjects.h"

// The stock objects that slots with the top bit set name.
std::optional<MetaObject> StockObject(std::uint32_t index)
{
    MetaObject o;
    const auto brush = [&o](int style, int grey) {
        o.kind = MetaObject::Kind::Brush;
        o.brush.style = style;
        o.brush.color = qRgb(grey, grey, grey);
    };
    const auto pen = [&o](int style, int grey) {
        o.kind = MetaObject::Kind::Pen;
        o.pen.style = style;
        o.pen.color = qRgb(grey, grey, grey);
    };
    switch (index) {
    // Indexes 0 to 4 are solid brushes in greys from white to black; 5 has brush style 1, which
    // the player draws as no brush.
    case 0: brush(0, 255); break;
    case 1: brush(0, 192); break;
    case 2: brush(0, 128); break;
    case 3: brush(0, 64); break;
    case 4: brush(0, 0); break;
    case 5: brush(1, 0); break;
    case 6: pen(0, 255); break;
    // Pen style 5 is the one PenStyleOf maps to Qt::NoPen, so this stock pen draws nothing.
    case 7: pen(0, 0); break;
    case 8: pen(5, 0); break;
    // Font stock objects set only their kind; the font fields keep MetaObject's defaults.
    case 10: case 11: case 12: case 13: case 14: case 16: case 17:
        o.kind = MetaObject::Kind::Font;
        break;
    default: return std::nullopt;
    }
    return o;
}

Qt::PenStyle PenStyleOf(int style)
{
    // Only the low four bits choose the pattern; any value not listed, including 0, gives a solid
    // line.
    switch (style & 0x0F) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    case 5: return Qt::NoPen;
    default: return Qt::SolidLine;
    }
}

Qt::BrushStyle HatchOf(int hatch)
{
    switch (hatch) {
    case 0: return Qt::HorPattern;
    case 1: return Qt::VerPattern;
    case 2: return Qt::FDiagPattern;
    case 3: return Qt::BDiagPattern;
    case 4: return Qt::CrossPattern;
    // Any hatch number not listed, negative or above 4, falls back to the diagonal cross.
    default: return Qt::DiagCrossPattern;
    }
}
