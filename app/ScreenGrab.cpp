#include "ScreenGrab.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

void GrabScreenRect(const TRect& rect, TBitmap& bitmap)
{
    const int width = std::max(0, rect.Width());
    const int height = std::max(0, rect.Height());
    if (width == 0 || height == 0) {
        bitmap.SetSize(width, height);
        return;
    }
    QImage copy(width, height, QImage::Format_RGB32);
    copy.fill(Qt::black);
    const QRect wanted = rect.ToQRect();
    QPainter painter(&copy);
    // Each screen gives the part of the rectangle it shows, so a rectangle
    // across several monitors is read whole.
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect part = wanted.intersected(screen->geometry());
        if (part.isEmpty())
            continue;
        const QRect local = part.translated(-screen->geometry().topLeft());
        const QPixmap grab = screen->grabWindow(0, local.x(), local.y(), local.width(), local.height());
        if (grab.isNull())
            continue;
        const QPoint at = part.topLeft() - wanted.topLeft();
        painter.drawPixmap(QRect(at, part.size()), grab);
    }
    painter.end();
    bitmap.SetImage(std::move(copy));
}

TRect ClientRectToScreen(const QWidget& widget, const TRect& rect)
{
    const QPoint topLeft = widget.mapToGlobal(QPoint(rect.Left, rect.Top));
    const QPoint bottomRight = widget.mapToGlobal(QPoint(rect.Right, rect.Bottom));
    return {topLeft.x(), topLeft.y(), bottomRight.x(), bottomRight.y()};
}

void PauseForRepaints(int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents,
                                        static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
    }
}
