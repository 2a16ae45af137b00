#include "AppTestSupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QWidget>

void ProgramFixtureBase::ShowActive()
{
    Form().show();
    Form().activateWindow();
    Form().raise();
    (void)QTest::qWaitForWindowActive(&Form());
}

QString ProgramFixtureBase::XWindowTitle()
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-id"), QString::number(Form().winId()), QStringLiteral("_NET_WM_NAME")});
    xprop.waitForFinished(5000);
    const QString out = QString::fromUtf8(xprop.readAllStandardOutput());
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("= \"(.*)\"")).match(out);
    return m.hasMatch() ? m.captured(1) : out;
}

void ProgramFixtureBase::RealClick(QWidget* widget, QPoint at, int xButton)
{
    const QPoint global = widget->mapToGlobal(at);
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(global.x()),
                                                 QString::number(global.y()), QStringLiteral("click"),
                                                 QString::number(xButton)});
}
