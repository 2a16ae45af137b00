#pragma once
// Reading what the screen shows, and the pause before it.

#include "picture/model/Bitmap.h"
#include "picture/model/Rect.h"

class QWidget;

// Sizes the bitmap to the rectangle (screen coordinates) and fills it with
// the screen's pixels there, as the user sees them: windows above included,
// with the compositor's translucency and shapes applied. Parts of the
// rectangle that no screen covers come out black.
void GrabScreenRect(const TRect& rect, TBitmap& bitmap);

// A rectangle of the widget's coordinates in screen coordinates.
[[nodiscard]] TRect ClientRectToScreen(const QWidget& widget, const TRect& rect);

// Waits for the given time without taking user input, letting pending
// repaints (a menu that has just closed, say) reach the screen first.
void PauseForRepaints(int milliseconds);
