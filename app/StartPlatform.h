#pragma once
// The Qt platform the program starts on. Placing the mark window over other
// windows and reading the screen are X11 facilities that native Wayland does
// not offer, so the program runs on X11 (XWayland under a Wayland session)
// whenever an X display is reachable.

#include <QByteArray>

// True when the program should ask Qt for X11: an X display is reachable and
// the requested platform (QT_QPA_PLATFORM) is unset or names Wayland first.
// A platform requested otherwise (xcb, offscreen, vnc, ...) is kept.
[[nodiscard]] bool ShouldUseX11(const QByteArray& requestedPlatform, bool xDisplayReachable);

// True when an X server accepts a connection on the display ("" is none).
[[nodiscard]] bool XDisplayReachable(const QByteArray& displayName);

// Sets QT_QPA_PLATFORM to xcb when ShouldUseX11 says so for this process's
// environment. Runs before the application object exists.
void ChooseStartPlatform();
