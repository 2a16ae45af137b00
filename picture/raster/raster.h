#pragma once
// Raster operations: new bitmaps, conversion of any picture to a bitmap,
// quarter turns and mirrors, scaled rectangles and resizing. Fill colours are TColor
// values; -1 means no fill colour.

#include "PixelMirror.h"
#include "ResampleFilter.h"
#include "picture/model/Bitmap.h"
#include "picture/model/Rect.h"

#include <cstdint>
#include <memory>

inline constexpr TColor kNoFill = -1;

// The modes of ScaledBitmapRect: which side the value sets (the other in
// proportion), or the percentage of both. Other values leave the rectangle alone.
enum class TScaleMode : std::uint8_t { Height, Width, LongerSide, Percent };

// (0, 0, w', h') with the longer side set to longer and the other in
// proportion (MulDiv); a square sets its width.
[[nodiscard]] TRect FitToLongerSide(int width, int height, int longer);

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
// Mirrors the bitmap in place (a 32-bit bitmap afterwards); its transparency
// settings stay as they are.
void MirrorBitmap(TBitmap& bitmap, TMirror mirror);
void ScaledBitmapRect(const TBitmap& bitmap, TScaleMode mode, int value, TRect& rect);
void HalftoneStretch(int width, int height, TBitmap* bitmap);
void StretchGraphic(TGraphic* graphic, int width, int height, TResampleFilter filter);
void ResizeGraphicToRect(TGraphic& graphic, const TRect& rect, TResampleFilter filter);
