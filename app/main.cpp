#include "Program.h"
#include "StartPlatform.h"
#include "mark1.h"
#include "picture/model/PixelMemory.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[])
{
    // Stepping through photos lets go of one picture as the next of the same
    // size is read: up to two 24-megapixel pictures' worth of freed memory is
    // kept to be written again, instead of faulting in fresh pages.
    KeepFreedPicturesForReuse(std::size_t{256} << 20);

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
