/*
 * Chooses the Qt platform before the application object exists. ChooseStartPlatform reads the
 * environment, tries a live connection to the X display and lets StartPlatform decide. A non-empty
 * answer is written into QT_QPA_PLATFORM, which Qt reads when the application is built.
 */
#include "StartPlatform.h"

#include <QtGlobal>

#include <memory>
#include <xcb/xcb.h>

bool IsWaylandSession(const QByteArray& waylandDisplay, const QByteArray& sessionType)
{
    return !waylandDisplay.isEmpty() || sessionType.trimmed().compare("wayland", Qt::CaseInsensitive) == 0;
}

QByteArray StartPlatform(const QByteArray& requestedPlatform, bool waylandSession, bool xDisplayReachable)
{
    // Only spaces count as no request.
    if (!requestedPlatform.trimmed().isEmpty())
        return {};
    if (waylandSession)
        return xDisplayReachable ? QByteArray("wayland;xcb") : QByteArray("wayland");
    return xDisplayReachable ? QByteArray("xcb") : QByteArray();
}

bool XDisplayReachable(const QByteArray& displayName)
{
    if (displayName.isEmpty())
        return false;
    // xcb_connect always hands back a connection object, failed or not, and
    // each must be disconnected.
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(displayName.constData(), nullptr), &xcb_disconnect);
    return connection && xcb_connection_has_error(connection.get()) == 0;
}

void ChooseStartPlatform()
{
    const QByteArray platform =
        StartPlatform(qgetenv("QT_QPA_PLATFORM"), IsWaylandSession(qgetenv("WAYLAND_DISPLAY"), qgetenv("XDG_SESSION_TYPE")),
                      XDisplayReachable(qgetenv("DISPLAY")));
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
}
