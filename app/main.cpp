#include "CommandLine.h"
#include "GivenFiles.h"
#include "MainWindow.h"
#include "MarkFilesRun.h"
#include "PublishPresets.h"
#include "Program.h"
#include "StartPlatform.h"
#include "StopSignals.h"
#include "picture/model/PixelMemory.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>

#include <cstdio>

namespace {
[[nodiscard]] QStringList ArgumentsAfterTheProgram(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// Standard error belongs to the batch's own lines: Qt's notes about the
// session it runs in (no XDG_RUNTIME_DIR on a server) are left out; only its
// critical and fatal messages pass.
void QtCriticalMessagesOnly(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "quillopix: %s\n", message.toLocal8Bit().constData());
}

// Marks files without a window and without a display. Ctrl+C and SIGTERM
// are taken over before any thread starts, so that every thread leaves
// them to the batch.
[[nodiscard]] int MarkFiles(int argc, char* argv[], const TCommandLine& line)
{
    TStopSignals stop;
    qInstallMessageHandler(QtCriticalMessagesOnly);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The name places the user's data folder, where the default mark is kept.
    QGuiApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));
    return static_cast<int>(RunMarkFiles(line.options, line.inputs, stdout, stderr, &stop));
}
} // namespace

int main(int argc, char* argv[])
{
    // Stepping through photos lets go of one picture as the next of the same
    // size is read: up to two 24-megapixel pictures' worth of freed memory is
    // kept to be written again, instead of faulting in fresh pages.
    KeepFreedPicturesForReuse(std::size_t{256} << 20);

    const TCommandLine line = ParseCommandLine(ArgumentsAfterTheProgram(argc, argv));
    switch (line.mode) {
    case TStartMode::Help:
        std::fputs(UsageText().toLocal8Bit().constData(), stdout);
        return 0;
    case TStartMode::Version:
        std::fputs(VersionText().toLocal8Bit().constData(), stdout);
        return 0;
    case TStartMode::BadUsage:
        std::fprintf(stderr, "quillopix: %s\nTry 'quillopix --help'.\n", line.error.toLocal8Bit().constData());
        return static_cast<int>(TMarkExit::BadUsage);
    case TStartMode::ListPresets: return ListPresets(stdout);
    case TStartMode::SavePreset: return KeepPreset(line.savePreset, line.options, stdout, stderr);
    case TStartMode::Mark:
        if (!line.savePreset.isEmpty())
            if (const int status = KeepPreset(line.savePreset, line.options, stderr, stderr); status != 0)
                return status;
        return MarkFiles(argc, argv, line);
    case TStartMode::Window: break;
    }

    // Natively on Wayland in a Wayland session, with the mark inside the
    // view; X11 elsewhere whenever an X display answers.
    ChooseStartPlatform();

    QApplication app(argc, argv);
    // The application name titles message boxes. No display name is set, so
    // Qt appends nothing to the window captions.
    QApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/quillopix.png")));

    TProgram program;
    program.MainWindow().show();
    // Files given on the command line (a file manager's "Open with"): every
    // picture among them, of any kind the program reads, in the file list.
    if (!line.inputs.isEmpty())
        program.MainWindow().OpenGivenFiles(PicturesOf(line.inputs));
    return QApplication::exec();
}
