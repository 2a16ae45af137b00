/*
 * Turns each modify command into its own -M argument and runs exiv2's "mo" action on the file,
 * waiting up to 30 seconds.
 */
#include "Exiv2Tool.h"

#include <QProcess>
#include <gtest/gtest.h>

bool SetMetadataWithExiv2(const QString& fileName, const QStringList& commands)
{
    QStringList arguments;
    for (const QString& command : commands)
        arguments << QStringLiteral("-M") + command;
    arguments << QStringLiteral("mo") << fileName;
    QProcess exiv2;
    exiv2.start(QStringLiteral("exiv2"), arguments);
    const bool finished = exiv2.waitForFinished(30000);
    EXPECT_TRUE(finished) << "exiv2 did not run";
    EXPECT_EQ(exiv2.exitCode(), 0) << exiv2.readAllStandardError().toStdString();
    // Success also needs a normal exit, which the expectations above do not check.
    return finished && exiv2.exitStatus() == QProcess::NormalExit && exiv2.exitCode() == 0;
}
