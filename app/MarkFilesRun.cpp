#include "MarkFilesRun.h"

#include "GivenFiles.h"
#include "StopSignals.h"
#include "compose/MarkBatch.h"
#include "compose/TextMarkSource.h"
#include "mark/DefaultMark.h"
#include "picture/io/loading_alpha.h"
#include "picture/model/Error.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <csignal>
#include <cstdint>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {
// The key the options ask for. A mark file with an alpha channel says itself
// which of its pixels show: it has no key unless one is named.
[[nodiscard]] TMarkKey KeyOf(const TMarkOptions& options, const QImage& mark, bool fileHasAlpha)
{
    switch (options.key) {
    case TKeyChoice::Auto: return fileHasAlpha ? TMarkKey{} : KeyFor(mark, true, options.softKey);
    case TKeyChoice::None: return {};
    case TKeyChoice::Colour: return {options.softKey ? TKeyMode::Soft : TKeyMode::Exact, options.keyColour};
    }
    return {};
}

void Print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// One progress line, written over itself: "[#####-----] 5/10".
[[nodiscard]] QString ProgressBar(qsizetype done, qsizetype count)
{
    constexpr int kWidth = 30;
    const int filled = count > 0 ? static_cast<int>(done * kWidth / count) : kWidth;
    return QStringLiteral("\r[%1%2] %3/%4").arg(QString(filled, u'#'), QString(kWidth - filled, u'-')).arg(done).arg(count);
}

// What became of the files, for the closing line.
struct TTally {
    qsizetype marked = 0;
    qsizetype inBlocks = 0; // of the marked, JPEG copies in the photo's own blocks
    qsizetype failed = 0;
    qsizetype notPictures = 0;   // in the folders, passed over
    qsizetype alreadyMarked = 0; // copies marked before, and files that have one: passed over
    qsizetype notBegun = 0;      // left when a signal stopped the run
    int stoppedBy = 0;           // the signal, or 0
    QStringList cut;             // marked, with the mark cut by the picture's edge
};

// "the picture's edge cuts the mark in 2 files: a.jpg, b.jpg", or nothing.
[[nodiscard]] QString CutLine(const QStringList& cut)
{
    if (cut.isEmpty())
        return {};
    return QStringLiteral("quillopix: the picture's edge cuts the mark in %1: %2\n")
        .arg(cut.size() == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(cut.size()),
             cut.join(QStringLiteral(", ")));
}

// "12 marked (10 in their own JPEG blocks, 2 re-encoded), 1 failed, 3 not
// pictures passed over, 5 already marked passed over (--again marks them)",
// and what a signal left.
[[nodiscard]] QString ClosingLine(const TTally& tally)
{
    QString line = QStringLiteral("%1 marked").arg(tally.marked);
    if (tally.marked > 0)
        line += QStringLiteral(" (%1)").arg(CopiesEachWay(tally.inBlocks, tally.marked - tally.inBlocks));
    line += QStringLiteral(", %1 failed").arg(tally.failed);
    if (tally.notPictures > 0)
        line += tally.notPictures == 1 ? QStringLiteral(", 1 not a picture passed over")
                                       : QStringLiteral(", %1 not pictures passed over").arg(tally.notPictures);
    if (tally.alreadyMarked > 0)
        line += QStringLiteral(", %1 already marked passed over (--again marks them)").arg(tally.alreadyMarked);
    if (tally.stoppedBy != 0)
        line += QStringLiteral(", %1 not begun: stopped by %2")
                    .arg(tally.notBegun)
                    .arg(tally.stoppedBy == SIGINT ? QStringLiteral("Ctrl+C") : QStringLiteral("SIGTERM"));
    return line + u'\n';
}

// A descriptor that becomes readable when the batch has finished.
class TBatchEnd {
public:
    TBatchEnd() : fd_(::eventfd(0, EFD_CLOEXEC)) {}
    ~TBatchEnd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    TBatchEnd(const TBatchEnd&) = delete;
    TBatchEnd& operator=(const TBatchEnd&) = delete;

