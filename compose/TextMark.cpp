/*
 * Lays a text mark out as outlines and paints them. ChosenFont resolves the family and style
 * against the font database. TTextShape lays every line out at one fixed large pixel size and
 * measures the box that the letters, their outline and their shadow need. Drawn scales that shape
 * to any size, turns it, and paints the shadow, then the outline band, then the letters.
 * TextPicture is the unturned drawing at a given line height. The outline's width and the shadow's
 * offset and blur are multiplied by the layout's line height, so they keep their share when the
 * shape is scaled.
 */
#include "TextMark.h"

#include "picture/raster/BoxBlur.h"
#include "picture/raster/PixelGrid.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>

namespace {
// The pixel size the outlines are laid out at: large, so that the layout's
// rounding is far below a pixel at any size the mark is drawn at.
constexpr int kLayoutPixels = 200;

// Gives back the name as the list spells it, or empty, so a family or style typed in another case
// still finds the database's spelling.
[[nodiscard]] QString FoundIn(const QStringList& names, const QString& name)
{
    for (const QString& n : names)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return n;
    return {};
}

// The letters' outline band: the stroke around the glyphs, width wide on
// each side of their edges.
[[nodiscard]] QPainterPath OutlineBand(const QPainterPath& glyphs, double width)
{
    QPainterPathStroker stroker;
    // The stroke spans both sides of the path, so twice width puts width outside each edge, and
    // the inner half is later hidden under the letters.
    stroker.setWidth(2 * width);
    stroker.setJoinStyle(Qt::RoundJoin);
    stroker.setCapStyle(Qt::RoundCap);
    return stroker.createStroke(glyphs);
}
} // namespace

TFontChoice ChosenFont(const QString& family, const QString& style)
{
    TFontChoice choice;
    const QString asked = family.isEmpty() ? QFontDatabase::systemFont(QFontDatabase::GeneralFont).family() : family;
    const QString known = FoundIn(QFontDatabase::families(), asked);
    const QString knownStyle = known.isEmpty() ? QString() : FoundIn(QFontDatabase::styles(known), style);
    // A known family, with either no style asked for or a style the family has, takes the
    // database's font; anything else is passed to QFont as typed, and Qt's matching picks the
    // nearest.
    if (!known.isEmpty() && (style.isEmpty() || !knownStyle.isEmpty())) {
        choice.font = style.isEmpty() ? QFont(known) : QFontDatabase::font(known, knownStyle, 12);
    } else {
        choice.font = QFont(asked);
        if (!style.isEmpty())
            choice.font.setStyleName(style);
        // An unlisted family counts as asked for only when nothing was typed at all, so the
        // default family stood in for an empty request.
        choice.asAsked = family.isEmpty() && style.isEmpty();
    }
    choice.font.setHintingPreference(QFont::PreferNoHinting);
    // Every layout runs at kLayoutPixels, whatever size is drawn; this also replaces the size of
    // 12 given to QFontDatabase::font above.
    choice.font.setPixelSize(kLayoutPixels);
    const QFontInfo info(choice.font);
    choice.family = info.family();
    choice.style = info.styleName();
    if (!known.isEmpty() && choice.family.compare(known, Qt::CaseInsensitive) != 0)
        choice.asAsked = false;
    return choice;
}

TTextShape::TTextShape(const TTextMark& text) : text_(text)
{
    const QFont font = ChosenFont(text.family, text.style).font;
    const QFontMetricsF metrics(font);
    // The line height in layout pixels: the unit that the outline, shadow and blur shares are
    // multiplied by.
    lineHeight_ = metrics.height();
    const QStringList lines = text.text.split(u'\n');
    double widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    QPainterPath glyphs;
    double baseline = metrics.ascent();
    for (const QString& line : lines) {
        const double advance = metrics.horizontalAdvance(line);
        // Each line is aligned within the widest line: with a widest line of 300 and a line of
        // 200, Right starts it at 100 and Centre at 50.
        const double x = text.alignment == TTextAlignment::Left    ? 0
                         : text.alignment == TTextAlignment::Right ? widest - advance
                                                                   : (widest - advance) / 2;
        glyphs.addText(x, baseline, font, line);
        baseline += metrics.lineSpacing();
    }
    // No outlines were laid out, so Empty() is true, and Drawn and TextPicture give null images.
    if (glyphs.isEmpty())
        return;
    // Winding fill, so overlapping contours fill solid instead of cancelling each other out.
    glyphs.setFillRule(Qt::WindingFill);
    // The drawing's extent: the letters, their outline, and the shadow of both.
    const double outline = std::max(0.0, text.outline.width) * lineHeight_;
    QRectF drawn = glyphs.boundingRect().adjusted(-outline, -outline, outline, outline);
    if (text.shadow.shown) {
        // The blur is given 1.5 times its radius of room on each side.
        const double blur = std::max(0.0, text.shadow.blur) * lineHeight_ * 1.5;
        // The shadow's box is the box already widened by the outline, moved by the offset, so the
        // outlined letters and the shadow both fit in the union.
        drawn |= drawn.translated(text.shadow.dx * lineHeight_, text.shadow.dy * lineHeight_)
                     .adjusted(-blur, -blur, blur, blur);
    }
    // A pixel's room on every side at the smallest sizes drawn.
    drawn.adjust(-1, -1, 1, 1);
    // Moved so that the drawn box starts at (0, 0): a glyph box starting at (0, -5) with an
    // outline of 10 gives a drawn box from (-11, -16), so the glyphs move by (11, 16).
    glyphs_ = glyphs.translated(-drawn.topLeft());
    size_ = drawn.size();
}

