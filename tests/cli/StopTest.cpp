// A run stopped in the middle of a folder: Ctrl+C and SIGTERM finish the
// pictures in flight, report and exit with 130 and 143; a kill that cannot
// be caught leaves nothing that looks like a copy but whole copies.
#include "ProgramRun.h"

#include "picture/io/saving.h"
#include "picture/model/Bitmap.h"

#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>

namespace {
constexpr int kPhotos = 30;
const QSize kPhotoSize(1600, 1200);

class StoppedRun : public CommandLine {
protected:
    void SetUp() override
    {
        CommandLine::SetUp();
        // Large enough that stopping after the first copy finds the most of
        // them still to do.
        TBitmap photo;
        photo.SetImage(PhotoLikeImage(kPhotoSize.width(), kPhotoSize.height()));
        const QString first = SaveGraphicByExtension(photo, InFolder("photo00.jpg"), QStringLiteral(".jpg"));
        for (int i = 1; i < kPhotos; ++i)
            ASSERT_TRUE(QFile::copy(first, InFolder(QStringLiteral("photo%1.jpg").arg(i, 2, 10, QLatin1Char('0')))));
        originals = Entries();
    }

    // Starts marking the folder two pictures at a time and waits until the
    // first copy is reported, or with stopHere until it holds.
    void StartAndWaitForTheFirstCopy(const std::function<bool()>& stopHere = {})
    {
        out.clear();
        err.clear();
        process.setProcessEnvironment(WithoutDisplay());
        process.start(QStringLiteral(QPX_QUILLOPIX),
                      {QStringLiteral("--mark"), Mark(), QStringLiteral("--key=none"), QStringLiteral("--jobs"), QStringLiteral("2"),
                       Folder()});
        ASSERT_TRUE(process.waitForStarted());
        ASSERT_TRUE(WaitUntil(
            [&] {
                out += QString::fromLocal8Bit(process.readAllStandardOutput());
                return (stopHere ? stopHere() : out.contains(u'\n')) || process.state() == QProcess::NotRunning;
            },
            120000));
        ASSERT_EQ(process.state(), QProcess::Running) << "the run ended before it could be stopped";
    }

    void Finish()
    {
        ASSERT_TRUE(process.waitForFinished(120000));
        out += QString::fromLocal8Bit(process.readAllStandardOutput());
        err = QString::fromLocal8Bit(process.readAllStandardError());
    }

    // The copies reported, by name.
    [[nodiscard]] QSet<QString> Reported() const
    {
        QSet<QString> copies;
        for (const QString& line : out.split(u'\n', Qt::SkipEmptyParts))
            copies << WithoutCodingNote(line).section(QStringLiteral(" → "), 1);
        return copies;
    }

    // Every entry that was not there before: each a copy by its name, whole.
    [[nodiscard]] QSet<QString> NewEntriesAllWholeCopies() const
    {
        const QRegularExpression copyName(QStringLiteral("^photo\\d\\d\\[1\\]\\.jpg$"));
        QSet<QString> copies;
        for (const QString& name : Entries()) {
            if (originals.contains(name))
                continue;
            EXPECT_TRUE(copyName.match(name).hasMatch()) << name.toStdString() << " is not a copy";
            EXPECT_GT(QFileInfo(InFolder(name)).size(), 0) << name.toStdString();
            EXPECT_EQ(QImage(InFolder(name)).size(), kPhotoSize)
                << name.toStdString() << " is not whole";
            copies << InFolder(name);
        }
        return copies;
    }

    QStringList originals;
    QProcess process;
    QString out;
    QString err;
};

struct StopCase {
    const char* name;
    int signal;
    int exitCode;
    const char* says;
};
void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

class StopSignal : public StoppedRun, public testing::WithParamInterface<StopCase> {};
} // namespace

TEST_P(StopSignal, FinishesThePicturesInFlightReportsAndExitsWithTheSignalsStatus)
{
    const StopCase& c = GetParam();
    StartAndWaitForTheFirstCopy();
    ASSERT_EQ(::kill(static_cast<pid_t>(process.processId()), c.signal), 0);
    Finish();

    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "the signal was handled";
    EXPECT_EQ(process.exitCode(), c.exitCode) << err.toStdString();
    const QRegularExpressionMatch closing =
        QRegularExpression(QStringLiteral("\\n(\\d+) marked(?: \\([^)]*\\))?, 0 failed, (\\d+) not begun: stopped by %1\\n$")
                               .arg(QRegularExpression::escape(QString::fromLatin1(c.says))))
            .match(u'\n' + err);
    ASSERT_TRUE(closing.hasMatch()) << err.toStdString();
    EXPECT_GT(closing.captured(2).toInt(), 0) << "stopped in the middle";
    const QSet<QString> onDisk = NewEntriesAllWholeCopies();
    EXPECT_EQ(onDisk, Reported()) << "every copy written was reported, and no other";
    EXPECT_EQ(onDisk.size(), closing.captured(1).toInt());
    EXPECT_EQ(onDisk.size() + closing.captured(2).toInt(), kPhotos) << "the files in flight were finished";
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignal,
                         testing::Values(StopCase{"CtrlC", SIGINT, 130, "Ctrl+C"},
                                         StopCase{"Terminate", SIGTERM, 143, "SIGTERM"}),
                         [](const testing::TestParamInfo<StopCase>& info) { return info.param.name; });

TEST_F(StoppedRun, AKillLeavesNoEmptyOrTemporaryFileThatLooksLikeACopy)
{
    // Killed the moment anything new shows in the folder that was not
    // reported, or else after the third copy. Twice: the second run marks
    // what the first left.
    for (int round = 0; round < 2; ++round) {
        const QStringList before = Entries();
        StartAndWaitForTheFirstCopy([&] {
            const QSet<QString> reported = Reported();
            for (const QString& name : Entries())
                if (!before.contains(name) && !reported.contains(InFolder(name)))
                    return true;
            return reported.size() >= 3;
        });
        process.kill();
        Finish();
        const QSet<QString> onDisk = NewEntriesAllWholeCopies();
        for (const QString& copy : Reported())
            EXPECT_TRUE(onDisk.contains(copy)) << copy.toStdString() << " was reported but is gone";
        EXPECT_LT(onDisk.size(), kPhotos) << "killed in the middle";
    }
}
