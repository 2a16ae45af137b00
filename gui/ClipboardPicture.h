#pragma once
// Pictures exchanged with other programs through the system clipboard.

#include "picture/model/Bitmap.h"

#include <cstdint>
#include <memory>

// True when the clipboard holds a picture in any format Qt can read.
[[nodiscard]] bool ClipboardHasPicture();
// Whether a picture taken from the clipboard keeps its own alpha (a mark
// does) or is taken as its colours alone (the main window's pictures).
enum class TClipboardAlpha : std::uint8_t { Drop, Keep };

// The clipboard's picture as a new 32-bit bitmap, or null when it holds none.
// With Keep, a picture whose pixels are not all opaque holds its alpha
// (TBitmap::HasAlphaChannel).
[[nodiscard]] std::unique_ptr<TBitmap> PictureFromClipboard(TClipboardAlpha alpha = TClipboardAlpha::Drop);
// Puts the bitmap on the clipboard in the formats other programs paste.
void PutPictureOnClipboard(const TBitmap& bitmap);
