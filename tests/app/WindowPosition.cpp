/*
 * Asks the X server where the window's client origin lies by translating its (0,0) into the first
 * screen's root window. When there is no X11 connection, no native window or no reply, it falls
 * back to Qt's mapToGlobal.
 */
#include "WindowPosition.h"

#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <xcb/xcb.h>

QPoint ScreenPositionOf(const QWidget& window)
{
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection() || !window.windowHandle())
        return window.mapToGlobal(QPoint(0, 0));
    xcb_connection_t* connection = x11->connection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const auto cookie =
        xcb_translate_coordinates(connection, static_cast<xcb_window_t>(window.winId()), screen->root, 0, 0);
    xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(connection, cookie, nullptr);
    if (!reply)
        return window.mapToGlobal(QPoint(0, 0));
    const QPoint at(reply->dst_x, reply->dst_y);
    // The reply is allocated by xcb and is freed here once its coordinates are read.
    std::free(reply);
    return at;
}
