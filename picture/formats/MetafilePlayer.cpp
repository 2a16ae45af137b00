/*
 * Plays a decoded metafile script onto a QPainter, scaled so the script's device frame fills the
 * destination rectangle. PlayMetafile saves the painter, clips it to the destination and runs a
 * Player, which visits the commands in order and keeps a device-context state (mapping, world
 * transform, selected pen, brush and font, colours, current position, clip) that later commands
 * read. Each drawing maps its logical box through the world, page and output transforms, is
 * skipped when that box lands far beyond the destination, and is charged against a pixel budget
 * whose overrun ends playing with EInvalidGraphic. Commands between a path's begin and end add to
 * that path instead of drawing.
 */
#include "MetafilePlayer.h"

#include "EmfRecords.h"
#include "MetafileObjects.h"
#include "picture/model/Error.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

namespace {
// Geometry reaching this far beyond the destination, in multiples of its
// larger side, is damage rather than drawing: skipping it keeps the
// rasteriser and the dasher from working on lines millions of pixels long.
constexpr double kReachFactor = 8;
// The fixed part of the reach, so that even a tiny destination tolerates geometry a fair way
// beyond its edges.
constexpr double kReachMargin = 4096;
// SaveDC records beyond this many stored states are ignored rather than growing the stack.
constexpr int kMaxSavedStates = 1024;
// Text whose mapped height is above this many pixels is not drawn at all.
constexpr double kMaxFontPixels = 4096;
// The painter refuses wider pens.
constexpr double kMaxPenWidth = 32767;
// Clip shapes built from more pieces than this are damage; they stay as they are.
constexpr int kMaxClipElements = 4096;
// A clip record with more boxes than this is reduced to the one box bounding all of them.
constexpr std::size_t kMaxClipBoxes = 256;
// How many times all drawings together may cover the destination. Real
// drawings paint most pixels a few times (a background, shapes, outlines,
// text); 64 layers over the whole frame is far beyond any of them.
constexpr double kWorkPerPixel = 64;

// The state that records change and drawings read; SaveDC copies it whole and RestoreDC puts a
// copy back. Until records set their own values it maps logical units one to one, paints
// backgrounds opaque in white (bkMode 2) and fills polygons odd-even (polyFillMode 1).
struct DcState {
    int mapMode = MM_TEXT;
    QPointF windowOrg;
    QSizeF windowExt{1, 1};
    QPointF viewportOrg;
    QSizeF viewportExt{1, 1};
    QTransform world;
    MetaPen pen;
    MetaBrush brush;
    MetaFont font;
    QRgb textColor = qRgb(0, 0, 0);
    QRgb bkColor = qRgb(255, 255, 255);
    int bkMode = 2;
    std::uint32_t textAlign = 0;
    int polyFillMode = 1;
    QPointF current;
    // Where drawing may go besides the destination, in the painter's coordinates.
    std::optional<QPainterPath> clip;
};

// Whether a box in the painter's coordinates lies near enough to dest to draw.
[[nodiscard]] bool Reasonable(const QRectF& box, const QRect& dest)
{
    // The reach grows with dest: a 1000x600 dest allows 8*1000+4096 = 12096 pixels beyond each of
    // its edges.
    const double reach = kReachFactor * std::max(dest.width(), dest.height()) + kReachMargin;
    // Compared edge by edge: a line's box has no area, which QRectF::contains refuses.
    return box.left() >= dest.left() - reach && box.right() <= dest.left() + dest.width() + reach &&
           box.top() >= dest.top() - reach && box.bottom() <= dest.top() + dest.height() + reach;
}

class Player {
public:
    // The caller's transform and clip are captured before anything here changes them, because Use
    // and ApplyClip rebuild the painter's state from them each time.
    Player(const MetafileScript& script, QPainter& painter, const QRect& dest)
        : script_(script), painter_(painter), dest_(dest), base_(painter.transform()), baseClip_(painter.clipPath())
    {
        const QRectF f = script.deviceFrame;
        // output_ maps the device frame onto dest: a frame at (100,100) sized 200x100 drawn into a
        // 400x200 dest at (0,0) scales by 2 both ways and sends (300,200) to (400,200). A frame
        // side below 1 counts as 1, so an empty frame never divides by zero.
        output_ = QTransform::fromTranslate(-f.left(), -f.top()) *
                  QTransform::fromScale(dest.width() / std::max(1.0, f.width()),
                                        dest.height() / std::max(1.0, f.height())) *
                  QTransform::fromTranslate(dest.left(), dest.top());
        // When the script's window sits on the frame, the window comes from the script and the
        // viewport is pinned to the frame; the SetMapMode and SetViewport handlers then leave
        // those fields alone, though window records still change the window.
        if (script.windowOnFrame) {
            dc_.mapMode = MM_ANISOTROPIC;
            dc_.windowOrg = script.initialWindowOrg;
            dc_.windowExt = script.initialWindowExt;
            dc_.viewportOrg = f.topLeft();
            dc_.viewportExt = f.size();
        }
    }

