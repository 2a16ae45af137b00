#pragma once
// Fixture lookup and pixel checks shared by the tests of the readers that
// decode into a plain image.

#include "PixelCompare.h"
#include "common/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QStringList>
#include <gtest/gtest.h>
#include <string>

// Every file of a folder under tests/data whose name matches one of the patterns.
inline QStringList FixtureFiles(const QString& folder, const QStringList& patterns)
{
    const QDir dir(TestData(folder));
    QStringList files;
    for (const QString& name : dir.entryList(patterns, QDir::Files, QDir::Name))
        files << dir.filePath(name);
    return files;
}

// A test name made of a fixture's name: letters, digits and underscores.
inline std::string FixtureTestName(const QString& path)
{
    QString name = QFileInfo(path).fileName();
    for (QChar& c : name)
        if (!c.isLetterOrNumber())
            c = u'_';
    return name.toStdString();
}

// The colours of two pictures agree within the tolerance (alpha is not compared).
inline void ExpectSameColours(const QImage& actual, const QImage& expected, const std::string& what,
                              int tolerance = 0)
{
    ASSERT_FALSE(expected.isNull()) << what << ": no reference";
    const int difference = MaxChannelDifference(actual, expected);
    EXPECT_GE(difference, 0) << what << ": size " << actual.width() << "x" << actual.height() << ", expected "
                             << expected.width() << "x" << expected.height();
    EXPECT_LE(difference, tolerance) << what;
}
