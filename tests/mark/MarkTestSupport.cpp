#include "MarkTestSupport.h"

#include "common/TestSupport.h"
#include "picture/io/saving.h"
#include "picture/raster/raster.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>

MarkWindowFixture::MarkWindowFixture()
{
    folders = {temp.filePath(QStringLiteral("program")), temp.filePath(QStringLiteral("data"))};
    QDir().mkpath(folders.program);
}

MarkWindowFixture::~MarkWindowFixture() = default;

void MarkWindowFixture::Create() { form = std::make_unique<TDOG_Form>(messages, folders); }

void MarkWindowFixture::ShowActive()
{
    if (!form)
        Create();
    Form().move(200, 200);
    Form().show();
    Form().raise();
    Form().activateWindow();
    (void)QTest::qWaitForWindowExposed(&Form());
    (void)QTest::qWaitForWindowActive(&Form());
}

QString MarkWindowFixture::WritePicture(const QString& name, int width, int height)
{
    const QString path = temp.filePath(name);
    TBitmap bitmap;
    bitmap.SetImage(PhotoLikeImage(width, height));
    SaveAsPng(bitmap, path);
    return path;
}

void XKeys(const QString& keys)
{
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--delay"),
                                                 QStringLiteral("50"), keys});
    QTest::qWait(50);
}

void XDrag(QPoint from, QPoint to)
{
    const auto run = [](const QStringList& args) { QProcess::execute(QStringLiteral("xdotool"), args); };
    run({QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y())});
    QTest::qWait(100);
    run({QStringLiteral("mousedown"), QStringLiteral("1")});
    QTest::qWait(200);
    // In steps, so that a window manager's move loop sees motion.
    for (int i = 1; i <= 10; ++i) {
        const QPoint at = from + (to - from) * i / 10;
        run({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
        QTest::qWait(30);
    }
    run({QStringLiteral("mouseup"), QStringLiteral("1")});
    QTest::qWait(100);
}

QString XProperty(const QWidget& window, const QString& property)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window.winId()), property});
    xprop.waitForFinished(5000);
    return QString::fromUtf8(xprop.readAllStandardOutput());
}

QImage ScreenPixels(const QRect& rect)
{
    QScreen* screen = QGuiApplication::screenAt(rect.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QPoint local = rect.topLeft() - screen->geometry().topLeft();
    return screen->grabWindow(0, local.x(), local.y(), rect.width(), rect.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}