    void Play()
    {
        // Each Do overload handles one command alternative; a throw from Charge stops the loop,
        // leaving what was drawn so far.
        for (const MetaCommand& command : script_.commands)
            std::visit([this](const auto& c) { Do(c); }, command);
    }

private:
    // Window-to-viewport mapping: subtract the window origin, scale, add the viewport origin.
    // Metric and English modes scale by pixels per millimetre and negate y so logical y grows
    // upward; MM_LOMETRIC at 4 pixels per mm gives sx 0.4 and sy -0.4. MM_ISOTROPIC is scaled per
    // axis exactly like MM_ANISOTROPIC, and a zero window extent leaves that axis at scale 1.
    [[nodiscard]] QTransform Page() const
    {
        const double dpmX = script_.pixelsPerMmX;
        const double dpmY = script_.pixelsPerMmY;
        double sx = 1, sy = 1;
        switch (dc_.mapMode) {
        case MM_LOMETRIC: sx = dpmX / 10; sy = -dpmY / 10; break;
        case MM_HIMETRIC: sx = dpmX / 100; sy = -dpmY / 100; break;
        case MM_LOENGLISH: sx = dpmX * 0.254; sy = -dpmY * 0.254; break;
        case MM_HIENGLISH: sx = dpmX * 0.0254; sy = -dpmY * 0.0254; break;
        case MM_TWIPS: sx = dpmX * 25.4 / 1440; sy = -dpmY * 25.4 / 1440; break;
        case MM_ISOTROPIC:
        case MM_ANISOTROPIC:
            sx = dc_.windowExt.width() != 0 ? dc_.viewportExt.width() / dc_.windowExt.width() : 1;
            sy = dc_.windowExt.height() != 0 ? dc_.viewportExt.height() / dc_.windowExt.height() : 1;
            break;
        default: break;
        }
        return QTransform::fromTranslate(-dc_.windowOrg.x(), -dc_.windowOrg.y()) * QTransform::fromScale(sx, sy) *
               QTransform::fromTranslate(dc_.viewportOrg.x(), dc_.viewportOrg.y());
    }

    // Logical units to the coordinates dest is given in.
    [[nodiscard]] QTransform Full() const { return dc_.world * Page() * output_; }

    // Draws with the transform given, on top of the caller's own.
    void Use(const QTransform& t) { painter_.setTransform(t * base_); }

    // The painter's clip: the caller's and the destination, cut to the records' clip.
    void ApplyClip()
    {
        // Resetting to the caller's transform first makes baseClip_ and dc_.clip, both kept in
        // dest's coordinates, land where they belong. Replace followed by Intersect rebuilds the
        // clip from scratch, so clips of earlier records never pile up on the painter.
        painter_.setTransform(base_);
        painter_.setClipPath(baseClip_, Qt::ReplaceClip);
        if (dc_.clip)
            painter_.setClipPath(*dc_.clip, Qt::IntersectClip);
    }

    // A box in the given coordinates as a clip shape, its corners kept within reach of dest.
    [[nodiscard]] std::optional<QPainterPath> ClipShape(const QRectF& box, const QTransform& t) const
    {
        // Corners are clamped rather than the box being dropped, so a huge clip box still becomes
        // a large region around dest; a corner that is not finite drops this piece. Mapping the
        // four corners as a polygon keeps any rotation of the world transform.
        const double reach = kReachFactor * std::max(dest_.width(), dest_.height()) + kReachMargin;
        QPolygonF corners = t.map(QPolygonF(box.normalized()));
        for (QPointF& p : corners) {
            if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
                return std::nullopt;
            p.setX(std::clamp(p.x(), dest_.left() - reach, dest_.left() + dest_.width() + reach));
            p.setY(std::clamp(p.y(), dest_.top() - reach, dest_.top() + dest_.height() + reach));
        }
        QPainterPath path;
        path.addPolygon(corners);
        path.closeSubpath();
        return path;
    }

    void ChangeClip(const QPainterPath& shape, meta::Clip::Mode mode)
    {
        // Once the clip has grown past kMaxClipElements, later clip records are ignored, so
        // repeated intersections cannot keep slowing the path operations down.
        if (dc_.clip && dc_.clip->elementCount() > kMaxClipElements)
            return;
        const double reach = kReachFactor * std::max(dest_.width(), dest_.height()) + kReachMargin;
        // With no record clip yet, Intersect and Exclude start from a rectangle covering dest plus
        // the reach on every side, which stands for everything drawable.
        QPainterPath everything;
        everything.addRect(QRectF(dest_).adjusted(-reach, -reach, reach, reach));
        const QPainterPath current = dc_.clip ? *dc_.clip : everything;
        switch (mode) {
        case meta::Clip::Mode::Intersect: dc_.clip = current.intersected(shape); break;
        case meta::Clip::Mode::Exclude: dc_.clip = current.subtracted(shape); break;
        case meta::Clip::Mode::Replace: dc_.clip = shape; break;
        }
        ApplyClip();
    }

