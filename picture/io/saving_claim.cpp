#include "saving_claim.h"

#include "saving_sink.h"
#include "picture/model/Error.h"
#include "picture/model/FileIO.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[nodiscard]] QByteArray Native(const QString& name) { return QFile::encodeName(name); }

// The errors by which a file system says that it has no unnamed files, no
// hard links or no renaming that keeps an existing name.
[[nodiscard]] bool NoUnnamedFiles(int code) { return code == EOPNOTSUPP || code == EISDIR || code == EINVAL; }
[[nodiscard]] bool NoLinks(int code) { return code == EPERM || code == EOPNOTSUPP || code == ENOSYS; }
[[nodiscard]] bool NoExclusiveRename(int code) { return code == EINVAL || code == ENOSYS || code == EOPNOTSUPP; }

enum class TPlacing : std::uint8_t { Link, Rename, Copy };

// What became of one try to place the file under a name.
struct TPlaceResult {
    enum : std::uint8_t { Placed, Taken, Unsupported, Failed } result;
    int error = 0;
};

// The temporary file that a copy is written to before it gets its name:
// unnamed where the file system has such files (it vanishes with the last
// descriptor, also when the program is killed), else hidden and named
// ".quillopix-XXXXXXXX.part", removed when this goes.
class TTemporaryFile {
public:
    // A new temporary file in the folder, or null with the system's error.
    [[nodiscard]] static std::unique_ptr<TTemporaryFile> Open(const QString& folder, bool unnamed, int& error)
    {
        const QByteArray where = Native(folder);
        if (unnamed) {
            const int fd = ::open(where.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
            error = errno;
            return fd >= 0 ? std::unique_ptr<TTemporaryFile>(new TTemporaryFile(fd, {})) : nullptr;
        }
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray name = where + "/.quillopix-" +
                                    QByteArray::number(QRandomGenerator::global()->generate(), 16) + ".part";
            const int fd = ::open(name.constData(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0666);
            error = errno;
            if (fd >= 0)
                return std::unique_ptr<TTemporaryFile>(new TTemporaryFile(fd, name));
            if (error != EEXIST)
                break;
        }
        return nullptr;
    }
    ~TTemporaryFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (!hidden_.isEmpty())
            ::unlink(hidden_.constData());
    }
    TTemporaryFile(const TTemporaryFile&) = delete;
    TTemporaryFile& operator=(const TTemporaryFile&) = delete;

    [[nodiscard]] int Fd() const { return fd_; }
    [[nodiscard]] bool Unnamed() const { return hidden_.isEmpty(); }

    [[nodiscard]] TPlaceResult Place(TPlacing placing, const QString& name)
    {
        const QByteArray target = Native(name);
        switch (placing) {
        case TPlacing::Link: return Link(target);
        case TPlacing::Rename: return Rename(target);
        case TPlacing::Copy: return Copy(target);
        }
        return {TPlaceResult::Failed, EINVAL};
    }

private:
    [[nodiscard]] TPlaceResult Link(const QByteArray& target) const
    {
        const int done = Unnamed() ? ::linkat(AT_FDCWD, ("/proc/self/fd/" + QByteArray::number(fd_)).constData(),
                                              AT_FDCWD, target.constData(), AT_SYMLINK_FOLLOW)
                                   : ::link(hidden_.constData(), target.constData());
        if (done == 0)
            return {TPlaceResult::Placed};
        const int code = errno;
        if (code == EEXIST)
            return {TPlaceResult::Taken, code};
        return {NoLinks(code) ? TPlaceResult::Unsupported : TPlaceResult::Failed, code};
    }