QImage TTextShape::Drawn(QSize size, double degrees, QSize canvasSize) const
{
    if (Empty() || size.isEmpty() || canvasSize.isEmpty())
        return {};
    QImage canvas = AllocateImage(canvasSize.width(), canvasSize.height(), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    // Units to canvas pixels: scaled to size, turned about its centre.
    QTransform toCanvas;
    toCanvas.translate(canvasSize.width() / 2.0, canvasSize.height() / 2.0);
    toCanvas.rotate(degrees);
    toCanvas.translate(-size.width() / 2.0, -size.height() / 2.0);
    // Points take the last step first: they are scaled to size, moved so that size's centre is at
    // the origin, turned, and then moved to the canvas centre.
    toCanvas.scale(size.width() / size_.width(), size.height() / size_.height());
    const double outline = std::max(0.0, text_.outline.width) * lineHeight_;
    // Built once, in shape units, and used by both the shadow and the outline.
    const QPainterPath band = outline > 0 ? OutlineBand(glyphs_, outline) : QPainterPath();

    if (text_.shadow.shown) {
        QImage shadow(canvas.size(), QImage::Format_ARGB32_Premultiplied);
        shadow.fill(Qt::transparent);
        {
            QPainter painter(&shadow);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(text_.shadow.colour);
            QTransform offset;
            offset.translate(text_.shadow.dx * lineHeight_, text_.shadow.dy * lineHeight_);
            // The offset is applied first, in shape units, and then toCanvas, so the shadow's
            // offset turns and scales with the text.
            painter.setTransform(offset * toCanvas);
            painter.drawPath(glyphs_);
            if (!band.isEmpty())
                painter.drawPath(band);
        }
        // Canvas pixels per shape unit, taken from the height. With a line drawn 64 pixels high
        // and a blur of 0.04, the blur radius is 2.56 pixels.
        const double pixelsPerUnit = static_cast<double>(size.height()) / size_.height();
        BoxBlurInPlace(shadow, std::max(0.0, text_.shadow.blur) * lineHeight_ * pixelsPerUnit);
        QPainter painter(&canvas);
        // The blurred shadow goes down first, under the outline and the letters.
        painter.drawImage(0, 0, shadow);
    }
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setTransform(toCanvas);
    if (!band.isEmpty()) {
        // The outline under the letters, the letters over it: the band's
        // inner half is covered, and no seam of the picture shows between.
        painter.setBrush(text_.outline.colour);
        painter.drawPath(band);
    }
    painter.setBrush(text_.colour);
    painter.drawPath(glyphs_);
    return canvas;
}

QImage TextPicture(const TTextMark& text, double lineHeight)
{
    const TTextShape shape(text);
    // Written as !(lineHeight > 0) so that NaN is refused as well.
    if (shape.Empty() || !(lineHeight > 0))
        return {};
    // From layout units to pixels: a shape 400 by 250 with a line height of 200 gives 128 by 80 at
    // a lineHeight of 64, and never less than 1 by 1.
    const double scale = lineHeight / shape.LineHeight();
    const QSize size(std::max(1, static_cast<int>(std::lround(shape.Size().width() * scale))),
                     std::max(1, static_cast<int>(std::lround(shape.Size().height() * scale))));
    // Unturned, on a canvas exactly the drawing's size, then converted to non-premultiplied
    // ARGB32.
    return shape.Drawn(size, 0, size).convertToFormat(QImage::Format_ARGB32);
}