    void Do(const meta::Clip& c)
    {
        // An empty box list is a reset only for Replace; with Intersect or Exclude it changes
        // nothing.
        if (c.mode != meta::Clip::Mode::Replace && c.boxes.empty())
            return;
        if (c.boxes.empty()) { // back to no clip of the records' own
            dc_.clip.reset();
            ApplyClip();
            return;
        }
        // Boxes in device units bypass the world and page mapping and go through output_ alone.
        const QTransform t = c.deviceUnits ? output_ : Full();
        QPainterPath shape;
        if (c.boxes.size() > kMaxClipBoxes) { // only the outline of so many pieces
            QRectF all;
            for (const QRectF& box : c.boxes)
                all |= box.normalized();
            if (const auto piece = ClipShape(all, t))
                shape = *piece;
        } else {
            for (const QRectF& box : c.boxes)
                if (const auto piece = ClipShape(box, t))
                    shape.addPath(*piece);
        }
        // Winding fill makes overlapping boxes add up to their union; with odd-even fill their
        // overlaps would cancel out of the clip.
        shape.setFillRule(Qt::WindingFill);
        ChangeClip(shape, c.mode);
    }

    // Sets the pen and brush for a drawing that covers logicalBox, whose
    // pixels are counted against the budget first.
    void ApplyTools(const QRectF& logicalBox)
    {
        // The charged box is widened by half the pen width, as far as a stroke reaches beyond the
        // outline on each side; with no pen (style 5) nothing is added.
        const double reach = dc_.pen.style == 5 ? 0 : std::clamp(dc_.pen.width, 0.0, kMaxPenWidth) / 2;
        Charge(Full().mapRect(logicalBox.normalized().adjusted(-reach, -reach, reach, reach)));
        Use(Full());
        if (dc_.pen.style == 5) {
            painter_.setPen(Qt::NoPen);
        } else {
            QPen pen(QColor(dc_.pen.color));
            pen.setStyle(PenStyleOf(dc_.pen.style));
            pen.setWidthF(std::clamp(dc_.pen.width, 0.0, kMaxPenWidth));
            // A width of zero or less makes a cosmetic pen, one pixel wide whatever the transform.
            pen.setCosmetic(dc_.pen.width <= 0);
            painter_.setPen(pen);
        }
        if (dc_.brush.style == 1)
            painter_.setBrush(Qt::NoBrush);
        else
            painter_.setBrush(BrushOf(dc_.brush));
        // Opaque mode paints the background colour into the gaps of dashed pens and hatched
        // brushes; transparent mode leaves them showing through.
        painter_.setBackgroundMode(dc_.bkMode == 2 ? Qt::OpaqueMode : Qt::TransparentMode);
        painter_.setBackground(QColor(dc_.bkColor));
    }

    // Counts the pixels of dest that a drawing covers, its box in dest's
    // coordinates, and stops the playing with an error once all drawings
    // together have covered the destination kWorkPerPixel times: a few
    // records repeated could otherwise fill a large frame for minutes.
    void Charge(const QRectF& box)
    {
        // Growing the box by a pixel makes hairlines with no area still cost something, and only
        // the part inside dest counts. For a 100x100 dest the budget is 640000; each full-frame
        // fill charges 10000, so the 65th such fill throws.
        const QRectF inside = box.normalized().adjusted(-1, -1, 1, 1) & QRectF(dest_);
        // An invalid or non-finite intersection adds nothing to the work.
        if (inside.isValid() && std::isfinite(inside.width()) && std::isfinite(inside.height()))
            work_ += inside.width() * inside.height();
        if (work_ > budget_)
            throw EInvalidGraphic(QStringLiteral("Invalid metafile: its drawing covers the picture more than %1 times")
                                      .arg(kWorkPerPixel));
    }

    [[nodiscard]] bool Drawable(const QRectF& logicalBox) const
    {
        return Reasonable(Full().mapRect(logicalBox), dest_);
    }

