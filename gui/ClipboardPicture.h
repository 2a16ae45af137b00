#pragma once
// Pictures exchanged with other programs through the system clipboard.

#include "picture/model/Bitmap.h"

#include <memory>

// True when the clipboard holds a picture in any format Qt can read.
[[nodiscard]] bool ClipboardHasPicture();
// The clipboard's picture as a new 32-bit bitmap, or null when it holds none.
[[nodiscard]] std::unique_ptr<TBitmap> PictureFromClipboard();
// Puts the bitmap on the clipboard in the formats other programs paste.
void PutPictureOnClipboard(const TBitmap& bitmap);
