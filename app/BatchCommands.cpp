// "Apply mark to all files": the mark laid where it lies over the picture on
// show onto every file of the list, at full size, in copies beside them. The
// files are marked on worker threads while a progress dialog shows how far
// the batch is; the picture on show, its undo store and the file list stay as
// they were.
#include "BatchProgress.h"
#include "CommandLine.h"
#include "Program.h"
#include "MainWindow.h"

#include "compose/MarkBatch.h"
#include "gui/MessageService.h"
#include "mark/MarkWindow.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QThread>

#include <vector>

namespace {
// "2 min left", "35 s left", from the time the files done took.
[[nodiscard]] QString TimeLeft(qint64 elapsedMs, qsizetype done, qsizetype count)
{
    if (done == 0)
        return {};
    const qint64 seconds = (elapsedMs * (count - done) / done + 999) / 1000;
    return seconds >= 120 ? QStringLiteral("about %1 min left").arg((seconds + 30) / 60)
                          : QStringLiteral("about %1 s left").arg(seconds);
}

// The summary: how many were marked, how many were passed over as marked
// before (copies, and files that have one), how many of the copies kept
// their JPEG photo's own blocks, each failure, the preset loaded, and a
// command line that makes the same copies.
[[nodiscard]] QString Summary(const std::vector<TBatchOutcome>& outcomes, qsizetype count, bool cancelled,
                              const QString& preset, const QString& commandLine)
{
    qsizetype marked = 0;
    qsizetype inBlocks = 0;
    qsizetype alreadyMarked = 0;
    QStringList failures;
    QStringList cut;
    for (const TBatchOutcome& outcome : outcomes) {
        if (outcome.alreadyMarked) {
            ++alreadyMarked;
        } else if (outcome.error.isEmpty()) {
            ++marked;
            if (outcome.coding == TCopyCoding::InBlocks)
                ++inBlocks;
            if (outcome.markCut)
                cut << outcome.file;
        } else {
            failures << QStringLiteral("%1: %2").arg(outcome.file, outcome.error);
        }
    }
    QString text = QStringLiteral("Marked %1 of %2 files").arg(marked).arg(count);
    QStringList notes;
    if (alreadyMarked > 0)
        notes << QStringLiteral("%1 already marked passed over").arg(alreadyMarked);
    if (cancelled)
        notes << QStringLiteral("cancelled");
    if (!notes.isEmpty())
        text += QStringLiteral(" (%1)").arg(notes.join(QStringLiteral("; ")));
    if (marked > 0)
        text += u'\n' + CopiesEachWay(inBlocks, marked - inBlocks);
    if (!failures.isEmpty())
        text += QStringLiteral("\n\nFailed:\n") + failures.join(u'\n');
    if (!cut.isEmpty()) {
        cut.sort();
        text += QStringLiteral("\n\nThe picture's edge cuts the mark in:\n") + cut.join(u'\n');
    }
    if (!preset.isEmpty())
        text += QStringLiteral("\n\nBy the preset \"%1\".").arg(preset);
    text += QStringLiteral("\n\nThe same placement from the command line:\n") + commandLine;
    return text;
}
} // namespace

void TMainWindow::ApplyMarkToAllFiles()
{
    const std::optional<TMarkSeen> onPicture = MarkOnPicture();
    const QStringList files = files_.Names();
    if (!onPicture || files.isEmpty() || !MarkLeavesSomething())
        return;
    const TBitmap& bitmap = View->Picture().Bitmap();
    TMarkJob job{markWindow_->MarkForComposing(),
                 PlacementOfMark(onPicture->mark, QSize(bitmap.Width(), bitmap.Height())), PublishSettingsForCopies()};
    const QString commandLine = BatchCommandLine(job);

    const TBusyScope busy(busy_, TBusyWith::MarkingFiles);
    // The windows refuse input while the files are marked, and show it.
    const TBusyCursor busyHere(*this);
    const TBusyCursor busyMark(*markWindow_);
    TBatchProgress progress(this, static_cast<int>(files.size()));
    progress.show();

    std::vector<TBatchOutcome> outcomes;
    QElapsedTimer clock;
    clock.start();
    QEventLoop waiting;
    // Calls posted by the workers go to this object; whatever is still queued
    // when it goes is dropped with it.
    QObject receiver;
    {
        TMarkBatch batch(
            files, job, std::max(1, QThread::idealThreadCount()),
            [&](const TBatchOutcome& outcome) {
                QMetaObject::invokeMethod(
                    &receiver,
                    [&, outcome] {
                        outcomes.push_back(outcome);
                        const auto done = static_cast<qsizetype>(outcomes.size());
                        progress.SetDone(static_cast<int>(done),
                                         QStringLiteral("Marking file %1 of %2: %3\n%4")
                                             .arg(std::min(done + 1, files.size()))
                                             .arg(files.size())
                                             .arg(QFileInfo(outcome.file).fileName(),
                                                  TimeLeft(clock.elapsed(), done, files.size())));
                    },
                    Qt::QueuedConnection);
            },
            [&] { QMetaObject::invokeMethod(&receiver, [&] { waiting.quit(); }, Qt::QueuedConnection); });
        const QMetaObject::Connection cancel =
            connect(&progress, &TBatchProgress::CancelAsked, &receiver, [&] { batch.Cancel(); });
        waiting.exec();
        batch.Wait();
        disconnect(cancel);
    }
    progress.accept();
    const QString summary = Summary(outcomes, files.size(), progress.Cancelled(), LoadedPreset(), commandLine);
    SayWhatHappened(summary.section(u'\n', 0, 0));
    messages_.ShowMessage(summary);
}
