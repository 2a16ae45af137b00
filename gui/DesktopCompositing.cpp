/*
 * Finds out whether an X compositing manager is running. It reads the screen number from DISPLAY,
 * interns the atom _NET_WM_CM_S<n> and asks the server who owns that selection. Any missing piece
 * gives Unknown: no application, no X connection, or a failed reply.
 */
#include "DesktopCompositing.h"

#include <QByteArray>
#include <QGuiApplication>
#include <memory>

#include <cstdlib>
#include <xcb/xcb.h>

namespace {
// The screen number of the display name (":0.1" is screen 1); 0 when it names none.
[[nodiscard]] int ScreenNumberOf(const QByteArray& display)
{
    const qsizetype colon = display.lastIndexOf(':');
    // The search for the dot starts at the colon, so dots in a host name are skipped. For
    // "a.b:0.1" the colon is at 3 and the dot at 5, and "1" gives screen 1.
    const qsizetype dot = display.indexOf('.', colon < 0 ? 0 : colon);
    if (colon < 0 || dot < 0)
        return 0;
    bool ok = false;
    const int screen = display.mid(dot + 1).toInt(&ok);
    return ok && screen >= 0 ? screen : 0;
}

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
} // namespace

TDesktopCompositing DesktopCompositing()
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return TDesktopCompositing::Unknown;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(ScreenNumberOf(qgetenv("DISPLAY")));
    const xcb_intern_atom_cookie_t atomCookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.constData());
    // xcb allocates each reply for the caller, and the unique_ptr with FreeReply frees it on every
    // return.
    const std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> atom(
        xcb_intern_atom_reply(connection, atomCookie, nullptr));
    if (!atom)
        return TDesktopCompositing::Unknown;
    const std::unique_ptr<xcb_get_selection_owner_reply_t, FreeReply> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr));
    if (!owner)
        return TDesktopCompositing::Unknown;
    return owner->owner != XCB_NONE ? TDesktopCompositing::Composited : TDesktopCompositing::NotComposited;
}