    [[nodiscard]] int Fd() const { return fd_; }
    void Signal() const
    {
        const std::uint64_t one = 1;
        (void)!::write(fd_, &one, sizeof one);
    }

private:
    int fd_;
};

// Waits until the batch has finished; a stop signal meanwhile cancels it
// and is returned, and a second one is let through.
[[nodiscard]] int WaitForTheBatch(TMarkBatch& batch, const TBatchEnd& end, TStopSignals* stop, std::FILE* err,
                                  bool showProgress)
{
    int stoppedBy = 0;
    const bool watchSignals = stop && stop->Fd() >= 0;
    while (end.Fd() >= 0) {
        pollfd fds[2] = {{end.Fd(), POLLIN, 0}, {watchSignals ? stop->Fd() : -1, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0)
            continue; // interrupted
        if (fds[0].revents != 0)
            break;
        if (fds[1].revents != 0 && stoppedBy == 0) {
            stoppedBy = stop->Take();
            if (stoppedBy == 0)
                continue;
            batch.Cancel();
            if (showProgress)
                Print(err, QStringLiteral("\r\033[K"));
            Print(err, QStringLiteral("quillopix: stopping: finishing the pictures in progress "
                                      "(once more to stop at once)\n"));
            stop->LetThrough();
        }
    }
    batch.Wait();
    return stoppedBy;
}

// The picture mark of --mark, keyed as the options say; false, after
// saying why, when it cannot be read or its key leaves nothing of it.
[[nodiscard]] bool MarkOfFile(const TMarkOptions& options, TMarkSettings& mark, std::FILE* err)
{
    try {
        mark.source = LoadBitmapKeepingAlpha(options.mark)->Image();
    } catch (const EPictureError& e) {
        Print(err, QStringLiteral("quillopix: the mark %1 cannot be read: %2\n").arg(options.mark, e.Message()));
        return false;
    }
    if (mark.source.isNull()) {
        Print(err, QStringLiteral("quillopix: the mark %1 holds no picture\n").arg(options.mark));
        return false;
    }
    mark.key = KeyOf(options, mark.source, FileHasAlphaChannel(options.mark));
    if (KeyEmptiesMark(mark.source, mark.key)) {
        Print(err, QStringLiteral("quillopix: The key colour %1 leaves nothing of the mark; use --key none\n")
                       .arg(KeyColourName(mark.key.colour)));
        return false;
    }
    return true;
}

// What a preset leaves to the run: the default mark where it takes that,
// and its folder below the one folder given (else the current folder).
// False, after saying why, when there is no default mark.
[[nodiscard]] bool TakePresetPlaces(TMarkOptions& options, const QStringList& inputs, std::FILE* err)
{
    if (options.defaultMark) {
        const TMarkFolders folders = DefaultMarkFolders();
        for (const QString& name : DefaultMarkCandidates(folders, FolderWritable(folders.program)))
            if (QFileInfo(name).isFile()) {
                options.mark = name;
                break;
            }
        if (options.mark.isEmpty()) {
            Print(err, QStringLiteral("quillopix: the preset takes the default mark, and there is none yet: give "
                                      "--mark or --text, or keep a mark with \"Save as default\" in the mark "
                                      "window's menu\n"));
            return false;
        }
    }
    QString& folder = options.publish.folder;
    if (options.folderBelowInput && !folder.isEmpty() && QDir::isRelativePath(folder)) {
        const bool oneFolder = inputs.size() == 1 && QFileInfo(inputs.first()).isDir();
        folder = QDir(oneFolder ? inputs.first() : QDir::currentPath()).filePath(folder);
    }
    return true;
}
} // namespace

