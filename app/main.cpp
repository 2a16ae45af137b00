#include "Program.h"
#include "StartPlatform.h"
#include "mark1.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[])
{
    // Placing windows and reading the screen are X11 facilities: X11
    // whenever an X display answers, XWayland under a Wayland session.
    ChooseStartPlatform();

    QApplication app(argc, argv);
    // The application name titles message boxes. No display name is set, so
    // Qt appends nothing to the window captions.
    QApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/quillopix.png")));

    TProgram program;
    program.Form1().show();
    return QApplication::exec();
}