    void Do(const meta::SetMapMode& c)
    {
        // Modes outside the MM_TEXT to MM_ANISOTROPIC range are ignored, as are all modes when the
        // window sits on the frame.
        if (!script_.windowOnFrame && c.mode >= MM_TEXT && c.mode <= MM_ANISOTROPIC)
            dc_.mapMode = c.mode;
    }
    void Do(const meta::SetWindowOrg& c) { dc_.windowOrg = c.at; }
    void Do(const meta::SetWindowExt& c)
    {
        // A zero in either dimension keeps the previous extent.
        if (c.size.width() != 0 && c.size.height() != 0)
            dc_.windowExt = c.size;
    }
    void Do(const meta::SetViewportOrg& c)
    {
        if (!script_.windowOnFrame)
            dc_.viewportOrg = c.at;
    }
    void Do(const meta::SetViewportExt& c)
    {
        if (!script_.windowOnFrame && c.size.width() != 0 && c.size.height() != 0)
            dc_.viewportExt = c.size;
    }
    void Do(const meta::SetWorldTransform& c)
    {
        // A transform that can't be inverted is refused and the earlier one stays in force.
        if (c.transform.isInvertible())
            dc_.world = c.transform;
    }
    void Do(const meta::ModifyWorldTransform& c)
    {
        // Mode 1 resets to identity, 2 applies the record's transform before the current world
        // (QTransform products apply left to right), 3 applies it after, 4 replaces the world;
        // other modes, and results that can't be inverted, keep the current world.
        QTransform next = dc_.world;
        switch (c.mode) {
        case 1: next = QTransform(); break;
        case 2: next = c.transform * dc_.world; break;
        case 3: next = dc_.world * c.transform; break;
        case 4: next = c.transform; break;
        default: return;
        }
        if (next.isInvertible())
            dc_.world = next;
    }
    void Do(const meta::CreateObject& c)
    {
        std::uint32_t slot = c.slot;
        // kLowestFreeSlot asks for the smallest unused slot: with slots 0, 1 and 3 taken, the loop
        // picks 2.
        if (slot == meta::kLowestFreeSlot) {
            slot = 0;
            while (objects_.count(slot) != 0)
                ++slot;
        }
        // Slots with the top bit set name stock objects, so records cannot create objects there.
        if (slot & 0x80000000u)
            return;
        // An object already in the slot is overwritten.
        objects_[slot] = c.object;
    }
    void Select(const MetaObject& o)
    {
        switch (o.kind) {
        case MetaObject::Kind::Pen: dc_.pen = o.pen; break;
        case MetaObject::Kind::Brush: dc_.brush = o.brush; break;
        case MetaObject::Kind::Font: dc_.font = o.font; break;
        case MetaObject::Kind::Other: break;
        }
    }
    void Do(const meta::SelectObject& c)
    {
        // With the top bit set the remaining bits choose a stock object; unknown stock indexes and
        // empty slots select nothing and keep the current tools.
        if (c.slot & 0x80000000u) {
            if (const auto stock = StockObject(c.slot & 0x7FFFFFFFu))
                Select(*stock);
            return;
        }
        const auto it = objects_.find(c.slot);
        if (it != objects_.end())
            Select(it->second);
    }
    // The pen, brush or font already selected from this slot stays in dc_, because Select copied
    // it.
    void Do(const meta::DeleteObject& c) { objects_.erase(c.slot); }
    void Do(const meta::SetTextColor& c) { dc_.textColor = c.color; }
    void Do(const meta::SetBkColor& c) { dc_.bkColor = c.color; }
    void Do(const meta::SetBkMode& c)
    {
        if (c.mode == 1 || c.mode == 2)
            dc_.bkMode = c.mode;
    }
    void Do(const meta::SetTextAlign& c) { dc_.textAlign = c.align; }
    void Do(const meta::SetPolyFillMode& c)
    {
        if (c.mode == 1 || c.mode == 2)
            dc_.polyFillMode = c.mode;
    }
    void Do(const meta::SaveDC&)
    {
        // SaveDC records past the limit are dropped, so the state stack never grows beyond
        // kMaxSavedStates.
        if (saved_.size() < kMaxSavedStates)
            saved_.push_back(dc_);
    }
    void Do(const meta::RestoreDC& c)
    {
        // Negative: that many states back; positive: the state saved as that number.
        const std::int64_t keep = c.which < 0 ? std::int64_t(saved_.size()) + c.which : std::int64_t(c.which) - 1;
        // With three saved states, -1 restores the third and keeps two, and 2 restores the second
        // and keeps one; requests outside the stack change nothing. The restored state's clip is
        // then put back on the painter.
        if (keep < 0 || keep >= std::int64_t(saved_.size()))
            return;
        dc_ = saved_[static_cast<std::size_t>(keep)];
        saved_.resize(static_cast<std::size_t>(keep));
        ApplyClip();
    }
    void Do(const meta::MoveTo& c)
    {
        dc_.current = c.at;
        // Inside a path a move also starts a new subpath.
        if (building_)
            building_->moveTo(c.at);
    }
    void Do(const meta::LineTo& c)
    {
        // Inside a path the line continues the figure from the current position; otherwise it is
        // drawn at once if its box, grown by a unit, lies near dest.
        if (building_) {
            StartAtCurrent();
            building_->lineTo(c.at);
        } else if (Drawable(QRectF(dc_.current, c.at).normalized().adjusted(-1, -1, 1, 1))) {
            ApplyTools(QRectF(dc_.current, c.at));
            painter_.drawLine(dc_.current, c.at);
        }
        // The current position moves even when the line is skipped.
        dc_.current = c.at;
    }
    void Do(const meta::Shape& c)
    {
        const QRectF box = c.box.normalized();
        if (building_) {
            switch (c.kind) {
            case meta::Shape::Kind::Rectangle: building_->addRect(box); break;
            case meta::Shape::Kind::Ellipse: building_->addEllipse(box); break;
            case meta::Shape::Kind::RoundRect:
                // Qt takes corner radii, so the record's corner size is halved.
                building_->addRoundedRect(box, std::abs(c.corner.width()) / 2, std::abs(c.corner.height()) / 2);
                break;
            }
            return;
        }
        if (!Drawable(box)) {
            // A far larger rectangle (a background) still covers what it covers.
            if (c.kind == meta::Shape::Kind::Rectangle)
                FillClipped(box, std::nullopt);
            return;
        }
        ApplyTools(box);
        switch (c.kind) {
        case meta::Shape::Kind::Rectangle: painter_.drawRect(box); break;
        case meta::Shape::Kind::Ellipse: painter_.drawEllipse(box); break;
        case meta::Shape::Kind::RoundRect:
            painter_.drawRoundedRect(box, std::abs(c.corner.width()) / 2, std::abs(c.corner.height()) / 2);
            break;
        }
    }
    void Do(const meta::Poly& c)
    {
        QPolygonF points = c.points;
        // PolylineTo and BezierTo start from the current position, so it is prepended, and
        // afterwards their last point becomes the new current position.
        const bool fromCurrent = c.kind == meta::Poly::Kind::PolylineTo || c.kind == meta::Poly::Kind::BezierTo;
        if (fromCurrent)
            points.prepend(dc_.current);
        if (points.isEmpty())
            return;
        if (fromCurrent)
            dc_.current = points.back();
        if (building_) {
            AddToPath(c.kind, points, fromCurrent);
            return;
        }
        if (!Drawable(points.boundingRect()))
            return;
        ApplyTools(points.boundingRect());
        switch (c.kind) {
        case meta::Poly::Kind::Polyline:
        case meta::Poly::Kind::PolylineTo: painter_.drawPolyline(points); break;
        case meta::Poly::Kind::Polygon:
            // polyFillMode 2 fills winding; 1, the default, fills odd-even.
            painter_.drawPolygon(points, dc_.polyFillMode == 2 ? Qt::WindingFill : Qt::OddEvenFill);
            break;
        case meta::Poly::Kind::Bezier:
        case meta::Poly::Kind::BezierTo: {
            // Points after the first go in groups of three, two control points and an end; a
            // trailing incomplete group is ignored, so 6 points give one curve. Beziers are
            // stroked, never filled.
            QPainterPath path(points.front());
            for (qsizetype i = 1; i + 2 < points.size(); i += 3)
                path.cubicTo(points[i], points[i + 1], points[i + 2]);
            painter_.strokePath(path, painter_.pen());
            break;
        }
        }
    }
    void Do(const meta::PolyPoly& c)
    {
        // Inside a path each polygon becomes its own subpath, closed only for closed polypolygons.
        if (building_) {
            for (const QPolygonF& polygon : c.polygons) {
                building_->addPolygon(polygon);
                if (c.closed)
                    building_->closeSubpath();
            }
            return;
        }
        QPainterPath path;
        // Putting all polygons into one path lets the fill rule decide how they overlap, so holes
        // cut out of outer polygons come out right; open ones are only stroked.
        path.setFillRule(dc_.polyFillMode == 2 ? Qt::WindingFill : Qt::OddEvenFill);
        for (const QPolygonF& polygon : c.polygons) {
            if (c.closed)
                path.addPolygon(polygon), path.closeSubpath();
            else
                path.addPolygon(polygon);
        }
        // Nothing is drawn for an empty path or one that maps too far from dest.
        if (path.isEmpty() || !Drawable(path.boundingRect()))
            return;
        ApplyTools(path.boundingRect());
        if (c.closed)
            painter_.drawPath(path);
        else
            painter_.strokePath(path, painter_.pen());
    }
    void Do(const meta::Text& c);
    void Do(const meta::Image& c);
    void Do(const meta::PathCommand& c);
    void Do(const meta::Arc& c);

