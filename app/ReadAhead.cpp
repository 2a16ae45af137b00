/*
 * Implements TReadAhead with one worker thread, one mutex and one condition variable shared with
 * the caller's thread. Start and Cancel both go through Forget, which raises the generation, so
 * any job queued, running or finished before them is stale; the worker keeps a result only when
 * its generation is still the current one. Take waits while the name's current job is queued or
 * running, then empties every slot and returns the picture only if the file's stamp still matches
 * the one taken before the read. Dropped results are freed after the lock is released.
 */
#include "ReadAhead.h"

#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <utility>

namespace {
// Memory left to everything else when a read ahead is allowed.
constexpr std::uint64_t kReserveBytes = std::uint64_t{256} << 20;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The pixel memory of the picture that the file's header declares, where Qt
// can read the header; 0 where it cannot.
[[nodiscard]] std::uint64_t DeclaredPixelBytes(const QString& fileName)
{
    QImageReader reader(fileName);
    const QSize size = reader.size();
    // A header Qt cannot read gives 0, so only the caller's expectation counts.
    if (!size.isValid())
        return 0;
    // Four bytes a pixel, multiplied in 64 bits: 6000 x 4000 gives 96,000,000 bytes.
    return static_cast<std::uint64_t>(size.width()) * static_cast<std::uint64_t>(size.height()) * 4;
}
} // namespace

std::optional<TFileStamp> StampOf(const QString& fileName)
{
    struct stat info {};
    if (::stat(QFile::encodeName(fileName).constData(), &info) != 0)
        return std::nullopt;
    // The modification time is folded into nanoseconds: 3 s and 500 ns give 3,000,000,500.
    return TFileStamp{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
                      static_cast<std::int64_t>(info.st_size),
                      static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

std::optional<std::uint64_t> AvailableMemory()
{
    const std::unique_ptr<std::FILE, FileCloser> meminfo(std::fopen("/proc/meminfo", "r"));
    if (!meminfo)
        return std::nullopt;
    char line[256];
    while (std::fgets(line, sizeof line, meminfo.get())) {
        unsigned long long kib = 0;
        // /proc/meminfo gives kB, taken as units of 1024 bytes; without a MemAvailable line the
        // answer is nothing.
        if (std::sscanf(line, "MemAvailable: %llu kB", &kib) == 1)
            return static_cast<std::uint64_t>(kib) * 1024;
    }
    return std::nullopt;
}

TReadAhead::TReadAhead(Loader load, MemoryProbe availableMemory)
    : load_(std::move(load)), availableMemory_(std::move(availableMemory))
{
    // Started in the body, after every member the worker uses is initialized.
    worker_ = std::thread([this] { Work(); });
}

TReadAhead::~TReadAhead()
{
    {
        const std::lock_guard lock(mutex_);
        // Set under the lock so the worker's wait sees it; Work checks it before a queued job, so
        // nothing new starts, and join waits for a read already running.
        stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

void TReadAhead::Start(QString fileName, std::uint64_t expectedBytes)
{
    // Declared outside the locked block, so the dropped picture is destroyed after the lock is
    // released.
    std::optional<Result> dropped;
    {
        const std::lock_guard lock(mutex_);
        dropped = Forget();
        queued_ = Job{generation_, std::move(fileName), expectedBytes};
    }
    changed_.notify_all();
}

void TReadAhead::Cancel()
{
    std::optional<Result> dropped;
    {
        const std::lock_guard lock(mutex_);
        dropped = Forget();
    }
    changed_.notify_all();
}

std::optional<TReadAhead::Result> TReadAhead::Forget()
{
    ++generation_;
    queued_.reset();
    return std::exchange(done_, std::nullopt);
}

std::optional<TPhoto> TReadAhead::Take(const QString& fileName)
{
    std::optional<Result> result;
    {
        std::unique_lock lock(mutex_);
        const auto current = [this, &fileName](const std::optional<Job>& job) {
            return job && job->generation == generation_ && job->fileName == fileName;
        };
        // Waits only when this name is being read or waiting to be read in the current generation.
        // A done result is always current, because Forget clears done_.
        const bool wanted = current(queued_) || current(running_) || (done_ && done_->fileName == fileName);
        if (wanted)
            changed_.wait(lock, [&] { return !current(queued_) && !current(running_); });
        // Everything is cleared here, so a second Take of the same name finds nothing.
        result = Forget();
    }
    changed_.notify_all();
    // A file that has gone since gives no stamp, which never equals the kept one.
    if (!result || result->fileName != fileName || StampOf(fileName) != result->stamp)
        return std::nullopt; // read for another name, failed, or the file has changed since
    const std::lock_guard lock(mutex_);
    ++taken_;
    return std::move(result->photo);
}

bool TReadAhead::Holds(const QString& fileName) const
{
    const std::lock_guard lock(mutex_);
    return done_ && done_->fileName == fileName;
}

bool TReadAhead::Idle() const
{
    const std::lock_guard lock(mutex_);
    return !queued_ && !running_;
}

int TReadAhead::TakenCount() const
{
    const std::lock_guard lock(mutex_);
    return taken_;
}

void TReadAhead::Work()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        // The predicate also guards against spurious wakeups.
        changed_.wait(lock, [this] { return stopping_ || queued_; });
        if (stopping_)
            return;
        // Moved to running_ so a Take waiting on this name keeps waiting until the read ends.
        running_ = std::exchange(queued_, std::nullopt);
        const Job job = *running_;
        // Unlocked for the read, so Start, Cancel and Take never wait on a load.
        lock.unlock();
        std::optional<Result> result = Read(job);
        lock.lock();
        running_.reset();
        // A Start or Cancel during the read raised the generation, and the result then stays in
        // result to be dropped.
        if (result && job.generation == generation_)
            done_ = std::exchange(result, std::nullopt);
        // Wakes a Take that waits for this job to leave running_.
        changed_.notify_all();
        if (result) {
            // Cancelled while it was read: freed here, without the lock.
            lock.unlock();
            result.reset();
            lock.lock();
        }
    }
}

std::optional<TReadAhead::Result> TReadAhead::Read(const Job& job) const
{
    // The stamp is taken before the load, so a change during the load shows as a difference
    // afterwards.
    const std::optional<TFileStamp> before = StampOf(job.fileName);
    if (!before || !MemoryAllows(job.fileName, job.expectedBytes))
        return std::nullopt;
    Result result{job.generation, job.fileName, *before, {}};
    try {
        result.photo = load_(job.fileName);
    } catch (...) {
        return std::nullopt; // the window's own load meets the failure again and handles it
    }
    // A file written while it was read may have been read half old, half new.
    if (StampOf(job.fileName) != before)
        return std::nullopt;
    return result;
}

bool TReadAhead::MemoryAllows(const QString& fileName, std::uint64_t expectedBytes) const
{
    const std::optional<std::uint64_t> available = availableMemory_();
    if (!available)
        return false;
    const std::uint64_t expected = std::max(expectedBytes, DeclaredPixelBytes(fileName));
    // Twice the larger of the two estimates plus a 256 MiB reserve: for 96,000,000 bytes,
    // 460,435,456 bytes must be available. Unknown memory skips the read.
    return *available >= 2 * expected + kReserveBytes;
}
