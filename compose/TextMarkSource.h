#pragma once
// A text as the source of a mark: the settings that make a text mark, and
// the same mark with its fields filled from one picture.

#include "Compositor.h"
#include "TextFields.h"

// The line height, in pixels, at which a text mark's source is drawn: what
// a window shows of it at 100 %, and what gives its proportions.
inline constexpr double kTextSourceLineHeight = 64;

// A mark of the text: no key, the given opacity, source drawn from it.
// The text keeps its fields; they show as typed until filled.
[[nodiscard]] TMarkSettings TextMarkSettings(const TTextMark& text, int opacity);

// The mark for one picture: a text mark whose text holds fields gets them
// filled from the picture (its source drawn again for the filled text);
// any other mark is given back as it is. Throws EPictureError when the
// filled text leaves nothing to draw.
[[nodiscard]] TMarkSettings MarkForPicture(const TMarkSettings& mark, const TPictureFields& fields);
