#pragma once
// The Qt platform the program starts on. In a Wayland session it runs
// natively on Wayland, sharp at every output scale, with the mark inside the
// view: Wayland lets no program place its windows or read the screen, and a
// rootless XWayland reads the screen as black. Elsewhere it runs on X11
// whenever an X display answers. A platform the user names is kept.

#include <QByteArray>

// True in a Wayland session: WAYLAND_DISPLAY is set or XDG_SESSION_TYPE says
// "wayland".
[[nodiscard]] bool IsWaylandSession(const QByteArray& waylandDisplay, const QByteArray& sessionType);

// The platform to ask Qt for, as QT_QPA_PLATFORM takes it; empty to leave
// the choice as it is. A requested platform (QT_QPA_PLATFORM) is kept. A
// Wayland session gets "wayland", with X11 to fall back on where an X display
// answers; any other session gets X11 where an X display answers.
[[nodiscard]] QByteArray StartPlatform(const QByteArray& requestedPlatform, bool waylandSession,
                                       bool xDisplayReachable);

// True when an X server accepts a connection on the display ("" is none).
[[nodiscard]] bool XDisplayReachable(const QByteArray& displayName);

// Sets QT_QPA_PLATFORM as StartPlatform says for this process's environment.
// Runs before the application object exists.
void ChooseStartPlatform();
