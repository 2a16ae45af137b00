#pragma once
// The nested Weston that the Wayland suites run on (scripts/private-wayland.sh):
// real input goes in through the X window that shows its output on the
// private X server, as a user's mouse and keyboard would; its screenshot
// tool shows what the compositor shows.

#include <QImage>
#include <QPointF>
#include <QString>

class QWidget;

// The output's scale (1 or 2) for the compositor this process runs on.
[[nodiscard]] int WestonScale();
// A point of the output (logical pixels) on the private X server's screen.
[[nodiscard]] QPoint OnXScreen(QPointF inOutput);
// Shows the window full screen, so that it lies at the output's origin, and
// waits until the compositor has given it the whole output.
void ShowFullScreenAtOrigin(QWidget& window);
// A point of a widget of a window shown at the output's origin, on the X screen.
[[nodiscard]] QPoint OnXScreen(const QWidget& widget, QPointF at);
// Gives the compositor's X window the keyboard, then presses keys (xdotool's syntax).
void WestonKeys(const QString& keys);
// Moves the pointer there, and clicks an X button (1 left, 3 right, 4 and 5 the wheel).
void WestonClick(const QWidget& widget, QPointF at, int xButton, const QString& heldKey = {});
// Drags with the left button in ten steps.
void WestonDrag(const QWidget& widget, QPointF from, QPointF to);
// Moves the pointer there.
void WestonPointTo(const QWidget& widget, QPointF at);
// What the compositor shows, from weston-screenshooter, in device pixels.
[[nodiscard]] QImage WestonScreenshot();
