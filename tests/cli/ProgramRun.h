#pragma once
// The installed program run as a user or a script runs it, without a
// display, and a folder of photos to run it on.

#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

struct ProgramRun {
    int exitCode = -1; // -1 when it did not end by itself within two minutes, or crashed
    QString out;
    QString err;
};

// The environment of a run on a server: no display of any kind.
[[nodiscard]] QProcessEnvironment WithoutDisplay();

// Runs the program to its end, in the working folder given (else this one's).
[[nodiscard]] ProgramRun Quillopix(const QStringList& arguments, const QString& workingFolder = {});

// A folder "shoot" to fill with photos, and a mark: a red block of 40 x 20.
class CommandLine : public testing::Test {
protected:
    void SetUp() override;
    [[nodiscard]] QString Folder() const { return dir.filePath(QStringLiteral("shoot")); }
    [[nodiscard]] QString InFolder(const char* name) const { return Folder() + u'/' + QString::fromUtf8(name); }
    [[nodiscard]] QString InFolder(const QString& name) const { return Folder() + u'/' + name; }
    [[nodiscard]] QString Mark() const { return dir.filePath(QStringLiteral("mark.png")); }
    // Copies a fixture under tests/data into the folder.
    void Put(const char* fixture, const char* name) const
    {
        ASSERT_TRUE(QFile::copy(TestData(QString::fromLatin1(fixture)), InFolder(name)));
    }
    // The folder's entries, hidden ones and folders too, sorted.
    [[nodiscard]] QStringList Entries() const;

    QTemporaryDir dir;
};