    // A figure drawn from the current position starts there.
    void StartAtCurrent()
    {
        // A new subpath is started only when the path is empty or ends elsewhere, so consecutive
        // LineTo records continue one figure.
        if (building_->elementCount() == 0 || building_->currentPosition() != dc_.current)
            building_->moveTo(dc_.current);
    }

    void AddToPath(meta::Poly::Kind kind, const QPolygonF& points, bool fromCurrent)
    {
        // points starts with the current position for figures drawn from it.
        if (!fromCurrent || building_->elementCount() == 0 || building_->currentPosition() != points.front())
            building_->moveTo(points.front());
        const bool bezier = kind == meta::Poly::Kind::Bezier || kind == meta::Poly::Kind::BezierTo;
        if (bezier) {
            for (qsizetype i = 1; i + 2 < points.size(); i += 3)
                building_->cubicTo(points[i], points[i + 1], points[i + 2]);
        } else {
            for (qsizetype i = 1; i < points.size(); ++i)
                building_->lineTo(points[i]);
        }
        // Only polygons close their figure; polylines and beziers stay open.
        if (kind == meta::Poly::Kind::Polygon)
            building_->closeSubpath();
    }
    void Do(const meta::PatBlt& c)
    {
        std::optional<QBrush> fill;
        // Only the three raster operations listed paint anything; PatCopy uses the selected brush
        // unless it is the null brush (style 1).
        if (c.rop == kBlackness)
            fill = QBrush(Qt::black);
        else if (c.rop == kWhiteness)
            fill = QBrush(Qt::white);
        else if (c.rop == kPatCopy && dc_.brush.style != 1)
            fill = BrushOf(dc_.brush);
        if (fill)
            FillClipped(c.dest.normalized(), fill);
    }

