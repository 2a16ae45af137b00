#pragma once
#include <cstdint>

inline constexpr std::int64_t kMaxPictureSide = 65535;
inline constexpr std::int64_t kMaxPicturePixels = 400'000'000;

// Throws EInvalidGraphic unless a picture of width x height may be allocated:
// both sides positive, at most 65,535 each, at most 400 megapixels in all.
void CheckPictureSize(std::int64_t width, std::int64_t height);
