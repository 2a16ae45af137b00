// Copies under numbered names that claim their name only when whole: a name
// that anything holds is passed over and never replaced, nothing named like
// a copy shows while it is written, a failed copy leaves nothing, and
// writers on many threads at once each get a name of their own, by every
// way the file system may allow.

#include "SaveTestSupport.h"

#include "picture/io/saving_claim.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Gives each claim method a GoogleTest name; "?" is returned only for a value the switch does not
// list.
std::string MethodName(TClaimMethod method)
{
    switch (method) {
    case TClaimMethod::Best: return "Best";
    case TClaimMethod::Unnamed: return "Unnamed";
    case TClaimMethod::HiddenLinked: return "HiddenLinked";
    case TClaimMethod::HiddenRenamed: return "HiddenRenamed";
    case TClaimMethod::Copied: return "Copied";
    }
    return "?";
}

// A content that tells its writer and write apart, large enough to be
// written in many pieces.
[[nodiscard]] QByteArray ContentOf(int writer, int write)
{
    // A header line with the writer and write, then 200 KiB of one letter, (writer * 7 + write) %
    // 26: writer 2, write 3 gives index 17, 'r'.
    return QByteArray("writer ") + QByteArray::number(writer) + " write " + QByteArray::number(write) + '\n' +
           QByteArray(200 * 1024, static_cast<char>('a' + (writer * 7 + write) % 26));
}

// Writes the content in pieces of 4096 bytes.
[[nodiscard]] std::function<void(QIODevice&)> Writing(const QByteArray& content)
{
    return [content](QIODevice& out) {
        // The last piece is shorter: 204,800 bytes of filler plus the header leave a remainder of
        // header length. ASSERT inside the lambda returns from the lambda only.
        for (qsizetype at = 0; at < content.size(); at += 4096)
            ASSERT_EQ(out.write(content.constData() + at, std::min<qsizetype>(4096, content.size() - at)),
                      std::min<qsizetype>(4096, content.size() - at));
    };
}

// The names in the folder that look like copies of "photo".
[[nodiscard]] QStringList CopiesIn(const QString& folder)
{
    QStringList copies;
    // Only names starting "photo[" count, so hidden temporary names are left out.
    for (const QString& name : FilesIn(folder))
        if (name.startsWith(QStringLiteral("photo[")))
            copies << name;
    return copies;
}

// Each test gets its own temporary folder; Names() numbers from 1 and Numbered(n) builds the
// expected "photo[n].jpg" path.
class ClaimBy : public ::testing::TestWithParam<TClaimMethod> {
protected:
    [[nodiscard]] QString Stem() const { return dir.filePath(QStringLiteral("photo")); }
    [[nodiscard]] TNumberedNames Names() const { return {Stem(), QStringLiteral(".jpg"), 1}; }
    [[nodiscard]] QString Numbered(int n) const { return NumberedName(Stem(), n, QStringLiteral(".jpg")); }

    QTemporaryDir dir;
};

} // namespace

TEST_P(ClaimBy, PassesOverEveryNameThatIsHeldAndReplacesNone)
{
    const QByteArray earlier("an earlier copy, which must stay as it is");
    {
        QFile file(Numbered(1));
        // Numbers 1 to 4 are held in four ways: a file, a folder, a dangling link and a link to
        // file 1.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(earlier) == earlier.size());
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("photo[2].jpg")));
    // A dangling link still holds its name, though an existence check that follows links would
    // find nothing there.
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(Numbered(3)).constData()), 0) << "a dangling link";
    ASSERT_EQ(::symlink("photo[1].jpg", QFile::encodeName(Numbered(4)).constData()), 0);
    const QStringList before = FilesIn(dir.path());
    // The first number held by nothing is 5.
    EXPECT_EQ(FirstFreeNumber(Names()), 5);

    const QString written = WriteNumberedFile(Names(), Writing(ContentOf(0, 0)), GetParam());

    EXPECT_EQ(written, Numbered(5));
    EXPECT_EQ(FileBytes(written), ContentOf(0, 0));
    EXPECT_EQ(FileBytes(Numbered(1)), earlier);
    EXPECT_TRUE(QFileInfo(Numbered(2)).isDir());
    // The link still points where it did; symLinkTarget reports the target as an absolute path
    // inside the folder.
    EXPECT_EQ(QFileInfo(Numbered(3)).symLinkTarget(), dir.filePath(QStringLiteral("nowhere")));
    QStringList expected = before;
    expected << QStringLiteral("photo[5].jpg");
    expected.sort();
    // The folder must hold exactly what it held before plus photo[5].jpg.
    EXPECT_EQ(FilesIn(dir.path()), expected) << "no temporary file is left";
}

