#pragma once
// Where a top-level window's client area really is on the screen.

#include <QPoint>

class QWidget;

// The screen position of the window's client origin as the X server has it.
// Qt's own idea of it can lag behind (or stay wrong) after a window has been
// hidden and shown again under a reparenting window manager; the server's
// answer never does. Other platforms get Qt's answer.
[[nodiscard]] QPoint ScreenPositionOf(const QWidget& window);
