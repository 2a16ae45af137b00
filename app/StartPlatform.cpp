#include "StartPlatform.h"

#include <QByteArrayList>
#include <QtGlobal>

#include <memory>
#include <xcb/xcb.h>

bool ShouldUseX11(const QByteArray& requestedPlatform, bool xDisplayReachable)
{
    if (!xDisplayReachable)
        return false;
    // Qt takes a list of platforms to try, "wayland;xcb", each with options
    // after a colon; what it tries first is what counts.
    const QByteArray first = requestedPlatform.split(';').constFirst().trimmed();
    return first.isEmpty() || first.startsWith("wayland");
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
    if (ShouldUseX11(qgetenv("QT_QPA_PLATFORM"), XDisplayReachable(qgetenv("DISPLAY"))))
        qputenv("QT_QPA_PLATFORM", "xcb");
}
