#pragma once
// How much picture a file of a given kind can honestly hold for its size,
// and the checks every reader makes with it before allocating: a header may
// declare any size, but the pixels have to come from the file's bytes, so a
// picture larger than its compression can give from the bytes present is
// refused before any of its memory is taken.

#include <QString>

#include <cstdint>

// At most `pixels` pixels for every `perBytes` bytes of file (a ratio, so
// that figures such as "4,096 pixels per 12-bit code" stay exact), and at
// most `bytesPerPixel` bytes of file for each pixel of the largest picture.
struct FileBound {
    std::uint64_t pixels = 1;
    std::uint64_t perBytes = 1;
    std::uint64_t bytesPerPixel = 4;

    // The most pixels that fileBytes bytes can give, saturating.
    [[nodiscard]] constexpr std::uint64_t PixelsFor(std::uint64_t fileBytes) const
    {
        const std::uint64_t whole = fileBytes / perBytes;
        const std::uint64_t rest = fileBytes % perBytes;
        if (whole > UINT64_MAX / 2 / pixels)
            return UINT64_MAX / 2;
        return whole * pixels + (rest * pixels + perBytes - 1) / perBytes;
    }
};

// Room for what a file carries besides its pixels (colour profiles, photo
// metadata, thumbnails, comments) on top of the largest picture's bytes.
inline constexpr std::uint64_t kFileExtrasAllowance = std::uint64_t{64} << 20;

// The largest file that a picture of the largest allowed size could take in
// a format of this bound, extras included.
[[nodiscard]] std::uint64_t MaxFileBytes(const FileBound& bound);

// "The file declares 20000x20000 pixels but holds only 60 bytes".
[[nodiscard]] QString DeclaredPictureMessage(std::int64_t width, std::int64_t height, std::uint64_t fileBytes);

// Throws EInvalidGraphic unless a picture of width x height may be made
// from a file of fileBytes bytes: within the picture cap (CheckPictureSize),
// and no more pixels than bound gives for that many bytes, refused as "The
// file declares 20000x20000 pixels but holds only 60 bytes".
void CheckDeclaredPicture(std::int64_t width, std::int64_t height, std::uint64_t fileBytes, const FileBound& bound);
