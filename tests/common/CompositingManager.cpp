#include "CompositingManager.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QTest>

namespace {
// Pids of the compositing managers running on this test's display.
[[nodiscard]] QList<qint64> CompositorsOnThisDisplay()
{
    QList<qint64> pids;
    const QByteArray display = qgetenv("DISPLAY");
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        // By its program's name, whether it was started by name or by path
        // (a compositor started again by an earlier test has its full path).
        const QByteArray program = cmdline.readAll().split('\0').value(0);
        if (program != "xcompmgr" && !program.endsWith("/xcompmgr"))
            continue;
        if (environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains("DISPLAY=" + display))
            pids << pid;
    }
    return pids;
}
} // namespace

WithoutCompositor::WithoutCompositor()
{
    for (qint64 pid : CompositorsOnThisDisplay()) {
        QProcess::execute(QStringLiteral("kill"), {QString::number(pid)});
        stopped_ = true;
    }
    WaitUntil([] { return CompositorsOnThisDisplay().isEmpty(); });
    QTest::qWait(300);
}

WithoutCompositor::~WithoutCompositor()
{
    if (stopped_) {
        // Detached and cut off from this test's output, which the test
        // runner waits on until every holder has closed it.
        QProcess compositor;
        compositor.setProgram(QStringLiteral("xcompmgr"));
        compositor.setArguments({QStringLiteral("-n")});
        compositor.setStandardInputFile(QProcess::nullDevice());
        compositor.setStandardOutputFile(QProcess::nullDevice());
        compositor.setStandardErrorFile(QProcess::nullDevice());
        compositor.startDetached();
    }
    QTest::qWait(500);
}
