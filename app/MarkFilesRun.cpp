#include "MarkFilesRun.h"

#include "FileList.h"
#include "compose/MarkBatch.h"
#include "picture/io/loading_alpha.h"
#include "picture/model/Error.h"

#include <QFileInfo>
#include <QThread>

#include <unistd.h>
#include <vector>

namespace {
// The files to mark: inputs as given, folders replaced by their pictures.
[[nodiscard]] QStringList FilesOf(const QStringList& inputs)
{
    QStringList files;
    for (const QString& input : inputs) {
        if (IsFolder(input))
            ScanFolder(QFileInfo(input).absoluteFilePath(), files);
        else
            files << QFileInfo(input).absoluteFilePath();
    }
    return files;
}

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
} // namespace

TMarkExit RunMarkFiles(const TMarkOptions& options, const QStringList& inputs, std::FILE* out, std::FILE* err)
{
    TMarkJob job;
    try {
        job.mark.source = LoadBitmapKeepingAlpha(options.mark)->Image();
    } catch (const EPictureError& e) {
        Print(err, QStringLiteral("quillopix: the mark %1 cannot be read: %2\n").arg(options.mark, e.Message()));
        return TMarkExit::SomeFailed;
    }
    if (job.mark.source.isNull()) {
        Print(err, QStringLiteral("quillopix: the mark %1 holds no picture\n").arg(options.mark));
        return TMarkExit::SomeFailed;
    }
    job.mark.key = KeyOf(options, job.mark.source, FileHasAlphaChannel(options.mark));
    if (KeyEmptiesMark(job.mark.source, job.mark.key)) {
        Print(err, QStringLiteral("quillopix: The key colour %1 leaves nothing of the mark; use --key none\n")
                       .arg(KeyColourName(job.mark.key.colour)));
        return TMarkExit::SomeFailed;
    }
    job.mark.opacity = options.opacity;
    job.placement = options.marginDownPercent
                        ? TPlacement{options.anchor, options.marginPercent / 100, *options.marginDownPercent / 100,
                                     options.sizePercent / 100}
                        : PlacementAt(options.anchor, options.marginPercent / 100, options.sizePercent / 100);
    job.keepPhotoData = !options.stripMetadata;

    const QStringList files = FilesOf(inputs);
    if (files.isEmpty()) {
        Print(err, QStringLiteral("quillopix: no picture files to mark\n"));
        return TMarkExit::SomeFailed;
    }
    const bool showProgress = ::isatty(::fileno(err)) != 0;
    const int workers = options.jobs > 0 ? options.jobs : QThread::idealThreadCount();

    qsizetype done = 0;
    qsizetype failed = 0;
    TMarkBatch batch(files, job, workers, [&](const TBatchOutcome& outcome) {
        // One call at a time: the batch reports under its own lock.
        ++done;
        if (showProgress)
            Print(err, QStringLiteral("\r\033[K"));
        if (outcome.error.isEmpty()) {
            Print(out, QStringLiteral("%1 → %2\n").arg(outcome.file, outcome.copy));
        } else {
            ++failed;
            Print(err, QStringLiteral("quillopix: %1: %2\n").arg(outcome.file, outcome.error));
        }
        if (showProgress)
            Print(err, ProgressBar(done, files.size()));
    });
    batch.Wait();
    if (showProgress)
        Print(err, QStringLiteral("\r\033[K"));
    return failed == 0 ? TMarkExit::AllMarked : TMarkExit::SomeFailed;
}
