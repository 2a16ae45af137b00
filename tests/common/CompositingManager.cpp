/*
 * Stops the compositing manager whose pid is in the file named by QPX_COMPOSITOR_PIDFILE for the
 * life of a WithoutCompositor, and starts xcompmgr again when it goes. The constructor sends
 * SIGTERM and sets stopped_ to whether CompositorRunning turned false within WaitUntil's wait. The
 * destructor acts only when stopped_ is set, so an unset variable, an unreadable file, a pid of
 * zero or below, or a failed kill leaves the desktop as it was.
 */
#include "CompositingManager.h"

#include "TestSupport.h"
#include "XInput.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>

WithoutCompositor::WithoutCompositor() : pidFile_(qEnvironmentVariable("QPX_COMPOSITOR_PIDFILE"))
{
    QFile file(pidFile_);
    if (pidFile_.isEmpty() || !file.open(QIODevice::ReadOnly))
        return;
    const qint64 pid = file.readAll().trimmed().toLongLong();
    if (pid <= 0 || ::kill(static_cast<pid_t>(pid), SIGTERM) != 0)
        return;
    stopped_ = WaitUntil([] { return !CompositorRunning(); });
}

WithoutCompositor::~WithoutCompositor()
{
    if (!stopped_)
        return;
    // Detached and cut off from this test's output, which the test runner
    // waits on until every holder has closed it.
    QProcess compositor;
    compositor.setProgram(QStringLiteral("xcompmgr"));
    compositor.setArguments({QStringLiteral("-n")});
    compositor.setStandardInputFile(QProcess::nullDevice());
    compositor.setStandardOutputFile(QProcess::nullDevice());
    compositor.setStandardErrorFile(QProcess::nullDevice());
    qint64 pid = 0;
    EXPECT_TRUE(compositor.startDetached(&pid));
    QFile file(pidFile_);
    // The new pid replaces the old one, so the next test's WithoutCompositor stops this process.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(QByteArray::number(pid) + '\n') > 0);
    EXPECT_TRUE(WaitUntil([] { return CompositorRunning(); })) << "the compositing manager did not come back";
}
