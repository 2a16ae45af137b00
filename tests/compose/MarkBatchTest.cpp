// A batch of marked copies on worker threads: every file reported once, a
// failure reported and passed over, and a cancel that leaves only whole
// copies behind.
#include "common/TestSupport.h"
#include "compose/MarkBatch.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>

namespace {
// An opaque 20x10 red mark, unkeyed, anchored bottom-right; the first two numbers are small
// margins, and the 0.25 sets its size.
[[nodiscard]] TMarkJob RedBlock()
{
    QImage red(20, 10, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    return {{red, {}, 255}, {TAnchor::BottomRight, 0.03, 0.03, 0.25}, {}};
}

// Copies of one photo in a folder, and their names.
[[nodiscard]] QStringList Photos(const QTemporaryDir& dir, int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i) {
        // Names are padded to two digits (photo00.jpg, photo01.jpg, ...), so a sorted listing
        // keeps them in the order made.
        names << dir.filePath(QStringLiteral("photo%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
        // EXPECT, not ASSERT, because this helper returns a value and gtest's ASSERT needs a void
        // function.
        EXPECT_TRUE(QFile::copy(TestData(QStringLiteral("photo/photo.jpg")), names.last()));
    }
    return names;
}
} // namespace

TEST(MarkBatch, ReportsEveryFileOnceAndGoesOnPastAFailure)
{
    QTemporaryDir dir;
    QStringList files = Photos(dir, 6);
    // The missing file sits among the good ones at index 3, making seven files: the batch must
    // fail it and still go on to the rest.
    files.insert(3, dir.filePath(QStringLiteral("missing.jpg")));
    std::vector<TBatchOutcome> outcomes;
    std::atomic<bool> finished{false};
    {
        TMarkBatch batch(files, RedBlock(), 3, [&](const TBatchOutcome& o) { outcomes.push_back(o); },
                         [&] { finished = true; });
        // Wait blocks until the batch is done. The scope then ends the batch, so all callbacks are
        // over before the checks read outcomes.
        batch.Wait();
    }
    EXPECT_TRUE(finished);
    ASSERT_EQ(outcomes.size(), 7u);
    QSet<qsizetype> indexes;
    for (const TBatchOutcome& o : outcomes) {
        // Seven outcomes with seven distinct indexes prove each file was reported exactly once.
        indexes << o.index;
        EXPECT_EQ(o.file, files[o.index]);
        if (o.index == 3) {
            EXPECT_TRUE(o.copy.isEmpty());
            EXPECT_FALSE(o.error.isEmpty());
        } else {
            EXPECT_TRUE(o.error.isEmpty()) << o.error.toStdString();
            // The fixture is stored on its side, so its upright copy is 64 wide and 96 high.
            EXPECT_EQ(UprightImage(o.copy).size(), QSize(64, 96));
        }
    }
    EXPECT_EQ(indexes.size(), 7);
}

TEST(MarkBatch, CancelledInTheMiddleLeavesOnlyWholeCopies)
{
    QTemporaryDir dir;
    const QStringList files = Photos(dir, 20);
    std::vector<TBatchOutcome> outcomes;
    {
        // The callback is built before the batch exists, so it reaches the batch through this
        // pointer. The pointer is set just after construction, and the null check covers an
        // outcome that comes before that.
        TMarkBatch* running = nullptr;
        TMarkBatch batch(files, RedBlock(), 2, [&](const TBatchOutcome& o) {
            outcomes.push_back(o);
            // Two workers may each finish a file already begun, so the test allows three or more
            // outcomes but fewer than the twenty files.
            if (outcomes.size() == 3 && running)
                running->Cancel();
        });
        running = &batch;
        batch.Wait();
    }
    ASSERT_GE(outcomes.size(), 3u);
    EXPECT_LT(outcomes.size(), 20u) << "the cancel stopped the batch";
    // What was reported is on the disk, whole; nothing else was written.
    QStringList expected = files;
    for (const TBatchOutcome& o : outcomes) {
        ASSERT_TRUE(o.error.isEmpty()) << o.error.toStdString();
        EXPECT_EQ(UprightImage(o.copy).size(), QSize(64, 96)) << o.copy.toStdString();
        expected << o.copy;
    }
    QStringList onDisk;
    for (const QString& name : QDir(dir.path()).entryList(QDir::Files))
        onDisk << dir.filePath(name);
    expected.sort();
    EXPECT_EQ(onDisk, expected);
}

TEST(MarkBatch, PassesOverWhatAnEarlierBatchMarkedAndSaysSo)
{
    QTemporaryDir dir;
    const QStringList originals = Photos(dir, 3);
    {
        TMarkBatch first(originals, RedBlock(), 2, [](const TBatchOutcome& o) {
            EXPECT_TRUE(o.error.isEmpty()) << o.error.toStdString();
        });
        first.Wait();
    }
    QStringList everything;
    for (const QString& name : QDir(dir.path()).entryList(QDir::Files))
        everything << dir.filePath(name);
    // Three originals plus the three copies the first batch wrote.
    ASSERT_EQ(everything.size(), 6);

    std::vector<TBatchOutcome> outcomes;
    {
        // The second batch gets both the originals and their copies. Each of the six is reported
        // as already marked, with no copy and no error.
        TMarkBatch second(everything, RedBlock(), 2, [&](const TBatchOutcome& o) { outcomes.push_back(o); });
        second.Wait();
    }
    ASSERT_EQ(outcomes.size(), 6u);
    for (const TBatchOutcome& o : outcomes) {
        EXPECT_TRUE(o.error.isEmpty()) << o.error.toStdString();
        EXPECT_TRUE(o.alreadyMarked) << o.file.toStdString() << ": the copies and the files they came from";
        EXPECT_TRUE(o.copy.isEmpty()) << o.file.toStdString();
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 6) << "nothing was written";
}
