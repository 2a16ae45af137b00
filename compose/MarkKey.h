#pragma once
// Which pixels of a mark show and how strongly: the colour key (exact or
// soft) and the mark's own alpha. The mark window's shape and drawing and the
// compositor both take their answer from here, so what the screen shows and
// what is computed cannot drift apart.

#include <QImage>
#include <QString>
#include <QRgb>
#include <cstdint>
#include <optional>

enum class TKeyMode : std::uint8_t {
    None,  // every pixel shows, with its own alpha where it has one
    Exact, // pixels of exactly the key colour are left out
    Soft,  // pixels near the key colour fade out; edges are un-blended from it
};

struct TMarkKey {
    TKeyMode mode = TKeyMode::None;
    QRgb colour = 0; // red, green and blue of the key; alpha ignored
    friend bool operator==(const TMarkKey&, const TMarkKey&) = default;
};

// The colour a mark is keyed by: its pixel at (1, 1), the second pixel of
// the second row; none for a mark too small to have one.
[[nodiscard]] std::optional<QRgb> KeyColourOf(const QImage& mark);

// The key for a mark: none for a mark with its own alpha (it needs no key),
// none while the key is switched off or the mark has no pixel to take the
// colour from; otherwise soft or exact as asked, by the mark's key colour.
[[nodiscard]] TMarkKey KeyFor(const QImage& mark, bool keyOn, bool soft);

// True when the key leaves the pixel out completely, as the window's shape
// does for an exact key.
[[nodiscard]] bool KeyedOut(QRgb pixel, const TMarkKey& key);

// The mark as it is laid down, in Format_ARGB32_Premultiplied: each pixel's
// alpha is the product of its own alpha and the key's weight. An exact key
// leaves out the pixels of the key colour. A soft key leaves out the ground
// and the noise on it, and un-blends every other pixel from the key colour:
// a pixel that is part logo and part ground keeps the logo's colour, with the
// logo's share as its alpha, the logo's colour being the solid colour near it.
[[nodiscard]] QImage KeyedMark(const QImage& mark, const TMarkKey& key);

// The share of the mark's pixels (0 to 1) that still show, however faintly,
// once the key has left out what it leaves out.
[[nodiscard]] double ShareLeftByKey(const QImage& mark, const TMarkKey& key);

// True when the key leaves less than 1 % of the mark: nothing worth laying
// on a picture, the sign of a solid mark keyed by its own colour.
[[nodiscard]] bool KeyEmptiesMark(const QImage& mark, const TMarkKey& key);

// The key colour as the user reads it: "#FF0000".
[[nodiscard]] QString KeyColourName(QRgb colour);
