/*
 * Runs one marking job over a list of files on several threads. Workers claim indexes from a
 * shared atomic counter, so each file is taken by one worker only. Each worker turns
 * MakeMarkedCopy's result or exception into a TBatchOutcome and reports it under one mutex. The
 * last worker to stop calls Finished. HowCopyWasMade and CopiesEachWay word outcomes for a report.
 */
#include "MarkBatch.h"

#include "picture/model/Error.h"

#include <algorithm>
#include <new>

TMarkBatch::TMarkBatch(QStringList files, TMarkJob job, int workers, FileDone fileDone, Finished finished)
    : TMarkBatch(std::move(files), {}, std::move(job), workers, std::move(fileDone), std::move(finished))
{
}

TMarkBatch::TMarkBatch(QStringList files, QStringList subfolders, TMarkJob job, int workers, FileDone fileDone,
                       Finished finished)
    : files_(std::move(files)), subfolders_(std::move(subfolders)), job_(std::move(job)),
      fileDone_(std::move(fileDone)), finished_(std::move(finished))
{
    // With 10 files and 4 workers, 4 threads start; 2 files and 8 workers start 2. An empty list,
    // or workers of 0, still starts 1 thread.
    const auto count = static_cast<int>(std::clamp<qsizetype>(files_.size(), 1, std::max(1, workers)));
    // running_ is set before any thread starts, so a worker that ends early cannot bring it to
    // zero while others are uncounted.
    running_ = count;
    threads_.reserve(static_cast<std::size_t>(count));
    for (int t = 0; t < count; ++t)
        threads_.emplace_back([this] { Work(); });
}

TMarkBatch::~TMarkBatch()
{
    // Cancel stops further claims first; the threads must then be joined before they are
    // destroyed.
    Cancel();
    Wait();
}

void TMarkBatch::Wait()
{
    for (std::thread& thread : threads_)
        if (thread.joinable())
            thread.join();
}

void TMarkBatch::Work()
{
    while (!cancelled_) {
        // Each index is handed out once; an index past the end only stops this worker.
        const qsizetype index = next_++;
        if (index >= files_.size())
            break;
        TBatchOutcome outcome;
        outcome.index = index;
        outcome.file = files_[index];
        try {
            // An empty result means the file was passed over as already marked; a file without its
            // own subfolder entry gets an empty one.
            if (const std::optional<TMarkedCopy> copy = MakeMarkedCopy(outcome.file, job_, index < subfolders_.size() ? subfolders_[index] : QString())) {
                outcome.copy = copy->name;
                outcome.coding = copy->coding;
                outcome.shareCoded = copy->shareCoded;
                outcome.whyInFull = copy->whyInFull;
                outcome.markCut = copy->markCut;
            } else {
                outcome.alreadyMarked = true;
            }
        } catch (const EPictureError& e) {
            outcome.error = e.Message();
        } catch (const std::bad_alloc&) {
            outcome.error = QStringLiteral("Not enough memory for this picture.");
        }
        const std::lock_guard lock(reporting_);
        if (fileDone_)
            fileDone_(outcome);
    }
    // Each worker reports before it decrements, so the one reaching zero calls Finished after
    // every FileDone.
    if (--running_ == 0 && finished_) {
        const std::lock_guard lock(reporting_);
        finished_();
    }
}

QString HowCopyWasMade(const TBatchOutcome& outcome)
{
    if (outcome.copy.isEmpty())
        return {};
    if (outcome.coding == TCopyCoding::InBlocks) {
        // Never "0.0 %" for a mark that touched any block at all.
        const double percent = outcome.shareCoded * 100;
        // A share of 0.0004 gives 0.04, shown as "0.1 %"; 0.018 gives "1.8 %".
        const double shown = percent > 0 && percent < 0.1 ? 0.1 : percent;
        return QStringLiteral("%1 % of blocks re-encoded").arg(shown, 0, 'f', 1);
    }
    if (!outcome.whyInFull.isEmpty())
        return QStringLiteral("re-encoded in full: %1").arg(outcome.whyInFull);
    return {};
}

QString CopiesEachWay(qsizetype inBlocks, qsizetype reencoded)
{
    return QStringLiteral("%1 in their own JPEG blocks, %2 re-encoded").arg(inBlocks).arg(reencoded);
}
