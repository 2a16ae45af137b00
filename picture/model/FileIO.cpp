#include "FileIO.h"

#include "Error.h"
#include "PixelMemory.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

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
    // The bytes the file has now, read into memory that asks for huge pages
    // when the file is large; then whatever it has grown by meanwhile.
    QByteArray data(std::max<qint64>(0, file.size()), Qt::Uninitialized);
    AdviseHugePages(data.data(), static_cast<std::size_t>(data.size()));
    qint64 filled = 0;
    while (filled < data.size()) {
        const qint64 got = file.read(data.data() + filled, data.size() - filled);
        if (got <= 0)
            break;
        filled += got;
    }
    data.resize(filled);
    if (file.error() == QFileDevice::NoError && filled == file.size())
        data += file.readAll();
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

QByteArray StreamBytes(QIODevice& stream)
{
    if (auto* buffer = qobject_cast<QBuffer*>(&stream); buffer && buffer->pos() == 0) {
        const QByteArray bytes = buffer->data();
        buffer->seek(bytes.size());
        return bytes;
    }
    return stream.readAll();
}
