#pragma once
// exiv2's command-line tool as the independent writer of a file's metadata.

#include <QString>
#include <QStringList>

// Runs "exiv2 -M<command>... mo file", one modify command an entry ("set
// Exif.Image.Artist Alex Rivera"). The running test fails when the tool
// cannot run or reports an error; returns whether it succeeded.
bool SetMetadataWithExiv2(const QString& fileName, const QStringList& commands);
