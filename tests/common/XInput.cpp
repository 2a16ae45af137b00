/*
 * Drives and inspects the X server that the window tests run on. xdotool and xprop run as child
 * processes through RunXTool, and xcb requests go through Qt's own X connection. The input helpers
 * pause for fixed times after each tool run, so the server and the application's event loop can
 * catch up. The query helpers fall back to Qt's own view when there is no X connection or no
 * reply.
 */
#include "XInput.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <xcb/xcb.h>

namespace {
// Runs an X tool to its end; fails the test unless it exits with 0.
QByteArray RunXTool(const QString& program, const QStringList& args)
{
    QProcess tool;
    tool.start(program, args);
    // Waits up to 10 s. A timeout, crash or nonzero exit adds a non-fatal failure and returns
    // empty output, so callers such as XProperty get an empty string.
    if (!tool.waitForFinished(10000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " " << args.join(u' ').toStdString() << " failed: "
                      << tool.errorString().toStdString() << " " << tool.readAllStandardError().toStdString();
        return {};
    }
    return tool.readAllStandardOutput();
}

// xcb replies are allocated by xcb and released with free; XcbReply does this when it goes out of
// scope.
template <class T>
struct FreeDeleter {
    void operator()(T* p) const { std::free(p); }
};
template <class T>
using XcbReply = std::unique_ptr<T, FreeDeleter<T>>;

[[nodiscard]] xcb_connection_t* XcbConnection()
{
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // nullptr when the application does not run on Qt's X11 platform, for example offscreen or on
    // Wayland; callers treat that as having no X server.
    return x11 ? x11->connection() : nullptr;
}
} // namespace

void Xdotool(const QStringList& args) { (void)RunXTool(QStringLiteral("xdotool"), args); }

void XKeys(const QString& keys)
{
    // Several keys, separated by spaces, are pressed one after another.
    Xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("50")} +
            keys.split(u' ', Qt::SkipEmptyParts));
    // The pause after xdotool returns gives Qt time to deliver the key events before the caller
    // checks their effect.
    QTest::qWait(50);
}

void XClick(QPoint global, int xButton)
{
    Xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
             QStringLiteral("click"), QString::number(xButton)});
}

void XDrag(QPoint from, QPoint to, int stepMs)
{
    const auto moveTo = [](QPoint at) {
        Xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    };
    moveTo(from);
    QTest::qWait(100);
    Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    // The pauses around the press let the move and the press arrive as separate events before any
    // motion starts.
    QTest::qWait(200);
    for (int i = 1; i <= 10; ++i) {
        // The path is split into ten evenly spaced points, rounded by QPoint's division; the tenth
        // step lands exactly on the target.
        moveTo(from + (to - from) * i / 10);
        QTest::qWait(stepMs);
    }
    Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    QTest::qWait(100);
}

QString XProperty(const QWidget& window, const QString& property)
{
    return QString::fromUtf8(
        RunXTool(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window.winId()), property}));
}

QPoint ScreenPositionOf(const QWidget& window)
{
    xcb_connection_t* connection = XcbConnection();
    if (!connection || !window.windowHandle())
        return window.mapToGlobal(QPoint(0, 0));
    // Only the first screen of the connection setup is used as the root.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    // Translating the window's origin (0,0) into root coordinates gives the position the X server
    // holds, even after a window manager has reparented the window into a frame.
    const auto cookie =
        xcb_translate_coordinates(connection, static_cast<xcb_window_t>(window.winId()), screen->root, 0, 0);
    const XcbReply<xcb_translate_coordinates_reply_t> reply(
        xcb_translate_coordinates_reply(connection, cookie, nullptr));
    if (!reply)
        return window.mapToGlobal(QPoint(0, 0));
    return {reply->dst_x, reply->dst_y};
}

QImage ScreenPixels(const QRect& rect)
{
    QScreen* screen = QGuiApplication::screenAt(rect.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // grabWindow with window 0 takes coordinates relative to the chosen screen, so the global
    // rectangle is shifted by that screen's origin.
    const QPoint local = rect.topLeft() - screen->geometry().topLeft();
    return screen->grabWindow(0, local.x(), local.y(), rect.width(), rect.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

bool CompositorRunning()
{
    xcb_connection_t* connection = XcbConnection();
    if (!connection)
        return false;
    // sizeof minus 1 leaves the terminating null out of the atom name's length; only_if_exists 0
    // creates the atom if it does not exist yet.
    static constexpr char kSelection[] = "_NET_WM_CM_S0";
    const XcbReply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, sizeof kSelection - 1, kSelection), nullptr));
    if (!atom)
        return false;
    const XcbReply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr));
    // A missing reply or XCB_NONE both mean that no compositing manager holds the selection.
    return owner && owner->owner != XCB_NONE;
}

void ShowActive(QWidget& window)
{
    window.show();
    window.raise();
    window.activateWindow();
    // EXPECT rather than ASSERT: a window that never shows or never becomes active fails the test,
    // but the caller still continues.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window)) << "the window was never shown";
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window)) << "the window manager never made the window active";
}
