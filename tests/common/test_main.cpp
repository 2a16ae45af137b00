// Test entry: a real QApplication (offscreen for the headless suites, the
// private X server for the window suites), then every test.
#include <QApplication>
#include <cstdio>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// The Wayland suites run on the nested Weston that the test command started
// (scripts/private-wayland.sh): QPX_TEST_DESKTOP names which of its parts,
// "wayland" (natively, scale 1), "wayland-scale2" or "xwayland" (its X
// server). Their sockets come from the QPX_ variables, never from the
// user's session. Returns false when the desktop asked for is not there.
bool UseTestDesktop(const QByteArray& desktop)
{
    if (desktop.isEmpty())
        return true;
    const QByteArray runtime = qgetenv("QPX_WAYLAND_RUNTIME_DIR");
    const QByteArray socket = qgetenv(desktop == "wayland-scale2" ? "QPX_WAYLAND_DISPLAY_SCALE2" : "QPX_WAYLAND_DISPLAY");
    if (runtime.isEmpty() || socket.isEmpty())
        return false;
    qputenv("XDG_RUNTIME_DIR", runtime);
    qputenv("WAYLAND_DISPLAY", socket);
    if (desktop == "xwayland") {
        const QByteArray display = qgetenv("QPX_XWAYLAND_DISPLAY");
        if (display.isEmpty())
            return false;
        qputenv("DISPLAY", display);
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else {
        qputenv("QT_QPA_PLATFORM", "wayland");
        // The windows draw in shared memory; without this, Qt loads the EGL
        // stack, whose vendor library is unloaded at exit with a block the
        // leak checker can no longer name.
        qputenv("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION", "none");
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    else if (!UseTestDesktop(qgetenv("QPX_TEST_DESKTOP"))) {
        std::fprintf(stderr, "The nested Weston of the test desktop is not running: start it with "
                             "scripts/private-wayland.sh (test.sh does).\n");
        return 1;
    }
    // Settings, data and caches of this run live in a folder of its own: the
    // tests never read or change the user's (file dialogs remember folders,
    // the mark window keeps its default mark in the data folder).
    QTemporaryDir home;
    if (home.isValid()) {
        for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            qputenv(variable, (home.path() + u'/' + QString::fromLatin1(variable)).toLocal8Bit());
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvik quillopix+"));
    return RUN_ALL_TESTS();
}
