#pragma once
// Marked copies of many files on a bounded pool of worker threads: at most one
// picture in flight per worker, so memory stays bounded whatever the number
// of files. A file that fails is reported with its reason and the batch goes
// on; a file marked before (a copy that this program marked, or a file that
// has one beside it) is passed over unless the job marks such files again. Cancelling begins no further file; the files in
// flight are finished, so every copy written is whole.

#include "MarkedCopy.h"

#include <QStringList>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

struct TBatchOutcome {
    qsizetype index = 0; // the file's position in the batch's list
    QString file;
    QString copy;  // the name written; empty when the file failed or was passed over
    QString error; // why it failed
    bool alreadyMarked = false; // passed over: a copy this program marked
    TCopyCoding coding = TCopyCoding::InFull; // how the copy was made
    double shareCoded = 1;                    // of the picture's blocks, coded again
    QString whyInFull;                        // of a JPEG's copy made in full, why
    bool markCut = false;       // the picture's edge cut the mark
};

// How the copy was made, as a report shows it after the copy's name: "1.8 %
// of blocks re-encoded" for a JPEG's copy in its own blocks, "re-encoded in
// full: a CMYK picture" for a JPEG's copy that could not keep them, and
// nothing for any other copy (which is always decoded and encoded whole).
[[nodiscard]] QString HowCopyWasMade(const TBatchOutcome& outcome);

// The copies made each way: "3 in their own JPEG blocks, 2 re-encoded".
[[nodiscard]] QString CopiesEachWay(qsizetype inBlocks, qsizetype reencoded);

class TMarkBatch {
public:
    // Called on the worker threads, one call at a time.
    using FileDone = std::function<void(const TBatchOutcome&)>;
    // Called once, on the last worker to stop, after its last FileDone.
    using Finished = std::function<void()>;

    // Starts marking at once on `workers` threads (at least one, at most one
    // per file).
    TMarkBatch(QStringList files, TMarkJob job, int workers, FileDone fileDone, Finished finished = {});
    // The same, where each file's copy goes into its subfolder below the
    // publish settings' folder: subfolders holds one relative folder for
    // each file, in the files' order (empty for the folder itself).
    TMarkBatch(QStringList files, QStringList subfolders, TMarkJob job, int workers, FileDone fileDone,
               Finished finished = {});
    // Cancels and waits for the files in flight.
    ~TMarkBatch();
    TMarkBatch(const TMarkBatch&) = delete;
    TMarkBatch& operator=(const TMarkBatch&) = delete;

    void Cancel() { cancelled_ = true; }
    [[nodiscard]] bool Cancelled() const { return cancelled_; }
    // Waits until every worker has stopped.
    void Wait();

private:
    void Work();

    const QStringList files_;
    const QStringList subfolders_; // empty, or one for each file
    const TMarkJob job_;
    const FileDone fileDone_;
    const Finished finished_;
    std::atomic<qsizetype> next_{0};
    std::atomic<bool> cancelled_{false};
    std::atomic<int> running_{0};
    std::mutex reporting_;
    std::vector<std::thread> threads_;
};
