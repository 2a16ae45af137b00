#pragma once
// Where a mark lies relative to a picture, in terms that carry over to other
// pictures: the nearest of nine anchor points, the margins from it and the
// mark's width, all as fractions of the picture's shorter side. A mark put
// 3 % from the bottom-right corner of a landscape photo lands 3 % from the
// bottom-right corner of a portrait one, at the same size relative to its
// shorter side.

#include "picture/model/Rect.h"

#include <QSize>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

enum class TAnchor : std::uint8_t {
    TopLeft,
    Top,
    TopRight,
    Left,
    Centre,
    Right,
    BottomLeft,
    Bottom,
    BottomRight,
};

struct TPlacement {
    TAnchor anchor = TAnchor::BottomRight;
    // Distances from the anchor, as fractions of the picture's shorter side.
    // At a left, right, top or bottom anchor they run inwards from that edge;
    // in the middle column or row they are the offset of the mark's centre
    // from the picture's centre line, positive rightwards or downwards.
    double marginX = 0;
    double marginY = 0;
    // The mark's width as a fraction of the picture's shorter side; its
    // height follows from the mark's own proportions.
    double width = 0;
    friend bool operator==(const TPlacement&, const TPlacement&) = default;
};

// The placement of a mark lying at markOnPicture (picture pixels, possibly
// reaching beyond the picture) on a picture of the given size. Across and
// down apart, the anchor is the edge the mark lies clearly nearer to (at
// most half as far from it as from the opposite edge), otherwise the third
// of the picture in which the mark's centre falls. Empty picture or mark: a
// zero placement at the centre.
[[nodiscard]] TPlacement PlacementOf(const TRect& markOnPicture, QSize picture);

// The rectangle, in picture pixels, that a mark of markSize takes under the
// placement on a picture of the given size. It keeps the mark's proportions
// and may reach beyond the picture; the compositor clips it. Empty when the
// mark or the picture is.
[[nodiscard]] TRect PlacedRect(const TPlacement& placement, QSize markSize, QSize picture);

// A placement at the anchor with the same margin from each edge the anchor
// lies on (none across or down where it sits in the middle), both as
// fractions of the picture's shorter side.
[[nodiscard]] TPlacement PlacementAt(TAnchor anchor, double margin, double width);

// The anchor's name as typed on a command line ("bottom-right", "centre").
[[nodiscard]] QString AnchorName(TAnchor anchor);
// The anchor of a name, case-insensitive; "center" is taken for "centre".
[[nodiscard]] std::optional<TAnchor> AnchorFromName(QStringView name);
