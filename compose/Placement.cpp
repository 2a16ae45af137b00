#include "Placement.h"

#include <array>
#include <cmath>

namespace {
// Where along one axis an anchor sits: its near edge, the middle, the far edge.
enum class TSide : std::uint8_t { Near, Middle, Far };

struct TAnchorSides {
    TAnchor anchor;
    TSide across;
    TSide down;
    const char* name;
};

constexpr std::array kAnchors{
    TAnchorSides{TAnchor::TopLeft, TSide::Near, TSide::Near, "top-left"},
    TAnchorSides{TAnchor::Top, TSide::Middle, TSide::Near, "top"},
    TAnchorSides{TAnchor::TopRight, TSide::Far, TSide::Near, "top-right"},
    TAnchorSides{TAnchor::Left, TSide::Near, TSide::Middle, "left"},
    TAnchorSides{TAnchor::Centre, TSide::Middle, TSide::Middle, "centre"},
    TAnchorSides{TAnchor::Right, TSide::Far, TSide::Middle, "right"},
    TAnchorSides{TAnchor::BottomLeft, TSide::Near, TSide::Far, "bottom-left"},
    TAnchorSides{TAnchor::Bottom, TSide::Middle, TSide::Far, "bottom"},
    TAnchorSides{TAnchor::BottomRight, TSide::Far, TSide::Far, "bottom-right"},
};

static_assert(
    [] {
        for (std::size_t i = 0; i < kAnchors.size(); ++i)
            if (static_cast<std::size_t>(kAnchors[i].anchor) != i)
                return false;
        return true;
    }(),
    "the table lists the anchors in their enum's order");

[[nodiscard]] const TAnchorSides& SidesOf(TAnchor anchor)
{
    return kAnchors[static_cast<std::size_t>(anchor)];
}

[[nodiscard]] TAnchor AnchorAt(TSide across, TSide down)
{
    for (const TAnchorSides& a : kAnchors)
        if (a.across == across && a.down == down)
            return a.anchor;
    return TAnchor::Centre;
}

// The third of [0, length) in which a point falls.
[[nodiscard]] TSide ThirdOf(double at, int length)
{
    if (at * 3 < length)
        return TSide::Near;
    if (at * 3 < 2.0 * length)
        return TSide::Middle;
    return TSide::Far;
}

// The side along one axis that a mark spanning [begin, end) on a picture of
// the given length keeps to. A mark that lies clearly nearer to one edge, at
// most half as far from it as from the opposite edge, keeps to that edge,
// however far its centre lies from it: a wide mark 3 % from the right edge
// stays 3 % from the right edge on every picture. For a small mark this is
// the outer third of the picture. Any other mark, and one that reaches past
// both edges, keeps to the third its centre falls in.
[[nodiscard]] TSide SideOf(int begin, int end, int length)
{
    const double nearGap = begin;
    const double farGap = static_cast<double>(length) - end;
    const double nearer = std::min(nearGap, farGap);
    const double other = std::max(nearGap, farGap);
    if (other > 0 && nearer * 2 <= other)
        return nearGap <= farGap ? TSide::Near : TSide::Far;
    return ThirdOf((begin + end) / 2.0, length);
}

// The margin along one axis of a mark spanning [begin, end) on a picture of
// the given length, from the anchor's side, in pixels.
[[nodiscard]] double MarginOf(TSide side, int begin, int end, int length)
{
    switch (side) {
    case TSide::Near: return begin;
    case TSide::Far: return length - end;
    case TSide::Middle: break;
    }
    return (begin + end) / 2.0 - length / 2.0;
}

// Where a mark of the given extent begins along one axis, from its margin.
[[nodiscard]] int BeginOf(TSide side, double margin, int extent, int length)
{
    switch (side) {
    case TSide::Near: return static_cast<int>(std::lround(margin));
    case TSide::Far: return length - static_cast<int>(std::lround(margin)) - extent;
    case TSide::Middle: break;
    }
    return static_cast<int>(std::lround(length / 2.0 + margin - extent / 2.0));
}
} // namespace

TPlacement PlacementOf(const TRect& markOnPicture, QSize picture)
{
    if (picture.isEmpty() || markOnPicture.IsEmpty())
        return {TAnchor::Centre, 0, 0, 0};
    const double shorter = std::min(picture.width(), picture.height());
    const TSide across = SideOf(markOnPicture.Left, markOnPicture.Right, picture.width());
    const TSide down = SideOf(markOnPicture.Top, markOnPicture.Bottom, picture.height());
    return {AnchorAt(across, down),
            MarginOf(across, markOnPicture.Left, markOnPicture.Right, picture.width()) / shorter,
            MarginOf(down, markOnPicture.Top, markOnPicture.Bottom, picture.height()) / shorter,
            markOnPicture.Width() / shorter};
}

TRect PlacedRect(const TPlacement& placement, QSize markSize, QSize picture)
{
    if (picture.isEmpty() || markSize.isEmpty() || !(placement.width > 0))
        return {};
    const double shorter = std::min(picture.width(), picture.height());
    const double width = placement.width * shorter;
    const int w = std::max(1, static_cast<int>(std::lround(width)));
    const int h = std::max(1, static_cast<int>(std::lround(width * markSize.height() / markSize.width())));
    const TAnchorSides& sides = SidesOf(placement.anchor);
    const int left = BeginOf(sides.across, placement.marginX * shorter, w, picture.width());
    const int top = BeginOf(sides.down, placement.marginY * shorter, h, picture.height());
    return {left, top, left + w, top + h};
}

TPlacement PlacementAt(TAnchor anchor, double margin, double width)
{
    const TAnchorSides& sides = SidesOf(anchor);
    return {anchor, sides.across == TSide::Middle ? 0 : margin, sides.down == TSide::Middle ? 0 : margin, width};
}

QString AnchorName(TAnchor anchor)
{
    return QString::fromLatin1(SidesOf(anchor).name);
}

std::optional<TAnchor> AnchorFromName(QStringView name)
{
    if (name.compare(u"center", Qt::CaseInsensitive) == 0)
        return TAnchor::Centre;
    for (const TAnchorSides& a : kAnchors)
        if (name.compare(QLatin1StringView(a.name), Qt::CaseInsensitive) == 0)
            return a.anchor;
    return std::nullopt;
}
