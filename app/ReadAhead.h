#pragma once
// The next picture of the file list, read on a worker thread while the user
// looks at the one on show, so that Page Down shows it at once.
//
// One picture at most is being read or kept, and a read starts only while
// the system has memory to spare for it. The window hands out a name to read
// and later asks for the picture of a name; nothing is ever pushed to it. A
// picture read for another name, or from a file that has changed on disk
// since it was read, is thrown away, as is everything read before the last
// Start or Cancel: a read that is still running when it is cancelled runs to
// its end on the worker and its picture is dropped there.

#include "picture/io/photo.h"

#include <QString>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

// What tells whether a file's contents are still the ones read: its device
// and inode (a file replaced by another under its name has a new one), its
// size and its modification time to the nanosecond.
struct TFileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    friend bool operator==(const TFileStamp&, const TFileStamp&) = default;
};
// The stamp of an existing file; nothing when it cannot be had.
[[nodiscard]] std::optional<TFileStamp> StampOf(const QString& fileName);

// The memory the system can give without swapping (MemAvailable); nothing
// when it cannot tell.
[[nodiscard]] std::optional<std::uint64_t> AvailableMemory();

class TReadAhead {
public:
    using Loader = std::function<TPhoto(const QString& fileName)>;
    using MemoryProbe = std::function<std::optional<std::uint64_t>()>;

    // load reads a file exactly as the window's own load does, so that a
    // picture read ahead is the very picture a load would give; it runs on
    // the worker thread. availableMemory is asked before every read.
    explicit TReadAhead(Loader load, MemoryProbe availableMemory = AvailableMemory);
    ~TReadAhead(); // waits for a read that is running
    TReadAhead(const TReadAhead&) = delete;
    TReadAhead& operator=(const TReadAhead&) = delete;

    // Reads the file now, on the caller's thread, as a read ahead reads it.
    [[nodiscard]] TPhoto ReadNow(const QString& fileName) const { return load_(fileName); }

    // Reads the file ahead in place of whatever was read or being read.
    // expectedBytes is the pixel memory the caller expects the picture to
    // need (that of the picture on show, say); the file's header raises it
    // when it tells of a larger picture. The read is skipped unless the
    // system can spare twice that and a reserve besides.
    void Start(QString fileName, std::uint64_t expectedBytes);
    // Drops whatever was read ahead or is being read.
    void Cancel();

    // The picture read ahead for this name, when the file is unchanged on disk
    // since; waits for the read when it is still running. Nothing otherwise,
    // also when the read failed or was skipped: the caller then reads the
    // file itself and meets its failure there. Whatever was read ahead is
    // gone afterwards either way.
    [[nodiscard]] std::optional<TPhoto> Take(const QString& fileName);

    // Whether a picture read for this name is waiting to be taken; Take of
    // it then returns at once (unless the file has changed).
    [[nodiscard]] bool Holds(const QString& fileName) const;
    // Whether nothing is being read or waiting to be read.
    [[nodiscard]] bool Idle() const;
    // How many pictures Take has handed out.
    [[nodiscard]] int TakenCount() const;

private:
    struct Job {
        std::uint64_t generation = 0;
        QString fileName;
        std::uint64_t expectedBytes = 0;
    };
    struct Result {
        std::uint64_t generation = 0;
        QString fileName;
        TFileStamp stamp;
        TPhoto photo;
    };

    void Work();
    // Reads the job's file when memory allows; nothing when it is skipped or fails.
    [[nodiscard]] std::optional<Result> Read(const Job& job) const;
    [[nodiscard]] bool MemoryAllows(const QString& fileName, std::uint64_t expectedBytes) const;
    // Whatever is queued, running or read belongs to an earlier generation
    // from now on. Returns the result it drops, to be freed without the lock.
    [[nodiscard]] std::optional<Result> Forget();

    const Loader load_;
    const MemoryProbe availableMemory_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t generation_ = 0;       // what is read for an older one is dropped
    std::optional<Job> queued_;          // waiting for the worker
    std::optional<Job> running_;         // the worker is reading it
    std::optional<Result> done_;         // read, of the current generation
    int taken_ = 0;
    bool stopping_ = false;
    std::thread worker_;                 // last: starts when everything above is ready
};