    [[nodiscard]] TPlaceResult Rename(const QByteArray& target)
    {
        if (Unnamed())
            return {TPlaceResult::Unsupported, EINVAL};
        if (::renameat2(AT_FDCWD, hidden_.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0) {
            hidden_.clear(); // it is the copy now
            return {TPlaceResult::Placed};
        }
        const int code = errno;
        if (code == EEXIST)
            return {TPlaceResult::Taken, code};
        return {NoExclusiveRename(code) ? TPlaceResult::Unsupported : TPlaceResult::Failed, code};
    }

    // Creates the name exclusively and copies the file into it; a copy that
    // fails on the way is removed again.
    [[nodiscard]] TPlaceResult Copy(const QByteArray& target) const
    {
        const int out = ::open(target.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
        if (out < 0)
            return {errno == EEXIST ? TPlaceResult::Taken : TPlaceResult::Failed, errno};
        int error = 0;
        char buffer[64 * 1024];
        for (off_t at = 0;;) {
            const ssize_t got = ::pread(fd_, buffer, sizeof buffer, at);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                error = got < 0 ? errno : 0;
                break;
            }
            for (ssize_t put = 0; put < got && error == 0;) {
                const ssize_t n = ::write(out, buffer + put, static_cast<size_t>(got - put));
                if (n > 0)
                    put += n;
                else if (n < 0 && errno != EINTR)
                    error = errno;
            }
            if (error != 0)
                break;
            at += got;
        }
        if (error == 0 && ::fdatasync(out) != 0)
            error = errno;
        if (::close(out) != 0 && error == 0)
            error = errno;
        if (error == 0)
            return {TPlaceResult::Placed};
        ::unlink(target.constData());
        return {TPlaceResult::Failed, error};
    }

    TTemporaryFile(int fd, QByteArray hidden) : fd_(fd), hidden_(std::move(hidden)) {}

    int fd_ = -1;
    QByteArray hidden_; // the temporary file's name; empty when it has none
};

// Whether the unnamed files of a folder can be given a name: that goes
// through /proc, which a container may lack.
[[nodiscard]] bool CanNameUnnamedFiles() { return ::access("/proc/self/fd", X_OK) == 0; }

[[nodiscard]] std::unique_ptr<TTemporaryFile> MakeTemporary(const QString& folder, TClaimMethod method,
                                                            const QString& reportedName)
{
    int error = 0;
    const bool unnamedFirst =
        method == TClaimMethod::Unnamed || (method == TClaimMethod::Best && CanNameUnnamedFiles());
    std::unique_ptr<TTemporaryFile> temporary;
    if (unnamedFirst)
        temporary = TTemporaryFile::Open(folder, true, error);
    if (!temporary && (!unnamedFirst || (method == TClaimMethod::Best && NoUnnamedFiles(error))))
        temporary = TTemporaryFile::Open(folder, false, error);
    if (!temporary)
        throw CannotCreate(reportedName, SystemReason(error));
    return temporary;
}

// The next way to try when the file system refuses one; none after copying.
[[nodiscard]] bool FallBack(TPlacing& placing, const TTemporaryFile& temporary)
{
    switch (placing) {
    case TPlacing::Link: placing = temporary.Unnamed() ? TPlacing::Copy : TPlacing::Rename; return true;
    case TPlacing::Rename: placing = TPlacing::Copy; return true;
    case TPlacing::Copy: return false;
    }
    return false;
}

} // namespace

QString NumberedName(const QString& stem, qint64 n, const QString& ext)
{
    return stem + QStringLiteral("[%1]").arg(n) + ext;
}

QString SeriesName(const TNumberedNames& names, qint64 n)
{
    if (names.afterNumber)
        return names.stem + QString::number(n) + *names.afterNumber + names.ext;
    return n == 0 ? names.stem + names.ext : NumberedName(names.stem, n, names.ext);
}

TNumberedNames NumberedNamesBeside(const QString& fileName, const QString& ext)
{
    return {fileName.left(fileName.size() - ExtractFileExt(fileName).size()), ext, 1, std::nullopt};
}

bool NameTaken(const QString& fileName)
{
    struct stat status {};
    return ::lstat(Native(fileName).constData(), &status) == 0;
}

qint64 FirstFreeNumber(const TNumberedNames& names)
{
    qint64 n = names.first;
    while (NameTaken(SeriesName(names, n)))
        ++n;
    return n;
}

QString WriteNumberedFile(const TNumberedNames& names, const std::function<void(QIODevice&)>& write,
                          TClaimMethod method)
{
    const QString firstName = SeriesName(names, names.first);
    const std::unique_ptr<TTemporaryFile> temporary =
        MakeTemporary(QFileInfo(firstName).absolutePath(), method, firstName);
    {
        QFile file;
        if (!file.open(temporary->Fd(), QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle))
            throw CannotCreate(firstName, file.errorString());
        TCheckedSink sink(file);
        // An encoder that stopped because the file could not take its data
        // reports the system's reason for the file.
        try {
            write(sink);
        } catch (const EPictureError&) {
            if (sink.Failed())
                throw CannotCreate(firstName, sink.Reason());
            throw;
        }
        if (!sink.Flush())
            throw CannotCreate(firstName, sink.Reason());
    }
    // The data is on the disk before any name shows it.
    if (::fdatasync(temporary->Fd()) != 0)
        throw CannotCreate(firstName, SystemReason(errno));

    TPlacing placing = method == TClaimMethod::HiddenRenamed ? TPlacing::Rename
                       : method == TClaimMethod::Copied      ? TPlacing::Copy
                                                             : TPlacing::Link;
    for (qint64 n = names.first;;) {
        const QString name = SeriesName(names, n);
        const TPlaceResult tried = temporary->Place(placing, name);
        switch (tried.result) {
        case TPlaceResult::Placed: return name;
        case TPlaceResult::Taken: ++n; break;
        case TPlaceResult::Unsupported:
            if (method != TClaimMethod::Best || !FallBack(placing, *temporary))
                throw CannotCreate(name, SystemReason(tried.error));
            break; // the same name, the next way
        case TPlaceResult::Failed: throw CannotCreate(name, SystemReason(tried.error));
        }
    }
}
