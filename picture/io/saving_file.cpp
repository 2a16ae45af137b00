#include "saving_file.h"

#include "picture/model/Error.h"

#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

[[nodiscard]] EFOpenError CannotCreate(const QString& fileName, const QString& reason)
{
    return EFOpenError(QStringLiteral("Cannot create file \"%1\". %2")
                           .arg(QFileInfo(fileName).absoluteFilePath(), reason));
}

// The device the encoders write to: it gathers their many small writes into
// large blocks for the save file and keeps the system's reason of the first
// write that failed (a file device may forget its error at the next call,
// and a short write alone carries none).
class CheckedSink : public QIODevice {
public:
    explicit CheckedSink(QSaveFile& file) : file_(file) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }

    [[nodiscard]] bool Failed() const { return !reason_.isEmpty(); }
    [[nodiscard]] const QString& Reason() const { return reason_; }

    [[nodiscard]] bool isSequential() const override { return false; }
    bool seek(qint64 pos) override
    {
        if (!Flush())
            return false;
        if (!file_.seek(pos))
            return Fail(file_.errorString());
        return QIODevice::seek(pos);
    }
    [[nodiscard]] qint64 size() const override { return std::max(file_.size(), file_.pos() + pending_.size()); }

    // Hands the gathered data to the file.
    bool Flush()
    {
        if (Failed())
            return false;
        const bool ok = WriteThrough(pending_.constData(), pending_.size()) == pending_.size();
        pending_.clear();
        return ok;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override
    {
        if (Failed())
            return -1;
        if (pending_.size() + length > kBlock && !Flush())
            return -1;
        if (length >= kBlock)
            return WriteThrough(data, length);
        pending_.append(data, length);
        return length;
    }

private:
    static constexpr qint64 kBlock = 256 * 1024;

    qint64 WriteThrough(const char* data, qint64 length)
    {
        qint64 done = 0;
        while (done < length) {
            errno = 0;
            const qint64 n = file_.write(data + done, length - done);
            if (n <= 0) {
                const int code = errno;
                Fail(file_.error() != QFileDevice::NoError ? file_.errorString()
                         : code != 0                      ? QString::fromLocal8Bit(std::strerror(code))
                                                          : QStringLiteral("The file could not be written"));
                return -1;
            }
            done += n;
        }
        return done;
    }

    bool Fail(const QString& reason)
    {
        if (reason_.isEmpty())
            reason_ = reason;
        setErrorString(reason);
        return false;
    }

    QSaveFile& file_;
    QByteArray pending_;
    QString reason_;
};

} // namespace

void WriteFileAtomically(const QString& fileName, const std::function<void(QIODevice&)>& write)
{
    // A folder cannot be replaced by a file; say so before any work is done.
    if (QFileInfo(fileName).isDir())
        throw CannotCreate(fileName, QStringLiteral("Is a directory"));
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw CannotCreate(fileName, file.errorString());
    CheckedSink sink(file);
    // On an exception the save file's destructor removes the temporary file.
    // An encoder that stopped because the file could not take its data
    // reports the system's reason for the file.
    try {
        write(sink);
    } catch (const EPictureError&) {
        if (sink.Failed())
            throw CannotCreate(fileName, sink.Reason());
        throw;
    }
    if (!sink.Flush()) {
        file.cancelWriting();
        throw CannotCreate(fileName, sink.Reason());
    }
    if (!file.commit())
        throw CannotCreate(fileName, file.errorString());
}