    [[nodiscard]] static QBrush BrushOf(const MetaBrush& b)
    {
        // Style 2 gives a hatched brush in the brush colour; every other style is solid.
        if (b.style == 2)
            return QBrush(QColor(b.color), HatchOf(b.hatch));
        return QBrush(QColor(b.color));
    }

    // Fills a logical box with the brush given, or with the current brush
    // when none is given. Parts far outside the destination are cut off first
    // where the mapping keeps boxes upright.
    void FillClipped(const QRectF& box, const std::optional<QBrush>& brush)
    {
        // With no brush given and the null brush selected there is nothing to fill.
        if (!brush && dc_.brush.style == 1)
            return;
        const QBrush fill = brush ? *brush : BrushOf(dc_.brush);
        if (Drawable(box)) {
            Charge(Full().mapRect(box));
            Use(Full());
            painter_.fillRect(box, fill);
            return;
        }
        const QTransform full = Full();
        // A mapping that rotates or shears turns a box into a non-rectangle, so a far box is
        // skipped instead of cut.
        if (full.m12() != 0 || full.m21() != 0)
            return;
        const double reach = kReachFactor * std::max(dest_.width(), dest_.height()) + kReachMargin;
        // Cut to dest plus the reach on each side and then filled without the logical transform,
        // in dest's coordinates, so a background box millions of units wide fills only about the
        // visible area.
        const QRectF mapped = full.mapRect(box) & QRectF(dest_).adjusted(-reach, -reach, reach, reach);
        if (!mapped.isValid() || !std::isfinite(mapped.width()) || !std::isfinite(mapped.height()))
            return;
        Charge(mapped);
        Use(QTransform());
        painter_.fillRect(mapped, fill);
    }

