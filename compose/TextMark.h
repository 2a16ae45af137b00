#pragma once
// A text as a mark: lines of text in a font of the system's (fontconfig,
// through Qt's font database), in a colour, with an outline and a shadow,
// drawn as outlines (QPainterPath) at the size the mark is laid at, so that
// it is as sharp on a 6000x4000 photo as on the screen. Sizes that belong to
// the text (the outline's width, the shadow's offset and blur) are shares of
// the height of one line, so they grow with the text.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <cstdint>

enum class TTextAlignment : std::uint8_t { Left, Centre, Right };

struct TTextOutline {
    QColor colour = Qt::black;
    double width = 0; // beyond the letters' edges, as a share of the line height; 0: no outline
    friend bool operator==(const TTextOutline&, const TTextOutline&) = default;
};

struct TTextShadow {
    bool shown = false;
    QColor colour = QColor(0, 0, 0, 160);
    double dx = 0.04; // offset rightwards, as a share of the line height
    double dy = 0.04; // offset downwards
    double blur = 0.04;
    friend bool operator==(const TTextShadow&, const TTextShadow&) = default;
};

struct TTextMark {
    QString text;   // lines apart by "\n"; may hold fields (TextFields.h)
    QString family; // empty: the system's default sans-serif
    QString style;  // "Bold", "Italic" ...; empty: the family's regular style
    QColor colour = Qt::white;
    TTextOutline outline;
    TTextShadow shadow;
    TTextAlignment alignment = TTextAlignment::Centre;
    friend bool operator==(const TTextMark&, const TTextMark&) = default;
};

// The font a family and style give, and what it is: the family and style
// the font database has for it, and whether they are the ones asked for
// (else the nearest the system has stands in).
struct TFontChoice {
    QFont font;
    QString family;
    QString style;
    bool asAsked = true;
};
[[nodiscard]] TFontChoice ChosenFont(const QString& family, const QString& style);

// The text laid out as outlines, in units of its own: one line is
// LineHeight() high. Its drawing (the letters, their outline and shadow)
// lies within (0, 0) to Size().
class TTextShape {
public:
    explicit TTextShape(const TTextMark& text);

    [[nodiscard]] bool Empty() const { return glyphs_.isEmpty(); }
    [[nodiscard]] const QPainterPath& Glyphs() const { return glyphs_; }
    [[nodiscard]] QSizeF Size() const { return size_; }
    [[nodiscard]] double LineHeight() const { return lineHeight_; }

    // Draws the text scaled to size (its own proportions stretched to it)
    // and turned by degrees about its centre, centred in a transparent
    // canvas of canvasSize: Format_ARGB32_Premultiplied.
    [[nodiscard]] QImage Drawn(QSize size, double degrees, QSize canvasSize) const;

private:
    TTextMark text_;
    QPainterPath glyphs_;
    QSizeF size_;
    double lineHeight_ = 1;
};

// The text drawn unturned with a line height of lineHeight pixels, at its
// own proportions: what a window shows of a text mark.
[[nodiscard]] QImage TextPicture(const TTextMark& text, double lineHeight);
