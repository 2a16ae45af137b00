/*
 * Small rectangle and point types with exclusive right and bottom edges, plus intersection, band
 * subtraction and hit tests built on that convention.
 */
#pragma once
#include <QPoint>
#include <QRect>

// Rectangle with exclusive right and bottom edges.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    [[nodiscard]] constexpr int Width() const noexcept { return Right - Left; }
    [[nodiscard]] constexpr int Height() const noexcept { return Bottom - Top; }
    [[nodiscard]] constexpr bool IsEmpty() const noexcept { return Right <= Left || Bottom <= Top; }
    [[nodiscard]] QRect ToQRect() const { return QRect(Left, Top, Width(), Height()); }
    [[nodiscard]] static TRect FromQRect(const QRect& r)
    {
        // Edges come from left plus width, not QRect::right, which is inclusive: QRect(2,3,4,5)
        // becomes Left 2, Top 3, Right 6, Bottom 8.
        return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    }
    friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

struct TPoint {
    int X = 0;
    int Y = 0;
    friend constexpr bool operator==(const TPoint&, const TPoint&) = default;
};

[[nodiscard]] constexpr TRect Rect(int l, int t, int r, int b) noexcept { return {l, t, r, b}; }

[[nodiscard]] constexpr TRect OffsetRect(TRect r, int dx, int dy) noexcept
{
    return {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
}

// The overlap of two rectangles, or the empty rectangle (0,0,0,0) when they do not meet.
[[nodiscard]] constexpr TRect IntersectRect(const TRect& a, const TRect& b) noexcept
{
    const TRect r{a.Left > b.Left ? a.Left : b.Left, a.Top > b.Top ? a.Top : b.Top,
                  a.Right < b.Right ? a.Right : b.Right, a.Bottom < b.Bottom ? a.Bottom : b.Bottom};
    // Any empty overlap becomes the all-zero rectangle: (0,0,5,5) and (5,0,9,5) only touch at x=5
    // and give (0,0,0,0).
    if (r.IsEmpty())
        return {};
    return r;
}

// a less b, when b covers a whole side band of a; otherwise a itself.
[[nodiscard]] constexpr TRect SubtractRect(const TRect& a, const TRect& b) noexcept
{
    const TRect i = IntersectRect(a, b);
    if (i.IsEmpty())
        return a;
    const bool fullWidth = i.Left == a.Left && i.Right == a.Right;
    const bool fullHeight = i.Top == a.Top && i.Bottom == a.Bottom;
    if (fullWidth && fullHeight)
        return {};
    TRect r = a;
    // Only a band spanning a's full width or height, at one of its ends, is cut: a=(0,0,10,10),
    // b=(0,0,10,4) gives (0,4,10,10); a b in the middle of a leaves a unchanged.
    if (fullWidth) {
        if (i.Top == a.Top)
            r.Top = i.Bottom;
        else if (i.Bottom == a.Bottom)
            r.Bottom = i.Top;
    } else if (fullHeight) {
        if (i.Left == a.Left)
            r.Left = i.Right;
        else if (i.Right == a.Right)
            r.Right = i.Left;
    }
    return r;
}

[[nodiscard]] constexpr bool PtInRect(const TRect& r, TPoint p) noexcept
{
    // Right and Bottom themselves lie outside.
    return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom;
}
