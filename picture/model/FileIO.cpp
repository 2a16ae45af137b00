#include "FileIO.h"

#include "Error.h"

#include <QFile>
#include <QFileInfo>

QByteArray ReadWholeFile(const QString& fileName)
{
    QFile file(fileName);
    const auto fail = [&](const QString& reason) {
        return EFOpenError(QStringLiteral("Cannot open file \"%1\". %2")
                               .arg(QFileInfo(fileName).absoluteFilePath(), reason));
    };
    if (QFileInfo(fileName).isDir())
        throw fail(QStringLiteral("Is a directory"));
    if (!file.open(QIODevice::ReadOnly))
        throw fail(file.errorString());
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw fail(file.errorString());
    return data;
}

QString ExtractFileExt(const QString& fileName)
{
    for (qsizetype i = fileName.size() - 1; i >= 0; --i) {
        const QChar c = fileName.at(i);
        if (c == u'.')
            return fileName.mid(i);
        if (c == u'/' || c == u'\\' || c == u':')
            break;
    }
    return {};
}
