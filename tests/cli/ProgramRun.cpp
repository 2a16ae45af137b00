/*
 * Runs the program under test as a child process with the display variables removed, waits up to
 * two minutes, and collects its exit code and both output streams. The fixture's setup creates the
 * photo folder and writes the red mark picture that the runs use.
 */
#include "ProgramRun.h"

#include <QImage>

QProcessEnvironment WithoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return environment;
}

ProgramRun Quillopix(const QStringList& arguments, const QString& workingFolder)
{
    QProcess process;
    process.setProcessEnvironment(WithoutDisplay());
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.start(QStringLiteral(QPX_QUILLOPIX), arguments);
    // A run still going after 120000 ms returns a default ProgramRun: exit code -1 and empty text.
    if (!process.waitForFinished(120000))
        return {};
    ProgramRun run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

void CommandLine::SetUp()
{
    ASSERT_TRUE(QDir().mkpath(Folder()));
    QImage red(40, 20, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    ASSERT_TRUE(red.save(Mark()));
}

QStringList CommandLine::Entries() const
{
    return QDir(Folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}