    const MetafileScript& script_;
    QPainter& painter_;
    QRect dest_;
    QTransform base_;       // the caller's transform
    QPainterPath baseClip_; // the caller's clip and dest, in the caller's coordinates
    QTransform output_;
    DcState dc_;
    std::vector<DcState> saved_;
    std::map<std::uint32_t, MetaObject> objects_;
    std::optional<QPainterPath> building_; // between the beginning and end of a path
    // Fill and stroke commands take it out, leaving it empty.
    QPainterPath path_;                    // the last path ended, in logical units
    double work_ = 0;                      // pixels of dest covered so far, by Charge
    // Initialised from dest_, which is declared earlier and so is already set when this runs.
    double budget_ = kWorkPerPixel * double(dest_.width()) * double(dest_.height());
};

// Qt measures arcs by the angle of the ellipse's parameter, the records by
// the direction of a ray from the centre: this converts one to the other.
double ArcAngle(const QRectF& box, const QPointF& towards)
{
    // A ray from the centre at 45° on a 200x100 box gives atan2(200·sin 45°, 100·cos 45°), about
    // 63.4°, the parameter angle Qt expects. The y difference is taken centre minus point so
    // angles run counter-clockwise on a y-down screen.
    const QPointF c = box.center();
    const double ray = std::atan2(c.y() - towards.y(), towards.x() - c.x());
    return std::atan2(box.width() * std::sin(ray), box.height() * std::cos(ray)) * 180 / std::numbers::pi;
}

void Player::Do(const meta::Arc& c)
{
    const QRectF box = c.box.normalized();
    // A flat box has no arc to draw.
    if (box.width() <= 0 || box.height() <= 0)
        return;
    const double from = ArcAngle(box, c.start);
    double span = ArcAngle(box, c.end) - from;
    if (!std::isfinite(from) || !std::isfinite(span))
        return;
    if (span <= 0)
        span += 360; // counter-clockwise; the same ray both times is the whole ellipse
    QPainterPath figure;
    // A pie joins the arc to the centre and closes; a chord closes the arc on itself; ArcTo first
    // runs a line from the current position to the arc's start and leaves the current position at
    // the arc's end.
    if (c.kind == meta::Arc::Kind::Pie) {
        figure.moveTo(box.center());
        figure.arcTo(box, from, span);
        figure.closeSubpath();
    } else {
        figure.arcMoveTo(box, from);
        if (c.kind == meta::Arc::Kind::ArcTo) {
            QPainterPath withLine(dc_.current);
            withLine.lineTo(figure.currentPosition());
            figure = withLine;
        }
        figure.arcTo(box, from, span);
        if (c.kind == meta::Arc::Kind::Chord)
            figure.closeSubpath();
    }
    if (c.kind == meta::Arc::Kind::ArcTo)
        dc_.current = figure.currentPosition();
    // Inside a path the figure is added whole, and the arc's own start becomes a new subpath
    // unless ArcTo joined it.
    if (building_) {
        building_->addPath(figure);
        return;
    }
    if (!Drawable(figure.boundingRect()))
        return;
    ApplyTools(figure.boundingRect());
    // Arcs are only stroked; pies and chords are filled and outlined.
    if (c.kind == meta::Arc::Kind::Arc || c.kind == meta::Arc::Kind::ArcTo)
        painter_.strokePath(figure, painter_.pen());
    else
        painter_.drawPath(figure);
}

void Player::Do(const meta::PathCommand& c)
{
    using Kind = meta::PathCommand::Kind;
    switch (c.kind) {
    // Begin discards any path already being built.
    case Kind::Begin: building_ = QPainterPath(); return;
    case Kind::End:
        // End keeps the finished path in path_ for a later fill or stroke; End without Begin
        // leaves path_ as it was.
        if (building_)
            path_ = *building_;
        building_.reset();
        return;
    case Kind::CloseFigure:
        if (building_)
            building_->closeSubpath();
        return;
    case Kind::Abort:
        building_.reset();
        path_ = QPainterPath();
        return;
    case Kind::Fill:
    case Kind::Stroke:
    case Kind::StrokeAndFill: break;
    }
    // Taking path_ out empties it, so each ended path is drawn at most once; a fill or stroke
    // while a path is still being built draws nothing yet still uses up the last path.
    QPainterPath path = std::exchange(path_, QPainterPath());
    if (building_ || path.isEmpty() || !Drawable(path.boundingRect()))
        return;
    path.setFillRule(dc_.polyFillMode == 2 ? Qt::WindingFill : Qt::OddEvenFill);
    ApplyTools(path.boundingRect());
    if (c.kind == Kind::Fill)
        painter_.fillPath(path, painter_.brush());
    else if (c.kind == Kind::Stroke)
        painter_.strokePath(path, painter_.pen());
    else
        painter_.drawPath(path);
}

void Player::Do(const meta::Text& c)
{
    // With the lowest alignment bit set, text starts at the current position and then advances it,
    // instead of using the record's point.
    const bool updateCp = (dc_.textAlign & 1) != 0;
    const QPointF at = updateCp ? dc_.current : c.at;
    const QTransform full = Full();
    // The opaque box is filled with the background colour even when the text is empty.
    if (c.opaqueBox && Drawable(c.opaqueBox->normalized())) {
        Charge(full.mapRect(c.opaqueBox->normalized()));
        Use(full);
        painter_.fillRect(c.opaqueBox->normalized(), QColor(dc_.bkColor));
    }
    if (c.text.isEmpty())
        return;
    // The mapped length of the y axis gives pixels per logical unit, unaffected by rotation; a
    // font height of -12 at scale 2 gives 24 pixels, and a height of 0 falls back to 16 units.
    const double scale = std::hypot(full.m12(), full.m22());
    const double logicalHeight = dc_.font.height != 0 ? std::abs(dc_.font.height) : 16;
    const double pixels = logicalHeight * scale;
    const QPointF anchor = full.map(at);
    // Written as !(pixels >= 1) so that NaN is refused along with text below one pixel.
    if (!(pixels >= 1) || pixels > kMaxFontPixels || !Reasonable(QRectF(anchor, QSizeF(1, 1)), dest_))
        return;
    QFont font(dc_.font.face.isEmpty() ? QStringLiteral("Sans Serif") : dc_.font.face);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
    if (dc_.font.weight > 0)
        font.setWeight(static_cast<QFont::Weight>(std::clamp(dc_.font.weight, 100, 900)));
    font.setItalic(dc_.font.italic);
    font.setUnderline(dc_.font.underline);
    font.setStrikeOut(dc_.font.strikeOut);
    const QFontMetricsF metrics(font);
    const double width = metrics.horizontalAdvance(c.text);
    double x = 0;
    // An alignment value of 2 here puts the text's right end at the point, 6 centres it, and
    // anything else puts its left end there.
    switch (dc_.textAlign & 6) {
    case 2: x = -width; break;
    case 6: x = -width / 2; break;
    default: break;
    }
    // y is the baseline's offset from the anchor: by default the anchor is the text's top, so the
    // baseline sits an ascent lower; 24 puts the baseline on the anchor and 8 puts the bottom
    // there.
    double y = metrics.ascent(); // top
    if ((dc_.textAlign & 24) == 24)
        y = 0;
    else if ((dc_.textAlign & 24) == 8)
        y = -metrics.descent();
    // The text's box turned any way around its anchor stays within this.
    const double extent = width + metrics.height();
    Charge(QRectF(anchor.x() - extent, anchor.y() - extent, 2 * extent, 2 * extent));
    // Drawing happens in a frame moved to the mapped anchor and measured in pixels, so the font's
    // pixel size is not scaled again. Escapement is in tenths of a degree and is negated to turn
    // counter-clockwise on a y-down screen.
    Use(QTransform::fromTranslate(anchor.x(), anchor.y()));
    painter_.rotate(-dc_.font.escapement / 10.0);
    painter_.setFont(font);
    // With an opaque background mode and no opaque box, only the text's own box is painted behind
    // it.
    if (dc_.bkMode == 2 && !c.opaqueBox)
        painter_.fillRect(QRectF(x, y - metrics.ascent(), width, metrics.height()), QColor(dc_.bkColor));
    painter_.setPen(QColor(dc_.textColor));
    painter_.drawText(QPointF(x, y), c.text);
    // The advance is measured in pixels; dividing by scale turns it back into logical units, and
    // the current position moves along logical x only.
    if (updateCp && scale > 0)
        dc_.current = at + QPointF(width / scale, 0);
}

void Player::Do(const meta::Image& c)
{
    if (c.image.isNull())
        return;
    // Only the part of the source that lies inside the image is drawn, onto
    // the matching part of the destination.
    const QRectF source = c.source.normalized();
    // A source of (-10,0,20,10) on a 10x10 image keeps (0,0,10,10); with a dest 40 wide sx is 2,
    // so the dest starts 20 further right and is 20 wide.
    const QRectF inside = source & QRectF(c.image.rect());
    if (inside.isEmpty() || source.width() <= 0 || source.height() <= 0)
        return;
    QRectF dest = c.dest;
    const double sx = dest.width() / source.width();
    const double sy = dest.height() / source.height();
    dest = QRectF(dest.left() + (inside.left() - source.left()) * sx, dest.top() + (inside.top() - source.top()) * sy,
                  inside.width() * sx, inside.height() * sy);
    if (!Drawable(dest.normalized()))
        return;
    QImage image = c.image;
    QRectF part = inside;
    // A negative extent mirrors the picture.
    if (dest.width() < 0 || dest.height() < 0) {
        // Mirroring needs its own copy of just the visible part, which is then drawn whole into
        // the upright dest.
        image = c.image.copy(inside.toAlignedRect()).mirrored(dest.width() < 0, dest.height() < 0);
        part = QRectF(image.rect());
        dest = dest.normalized();
    }
    Charge(Full().mapRect(dest));
    Use(Full());
    // The three source raster operations map to Qt's raster composition modes and others blend
    // normally; afterwards the mode goes back to SourceOver so later drawings blend normally.
    switch (c.rop) {
    case kSrcPaint: painter_.setCompositionMode(QPainter::RasterOp_SourceOrDestination); break;
    case kSrcAnd: painter_.setCompositionMode(QPainter::RasterOp_SourceAndDestination); break;
    case kSrcInvert: painter_.setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
    default: break;
    }
    painter_.drawImage(dest, image, part);
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}
} // namespace

void PlayMetafile(const MetafileScript& script, QPainter& painter, const QRect& dest)
{
    // An empty destination draws nothing and leaves the painter untouched.
    if (dest.isEmpty())
        return;
    // Restored also when the playing stops with an error.
    struct SavedState {
        QPainter& painter;
        explicit SavedState(QPainter& p) : painter(p) { painter.save(); }
        ~SavedState() { painter.restore(); }
        SavedState(const SavedState&) = delete;
        SavedState& operator=(const SavedState&) = delete;
    } saved(painter);
    // Clipping to dest before the Player is built puts dest into the clip it captures as the
    // caller's, so every later clip reset still stays inside dest.
    painter.setClipRect(dest, Qt::IntersectClip);
    Player(script, painter, dest).Play();
}
