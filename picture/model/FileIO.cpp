#include "FileIO.h"

#include "Error.h"
#include "PixelMemory.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QByteArray ReadWholeFile(const QString& fileName, std::uint64_t maxBytes)
{
    const auto fail = [&](const QString& reason) {
        return EFOpenError(QStringLiteral("Cannot open file \"%1\". %2")
                               .arg(QFileInfo(fileName).absoluteFilePath(), reason));
    };
    const auto systemReason = [] { return QString::fromLocal8Bit(std::strerror(errno)); };
    // Not blocking, so that opening a FIFO that no one writes returns at
    // once; what the name is, is then asked of the open file itself, so it
    // cannot change between the question and the read.
    const QByteArray path = QFile::encodeName(fileName);
    int fd = -1;
    do
        fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // A socket cannot be opened at all: said as for any other non-file.
        const QString reason = systemReason();
        struct stat named {};
        if (::stat(path.constData(), &named) == 0 && !S_ISREG(named.st_mode) && !S_ISDIR(named.st_mode))
            throw fail(QStringLiteral("Not a regular file (a device, a pipe or a socket)"));
        throw fail(reason);
    }
    const std::unique_ptr<int, void (*)(int*)> closer(&fd, [](int* f) { ::close(*f); });
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        throw fail(systemReason());
    if (S_ISDIR(status.st_mode))
        throw fail(QStringLiteral("Is a directory"));
    if (!S_ISREG(status.st_mode))
        throw fail(QStringLiteral("Not a regular file (a device, a pipe or a socket)"));
    const auto tooLarge = [&] {
        return fail(QStringLiteral("The file holds more than %1 bytes, more than the largest picture of its "
                                   "kind takes")
                        .arg(maxBytes));
    };
    if (status.st_size < 0 || static_cast<std::uint64_t>(status.st_size) > maxBytes)
        throw tooLarge();
    // The bytes the file has now, read into memory that asks for huge pages
    // when the file is large; then whatever it has grown by meanwhile, up to
    // the same limit.
    QByteArray data(static_cast<qsizetype>(status.st_size), Qt::Uninitialized);
    AdviseHugePages(data.data(), static_cast<std::size_t>(data.size()));
    const auto readSome = [&](char* into, std::size_t room) {
        for (;;) {
            const ssize_t got = ::read(fd, into, room);
            if (got >= 0)
                return static_cast<qsizetype>(got);
            if (errno != EINTR)
                throw fail(systemReason());
        }
    };
    qsizetype filled = 0;
    while (filled < data.size()) {
        const qsizetype got = readSome(data.data() + filled, static_cast<std::size_t>(data.size() - filled));
        if (got == 0)
            break;
        filled += got;
    }
    data.resize(filled);
    if (filled < static_cast<qsizetype>(status.st_size))
        return data; // it shrank meanwhile
    char chunk[1 << 16];
    while (const qsizetype got = readSome(chunk, sizeof chunk)) {
        if (static_cast<std::uint64_t>(data.size() + got) > maxBytes)
            throw tooLarge();
        data.append(chunk, got);
    }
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