TEST_P(ClaimBy, ShowsNothingNamedLikeACopyWhileItIsWritten)
{
    QStringList seenWhileWriting;
    const QString written = WriteNumberedFile(
        Names(),
        [&](QIODevice& out) {
            ASSERT_EQ(out.write(ContentOf(1, 1)), ContentOf(1, 1).size());
            // The folder is listed from inside the writing callback, while the copy is still being
            // written.
            seenWhileWriting = FilesIn(dir.path());
        },
        GetParam());
    EXPECT_EQ(written, Numbered(1));
    for (const QString& name : seenWhileWriting)
        EXPECT_TRUE(name.startsWith(u'.')) << name.toStdString() << " shows before the copy is whole";
    if (GetParam() == TClaimMethod::Best || GetParam() == TClaimMethod::Unnamed) {
        // For Best and Unnamed the file being written must have no name in the folder at all.
        EXPECT_TRUE(seenWhileWriting.isEmpty()) << "the file written has no name yet";
    }
}

TEST_P(ClaimBy, ACopyThatFailsLeavesNothing)
{
    try {
        (void)WriteNumberedFile(
            Names(),
            [](QIODevice& out) {
                out.write(ContentOf(2, 2));
                // The callback throws after writing, as an encoder might when it gives up.
                throw EPictureError(QStringLiteral("the encoder gave up"));
            },
            GetParam());
        // Reached only if WriteNumberedFile swallowed the exception.
        ADD_FAILURE() << "the failure was not passed on";
    } catch (const EPictureError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("the encoder gave up"));
    }
    // Neither a hidden temporary file nor a numbered name may remain after the failure.
    EXPECT_TRUE(FilesIn(dir.path()).isEmpty()) << FilesIn(dir.path()).join(u' ').toStdString();
}

TEST_P(ClaimBy, WritersOnManyThreadsAtOnceEachGetANameOfTheirOwnAndAWholeCopy)
{
    // Six threads writing 12 copies each must end with 72 distinct names, numbered 1 to 72.
    constexpr int kWriters = 6;
    constexpr int kWrites = 12;
    std::mutex lock;
    QMap<QString, QByteArray> writtenBy; // name -> the content its writer wrote
    QStringList failures;
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&, w] {
            for (int i = 0; i < kWrites; ++i) {
                try {
                    const QString name = WriteNumberedFile(Names(), Writing(ContentOf(w, i)), GetParam());
                    // The mutex guards writtenBy and failures, which all threads share.
                    const std::lock_guard guard(lock);
                    // A name handed to two writers is recorded as a failure before the second
                    // content replaces the first.
                    if (writtenBy.contains(name))
                        failures << name + QStringLiteral(" was handed out twice");
                    writtenBy[name] = ContentOf(w, i);
                } catch (const EPictureError& e) {
                    const std::lock_guard guard(lock);
                    failures << e.Message();
                }
            }
        });
    // Every thread is joined before any result is checked.
    for (std::thread& writer : writers)
        writer.join();

    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
    EXPECT_EQ(writtenBy.size(), kWriters * kWrites);
    EXPECT_EQ(CopiesIn(dir.path()).size(), kWriters * kWrites) << "every copy is on the disk";
    // The file count equal to the copy count means no temporary file is left.
    EXPECT_EQ(FilesIn(dir.path()).size(), kWriters * kWrites) << "and nothing else";
    for (auto it = writtenBy.cbegin(); it != writtenBy.cend(); ++it)
        EXPECT_EQ(FileBytes(it.key()), it.value()) << it.key().toStdString() << " holds another writer's copy";
    for (int n = 1; n <= kWriters * kWrites; ++n)
        EXPECT_TRUE(writtenBy.contains(Numbered(n))) << "the numbers leave no gap: " << n;
}

// Every claim test runs once for each method, named through MethodName.
INSTANTIATE_TEST_SUITE_P(Methods, ClaimBy,
                         ::testing::Values(TClaimMethod::Best, TClaimMethod::Unnamed, TClaimMethod::HiddenLinked,
                                           TClaimMethod::HiddenRenamed, TClaimMethod::Copied),
                         [](const ::testing::TestParamInfo<TClaimMethod>& info) { return MethodName(info.param); });

TEST(Claim, BeginsAtTheNumberGivenAndReportsTheFirstNameWhenTheFolderIsMissing)
{
    QTemporaryDir dir;
    const QString stem = dir.filePath(QStringLiteral("photo"));
    // Numbering starts at the number given, 7 here, giving photo[7].png; with no method passed,
    // the default argument is used.
    EXPECT_EQ(WriteNumberedFile({stem, QStringLiteral(".png"), 7}, Writing("x")), stem + QStringLiteral("[7].png"));

    const QString missing = dir.filePath(QStringLiteral("gone/photo"));
    try {
        (void)WriteNumberedFile({missing, QStringLiteral(".png"), 1}, Writing("x"));
        ADD_FAILURE() << "a copy into a missing folder was reported written";
    } catch (const EFOpenError& e) {
        // The message names the first path tried, with [1], in quotes.
        const QString prefix = QStringLiteral("Cannot create file \"%1[1].png\". ").arg(missing);
        EXPECT_TRUE(e.Message().startsWith(prefix)) << e.Message().toStdString();
        // Text must follow the prefix, the reason the system gave.
        EXPECT_GT(e.Message().size(), prefix.size()) << "the system's reason follows";
    }
}
