/*
 * Drives the nested compositor from outside, as a user would. A widget's point is mapped to the
 * private X screen by scaling it by WestonScale and adding the origin of the compositor's X
 * window, which xwininfo reports; xdotool then moves, clicks, types or drags there. OnXScreen
 * assumes the window lies at the output's origin, so ShowFullScreenAtOrigin must run before any
 * pointer call. WestonScale reads the desktop kind from the environment and also picks which
 * variable names the compositor's X window. Screenshots come from weston-screenshooter writing a
 * PNG into a temporary directory.
 */
#include "WestonDesktop.h"

#include "common/TestSupport.h"
#include "common/XInput.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {
[[nodiscard]] QByteArray WestonWindow()
{
    // The scale-2 compositor has its own X window; its id, as text, comes from the environment.
    return qgetenv(WestonScale() == 2 ? "QPX_WESTON_WINDOW_SCALE2" : "QPX_WESTON_WINDOW");
}

// Where the compositor's X window shows the output's origin.
[[nodiscard]] QPoint OutputOrigin()
{
    QProcess info;
    // xwininfo prints the window's geometry as labelled lines; a run that takes over 10 seconds or
    // fails records a failure and gives the point (0, 0).
    info.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::fromLatin1(WestonWindow())});
    if (!info.waitForFinished(10000) || info.exitCode() != 0) {
        ADD_FAILURE() << "xwininfo failed on the compositor's window";
        return {};
    }
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    // Each label is followed by a colon and a signed integer: "Absolute upper-left X:  12" gives
    // 12. A missing label gives 0.
    const auto value = [&](const char* label) {
        const QRegularExpressionMatch m =
            QRegularExpression(QString::fromLatin1(label) + QStringLiteral(":\\s*(-?\\d+)")).match(text);
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    };
    return {value("Absolute upper-left X"), value("Absolute upper-left Y")};
}
} // namespace

// Only the value "wayland-scale2" gives 2; any other value, or none, gives 1.
int WestonScale() { return qgetenv("QPX_TEST_DESKTOP") == "wayland-scale2" ? 2 : 1; }

QPoint OnXScreen(QPointF inOutput)
{
    // Output points are logical, and the X window shows device pixels, so the point is scaled
    // before the origin is added: at scale 2, (10, 5) with the origin at (100, 50) gives (120,
    // 60).
    return OutputOrigin() + (inOutput * WestonScale()).toPoint();
}

QPoint OnXScreen(const QWidget& widget, QPointF at)
{
    // Adds the widget's offset in its window; right only while the window lies at the output's
    // origin.
    return OnXScreen(QPointF(widget.mapTo(widget.window(), QPoint(0, 0))) + at);
}

void ShowFullScreenAtOrigin(QWidget& window)
{
    window.showFullScreen();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QSize output = QGuiApplication::primaryScreen()->size();
    // Waits past exposure until the size equals the primary screen's, since the mapping to the X
    // screen assumes the window fills the output.
    ASSERT_TRUE(WaitUntil([&] { return window.size() == output; }, 10000))
        << "the compositor gave the window " << window.width() << "x" << window.height() << " of "
        << output.width() << "x" << output.height();
    QTest::qWait(300); // the compositor shows the window's first full-size frame
    // Both compositors' X windows overlap on the test screen: the one under
    // test comes to the front and takes the keyboard, and a click on the
    // window (its status line) gives the window the compositor's keyboard focus.
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::fromLatin1(WestonWindow())});
    WestonClick(window, QPointF(window.width() - 5, window.height() - 5), 1);
    ASSERT_TRUE(WaitUntil([&] { return window.isActiveWindow(); })) << "the window never got the keyboard";
}

void WestonKeys(const QString& keys)
{
    // Activating before every key sequence sends the keys to this compositor's window even if the
    // other one has come to the front since.
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::fromLatin1(WestonWindow())});
    XKeys(keys);
    QTest::qWait(100);
}

void WestonPointTo(const QWidget& widget, QPointF at)
{
    const QPoint x = OnXScreen(widget, at);
    Xdotool({QStringLiteral("mousemove"), QString::number(x.x()), QString::number(x.y())});
    QTest::qWait(100);
}

void WestonClick(const QWidget& widget, QPointF at, int xButton, const QString& heldKey)
{
    // The pointer moves first so the click lands there; a held key goes down before the click and
    // up after it.
    WestonPointTo(widget, at);
    if (!heldKey.isEmpty())
        Xdotool({QStringLiteral("keydown"), heldKey});
    Xdotool({QStringLiteral("click"), QString::number(xButton)});
    if (!heldKey.isEmpty())
        Xdotool({QStringLiteral("keyup"), heldKey});
    QTest::qWait(150);
}

void WestonDrag(const QWidget& widget, QPointF from, QPointF to)
{
    XDrag(OnXScreen(widget, from), OnXScreen(widget, to));
    QTest::qWait(150);
}

QImage WestonScreenshot()
{
    // The working directory is a fresh temporary one, so any PNG found there is this shot; it is
    // deleted when dir goes out of scope, after the image is read.
    QTemporaryDir dir;
    QProcess shooter;
    shooter.setWorkingDirectory(dir.path());
    shooter.start(QStringLiteral("weston-screenshooter"), {});
    // A hang or a failed exit is recorded without returning, so a picture written anyway is still
    // read.
    const bool ended = WaitUntil([&] { return shooter.state() == QProcess::NotRunning; }, 10000);
    EXPECT_TRUE(ended && shooter.exitCode() == 0) << shooter.readAllStandardError().toStdString();
    const QStringList shots = QDir(dir.path()).entryList({QStringLiteral("*.png")});
    if (shots.isEmpty()) {
        ADD_FAILURE() << "weston-screenshooter wrote no picture";
        return {};
    }
    // With several PNGs the first listed is taken; RGB32 lets callers compare pixels directly.
    return QImage(dir.filePath(shots.first())).convertToFormat(QImage::Format_RGB32);
}

