/*
 * Wraps a file device for the encoders. writeData gathers small writes in pending_ until a block
 * of kBlock bytes would be exceeded, and hands large ones straight to WriteThrough. Flush and seek
 * empty the gathered bytes first, so the file's position stays true. The first failure's reason is
 * kept in reason_; once it is set, every later write, flush and seek refuses.
 */
#include "saving_sink.h"

#include "picture/model/Error.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>

EFOpenError CannotCreate(const QString& fileName, const QString& reason)
{
    return EFOpenError(QStringLiteral("Cannot create file \"%1\". %2")
                           .arg(QFileInfo(fileName).absoluteFilePath(), reason));
}

QString SystemReason(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

TCheckedSink::TCheckedSink(QFileDevice& file) : file_(file) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }

bool TCheckedSink::seek(qint64 pos)
{
    if (!Flush())
        return false;
    if (!file_.seek(pos))
        return Fail(file_.errorString());
    return QIODevice::seek(pos);
}

// Bytes still waiting in pending_ lie past the file's own end, so they count towards the size.
qint64 TCheckedSink::size() const { return std::max(file_.size(), file_.pos() + pending_.size()); }

bool TCheckedSink::Flush()
{
    if (Failed())
        return false;
    // pending_ is cleared even when the write falls short; the failure stays recorded in reason_.
    const bool ok = WriteThrough(pending_.constData(), pending_.size()) == pending_.size();
    pending_.clear();
    return ok;
}

qint64 TCheckedSink::writeData(const char* data, qint64 length)
{
    if (Failed())
        return -1;
    // With 200 KiB gathered, a 100 KiB write first flushes the 200 KiB (300 > 256 KiB), then is
    // gathered itself since it is under kBlock.
    if (pending_.size() + length > kBlock && !Flush())
        return -1;
    if (length >= kBlock)
        return WriteThrough(data, length);
    pending_.append(data, length);
    return length;
}

qint64 TCheckedSink::WriteThrough(const char* data, qint64 length)
{
    qint64 done = 0;
    while (done < length) {
        // Cleared so that a code left by an earlier call is not reported as this write's reason.
        errno = 0;
        const qint64 n = file_.write(data + done, length - done);
        if (n <= 0) {
            const int code = errno;
            Fail(file_.error() != QFileDevice::NoError ? file_.errorString()
                 : code != 0                           ? SystemReason(code)
                                                       : QStringLiteral("The file could not be written"));
            return -1;
        }
        done += n;
    }
    return done;
}

bool TCheckedSink::Fail(const QString& reason)
{
    // Only the first reason is kept, though each failure still updates the device's error string.
    if (reason_.isEmpty())
        reason_ = reason;
    setErrorString(reason);
    return false;
}
