#pragma once
// Reading what the screen shows, and the pause before it.

#include "picture/model/Bitmap.h"
#include "picture/model/Rect.h"

class QWidget;

// Sizes the bitmap to the rectangle (screen coordinates) and fills it with
// the screen's pixels there, as the user sees them: windows above included,
// with the compositor's translucency and shapes applied. Parts of the
// rectangle that no screen covers come out black. A screen that covers part
// of the rectangle and gives nothing back raises EPictureError, the bitmap
// unchanged: a desktop that lets no program read the screen (native Wayland)
// must not turn the picture black.
void GrabScreenRect(const TRect& rect, TBitmap& bitmap);

// Whether a screen read shows what the view drew there: at least half of
// the pixels outside leaveOut (the mark's place, in the read's coordinates)
// agree with the view's own drawing within a few steps per channel. Other
// windows over a small part of the picture pass; a read that is black or
// shows another picture does not. True when nothing is left to compare.
[[nodiscard]] bool ReadShowsTheView(const QImage& read, const QImage& drawn, const QRect& leaveOut);

// A rectangle of the widget's coordinates in screen coordinates.
[[nodiscard]] TRect ClientRectToScreen(const QWidget& widget, const TRect& rect);

// Waits at least the given time in a local event loop that takes no user
// input, so that pending repaints (a menu that has just closed, say) reach
// the screen. The loop sleeps until a timer ends it; it does not spin.
void PauseForRepaints(int milliseconds);
