#pragma once
// Real input and window facts through the private X server: xdotool for
// keys, clicks and drags, xprop and xcb for what the server holds. Every run
// of an external tool must start and exit with 0, or the test fails.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

class QWidget;

// Runs xdotool with the arguments.
void Xdotool(const QStringList& args);
// Presses keys in xdotool's syntax ("ctrl+v", "alt+Down"), 50 ms apart.
void XKeys(const QString& keys);
// Moves the pointer to a global point and clicks an X button there (1 is
// the left button, 3 the right one).
void XClick(QPoint global, int xButton);
// Drags with the left button from one global point to another, in ten steps
// stepMs apart, so that a window manager's move loop and drag and drop see
// motion.
void XDrag(QPoint from, QPoint to, int stepMs = 30);

// An X property of a window, as xprop prints it.
[[nodiscard]] QString XProperty(const QWidget& window, const QString& property);
// The screen position of the window's client origin as the X server has it.
// Once the window manager has placed a window this is where it is drawn;
// Qt's cached position can be stale after the window was hidden and shown
// again under a reparenting window manager.
[[nodiscard]] QPoint ScreenPositionOf(const QWidget& window);
// The screen's pixels in a rectangle of global coordinates.
[[nodiscard]] QImage ScreenPixels(const QRect& rect);
// Whether a compositing manager owns the screen's _NET_WM_CM_S0 selection.
[[nodiscard]] bool CompositorRunning();

// Shows a top-level window, raises it and waits until the window manager has
// made it the active window; the test fails when it never becomes active.
void ShowActive(QWidget& window);
