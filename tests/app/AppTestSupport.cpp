#include "AppTestSupport.h"

#include "common/XInput.h"

#include <QRegularExpression>
#include <QWidget>

void ProgramFixtureBase::ShowActive() { ::ShowActive(MainWindow()); }

QString ProgramFixtureBase::XWindowTitle()
{
    const QString out = XProperty(MainWindow(), QStringLiteral("_NET_WM_NAME"));
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("= \"(.*)\"")).match(out);
    return m.hasMatch() ? m.captured(1) : out;
}

void ProgramFixtureBase::RealClick(QWidget* widget, QPoint at, int xButton)
{
    XClick(widget->mapToGlobal(at), xButton);
}
