#pragma once
// Colours in the platform layout: red in the low byte, then green, then blue.
// System colours carry the high byte 0xFF and a palette index; they are
// resolved against the desktop's palette when drawn.

#include <QColor>
#include <QRgb>
#include <cstdint>

using TColor = std::int32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clWindowText = static_cast<TColor>(0xFF000008u);
inline constexpr TColor clBtnFace = static_cast<TColor>(0xFF00000Fu);
inline constexpr TColor clBtnHighlight = static_cast<TColor>(0xFF000014u);

[[nodiscard]] constexpr TColor RGBColor(int r, int g, int b) noexcept
{
    return static_cast<TColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
[[nodiscard]] constexpr int GetRValue(TColor c) noexcept { return c & 0xFF; }
[[nodiscard]] constexpr int GetGValue(TColor c) noexcept { return (c >> 8) & 0xFF; }
[[nodiscard]] constexpr int GetBValue(TColor c) noexcept { return (c >> 16) & 0xFF; }
[[nodiscard]] constexpr bool IsSystemColor(TColor c) noexcept
{
    return (static_cast<std::uint32_t>(c) & 0xFF000000u) == 0xFF000000u;
}

// Plain colour from a pixel value (alpha ignored).
[[nodiscard]] constexpr TColor ColorFromRgb(QRgb rgb) noexcept
{
    return RGBColor(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

// Resolves system colours through the desktop palette; opaque result.
[[nodiscard]] QColor ToQColor(TColor c);
[[nodiscard]] QRgb ToQRgb(TColor c);
[[nodiscard]] TColor FromQColor(const QColor& c);
