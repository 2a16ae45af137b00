#pragma once
// Raster operations: new bitmaps, conversion of any picture to a bitmap,
// quarter turns, scaled rectangles and resizing. Fill colours are TColor
// values; -1 means no fill colour.

#include "Bitmap.h"
#include "Rect.h"

#include <cstdint>
#include <memory>

inline constexpr TColor kNoFill = -1;

[[nodiscard]] std::unique_ptr<TBitmap> NewBitmap32(TColor fillColor = kNoFill);
[[nodiscard]] std::unique_ptr<TBitmap> NewBitmapOfSize(int width, int height, TColor fillColor = kNoFill);
[[nodiscard]] std::unique_ptr<TBitmap> NewBitmapForRect(const TRect& rect, TColor fillColor = kNoFill);
void FillBitmap(TBitmap* bitmap, TColor color);
void BitmapBounds(const TBitmap* bitmap, TRect& rect);
// The icon drawn on a white size x size bitmap, white marked transparent.
[[nodiscard]] std::unique_ptr<TBitmap> IconToBitmap(const TGraphic& icon, int size);
// A bitmap of the picture's size, with the picture drawn in when draw is set;
// null for null. Icons give IconToBitmap(icon, 64).
[[nodiscard]] std::unique_ptr<TBitmap> GraphicToBitmap(const TGraphic* graphic, bool draw);
void RotateBitmapLeft(TBitmap& bitmap);
void RotateBitmapRight(TBitmap& bitmap);
void ScaledBitmapRect(const TBitmap& bitmap, std::uint8_t mode, int value, TRect& rect);
void HalftoneStretch(int width, int height, TBitmap* bitmap);
void StretchGraphic(TGraphic* graphic, int width, int height, std::uint8_t filter);
void ResizeGraphicToRect(TGraphic& graphic, const TRect& rect, std::uint8_t filter);
