#pragma once
// The fewest bytes that run-length data can take for a picture, so that a
// reader refuses a file too short for its declared size before allocating.

#include <cstdint>

// Runs of at most maxRun pixels, each coded as one count byte and one pixel value.
[[nodiscard]] constexpr std::uint64_t MinimumRunLengthBytes(std::uint64_t pixels, std::uint64_t maxRun,
                                                            std::uint64_t bytesPerPixel)
{
    return (pixels + maxRun - 1) / maxRun * (1 + bytesPerPixel);
}
