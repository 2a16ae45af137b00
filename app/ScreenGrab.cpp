/*
 * Reads a rectangle of the desktop into a bitmap, asking each screen for the part it shows and
 * painting the parts into one RGB32 image. The file also checks a screen read against the picture
 * the program drew, maps a widget's rectangle to screen coordinates, and pauses with events
 * running so repaints reach the screen before a read.
 */
#include "ScreenGrab.h"

#include "picture/model/Error.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace {
// "xcb" is Qt's X11 platform. There a failed grab is reported with its rectangle; on any other
// platform the message says the desktop refuses screen reads.
[[nodiscard]] QString ScreenReadError(const QRect& part)
{
    if (QGuiApplication::platformName() == u"xcb")
        return QStringLiteral("The screen could not be read at %1, %2 (%3 x %4 pixels); the picture is unchanged.")
            .arg(part.x())
            .arg(part.y())
            .arg(part.width())
            .arg(part.height());
    return QStringLiteral("This desktop does not let programs read the screen, so the mark cannot be applied from "
                          "it; the picture is unchanged. Run the program on an X11 desktop, or under XWayland.");
}
} // namespace

void GrabScreenRect(const TRect& rect, TBitmap& bitmap)
{
    // A negative size clamps to 0, and an empty rectangle gives an empty bitmap without reading
    // the screen.
    const int width = std::max(0, rect.Width());
    const int height = std::max(0, rect.Height());
    if (width == 0 || height == 0) {
        bitmap.SetSize(width, height);
        return;
    }
    QImage copy(width, height, QImage::Format_RGB32);
    // Black stays wherever no screen covers the rectangle, such as a gap between monitors.
    copy.fill(Qt::black);
    const QRect wanted = rect.ToQRect();
    QPainter painter(&copy);
    // Each screen gives the part of the rectangle it shows, so a rectangle
    // across several monitors is read whole.
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect part = wanted.intersected(screen->geometry());
        if (part.isEmpty())
            continue;
        // grabWindow takes coordinates on its screen: a part at 2000, 100 on a screen placed at
        // 1920, 0 is read at 80, 100.
        const QRect local = part.translated(-screen->geometry().topLeft());
        const QPixmap grab = screen->grabWindow(0, local.x(), local.y(), local.width(), local.height());
        // One failed screen throws before SetImage, so the bitmap is left as it was.
        if (grab.isNull())
            throw EPictureError(ScreenReadError(part));
        // The part is placed relative to the rectangle's top-left corner.
        const QPoint at = part.topLeft() - wanted.topLeft();
        painter.drawPixmap(QRect(at, part.size()), grab);
    }
    // The painter is ended before the image is moved out from under it.
    painter.end();
    bitmap.SetImage(std::move(copy));
}

// Samples every other pixel across and down the area the two images share, skipping leaveOut. A
// sample agrees when each channel differs by at most 8. The read passes when at least half the
// samples agree: 50 of 100 passes, 49 does not. With no samples at all it also passes.
bool ReadShowsTheView(const QImage& read, const QImage& drawn, const QRect& leaveOut)
{
    constexpr int kTolerance = 8; // the screen's own rounding of colours
    constexpr int kSpacing = 2;   // every other pixel across and down
    const QImage a = read.convertToFormat(QImage::Format_RGB32);
    const QImage b = drawn.convertToFormat(QImage::Format_RGB32);
    const int width = std::min(a.width(), b.width());
    const int height = std::min(a.height(), b.height());
    qint64 compared = 0;
    qint64 agreeing = 0;
    for (int y = 0; y < height; y += kSpacing) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < width; x += kSpacing) {
            if (leaveOut.contains(x, y))
                continue;
            ++compared;
            if (std::abs(qRed(p[x]) - qRed(q[x])) <= kTolerance && std::abs(qGreen(p[x]) - qGreen(q[x])) <= kTolerance &&
                std::abs(qBlue(p[x]) - qBlue(q[x])) <= kTolerance)
                ++agreeing;
        }
    }
    return compared == 0 || agreeing * 2 >= compared;
}

TRect ClientRectToScreen(const QWidget& widget, const TRect& rect)
{
    // Both corners are mapped as given, so the screen rectangle keeps the same Right and Bottom
    // convention as the widget's.
    const QPoint topLeft = widget.mapToGlobal(QPoint(rect.Left, rect.Top));
    const QPoint bottomRight = widget.mapToGlobal(QPoint(rect.Right, rect.Bottom));
    return {topLeft.x(), topLeft.y(), bottomRight.x(), bottomRight.y()};
}

void PauseForRepaints(int milliseconds)
{
    // A timer may end a little early; the deadline makes the pause whole.
    const QDeadlineTimer deadline(milliseconds, Qt::PreciseTimer);
    // Each round waits for the time still left, and rounds repeat until the deadline has truly
    // passed.
    while (!deadline.hasExpired()) {
        QEventLoop loop;
        // At least 1 ms. User input is held back while paint and timer events are handled.
        QTimer::singleShot(std::max<qint64>(1, deadline.remainingTime()), Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
}