TMarkExit RunMarkFiles(const TMarkOptions& asGiven, const QStringList& inputs, std::FILE* out, std::FILE* err,
                       TStopSignals* stop)
{
    TMarkOptions options = asGiven;
    if (!TakePresetPlaces(options, inputs, err))
        return TMarkExit::BadUsage;
    TMarkJob job;
    if (!options.textMark.text.text.isEmpty()) {
        if (const QString note = FontStandInNote(options.textMark.text); !note.isEmpty())
            Print(err, QStringLiteral("quillopix: %1\n").arg(note));
        job.mark = TextMarkSettings(options.textMark.text, options.opacity);
    } else if (!MarkOfFile(options, job.mark, err)) {
        return TMarkExit::SomeFailed;
    }
    job.mark.opacity = options.opacity;
    job.mark.degrees = options.textMark.degrees;
    job.mark.tiling = options.textMark.tiling;
    job.placement = options.marginDownPercent
                        ? TPlacement{options.anchor, options.marginPercent / 100, *options.marginDownPercent / 100,
                                     options.sizePercent / 100}
                        : PlacementAt(options.anchor, options.marginPercent / 100, options.sizePercent / 100);
    job.publish = options.publish;
    if (!job.publish.folder.isEmpty())
        job.publish.folder = QDir::cleanPath(QFileInfo(job.publish.folder).absoluteFilePath());
    job.markAgain = options.again;
    job.reencode = options.reencode;
    const QString& outFolder = job.publish.folder;
    if (!outFolder.isEmpty() && QFileInfo::exists(outFolder) && !QFileInfo(outFolder).isDir()) {
        Print(err, QStringLiteral("quillopix: --out %1 is not a folder\n").arg(outFolder));
        return TMarkExit::BadUsage;
    }

    // Into a folder of their own, the copies keep the subfolders they came
    // from; that folder itself is never marked.
    const TGivenFiles given = outFolder.isEmpty()
                                  ? PicturesOf(inputs)
                                  : PicturesOf(inputs, TFolderScan::WithSubfolders, outFolder);
    TTally tally;
    tally.notPictures = given.passedOver;
    for (const QString& name : given.notPictures) {
        ++tally.failed;
        Print(err, QStringLiteral("quillopix: %1: not a picture file that this program reads\n").arg(name));
    }
    const QStringList& files = given.pictures;
    if (files.isEmpty()) {
        Print(err, QStringLiteral("quillopix: no picture files to mark\n"));
        Print(err, ClosingLine(tally));
        return TMarkExit::SomeFailed;
    }
    const bool showProgress = ::isatty(::fileno(err)) != 0;
    const int workers = options.jobs > 0 ? options.jobs : QThread::idealThreadCount();

    qsizetype done = 0;
    const TBatchEnd end;
    TMarkBatch batch(
        files, given.subfolders, job, workers,
        [&](const TBatchOutcome& outcome) {
            // One call at a time: the batch reports under its own lock.
            ++done;
            if (showProgress)
                Print(err, QStringLiteral("\r\033[K"));
            if (outcome.alreadyMarked) {
                ++tally.alreadyMarked;
            } else if (outcome.error.isEmpty()) {
                ++tally.marked;
                if (outcome.markCut)
                    tally.cut << outcome.file;
                if (outcome.coding == TCopyCoding::InBlocks)
                    ++tally.inBlocks;
                const QString how = HowCopyWasMade(outcome);
                Print(out, how.isEmpty() ? QStringLiteral("%1 → %2\n").arg(outcome.file, outcome.copy)
                                         : QStringLiteral("%1 → %2 (%3)\n").arg(outcome.file, outcome.copy, how));
            } else {
                ++tally.failed;
                Print(err, QStringLiteral("quillopix: %1: %2\n").arg(outcome.file, outcome.error));
            }
            if (showProgress)
                Print(err, ProgressBar(done, files.size()));
        },
        [&end] { end.Signal(); });
    tally.stoppedBy = WaitForTheBatch(batch, end, stop, err, showProgress);
    tally.notBegun = files.size() - done;
    if (showProgress)
        Print(err, QStringLiteral("\r\033[K"));
    tally.cut.sort();
    Print(err, CutLine(tally.cut));
    Print(err, ClosingLine(tally));
    if (tally.stoppedBy != 0)
        return tally.stoppedBy == SIGINT ? TMarkExit::Interrupted : TMarkExit::Terminated;
    return tally.failed == 0 ? TMarkExit::AllMarked : TMarkExit::SomeFailed;
}
