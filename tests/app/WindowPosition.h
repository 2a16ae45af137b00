#pragma once
// Where a top-level window's client area really is on the screen, for tests
// that look at the screen.

#include <QPoint>

class QWidget;

// The screen position of the window's client origin as the X server has it.
// Once the window manager has placed a window this is where it is drawn;
// Qt's cached position can be stale after the window was hidden and shown
// again under a reparenting window manager.
[[nodiscard]] QPoint ScreenPositionOf(const QWidget& window);
