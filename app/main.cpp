#include "Program.h"
#include "mark1.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[])
{
    // Placing windows and reading the screen are X11 facilities: under a
    // Wayland session run through XWayland unless the user chose otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariable("XDG_SESSION_TYPE") == u"wayland")
        qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication app(argc, argv);
    // The application name titles message boxes. No display name is set, so
    // Qt appends nothing to the window captions.
    QApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/quillopix.png")));

    TProgram program;
    program.Form1().show();
    return QApplication::exec();
}
