// "Save" in the window and two command-line runs writing copies of one photo
// into its folder at the same time, again and again: every copy is whole and
// keeps the name its writer reported, no name is lost or handed out twice,
// and when the name that "Save" showed was taken while its box was open, the
// copy goes to the next free number and the user is told which.
#include "app/AppPictures.h"

#include "app/GivenFiles.h"
#include "app/MainWindow.h"
#include "app/Program.h"
#include "common/RecordingMessages.h"
#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {
constexpr int kLanes = 2;
constexpr int kRunsPerLane = 4;
const QString kTaken = QStringLiteral(" was taken in the meantime.");

// The boxes of "Save", with something happening while a box that shows a
// name is open: the user reads it as slowly as whileOpen takes.
class SlowReader : public RecordingMessages {
public:
    void ShowMessage(const QString& text) override
    {
        RecordingMessages::ShowMessage(text);
        if (whileOpen && !text.contains(kTaken))
            whileOpen(text.section(u'\n', 0, 0)); // the name, before its size and format
    }
    std::function<void(const QString& shown)> whileOpen;
};

// One command-line program after the other, each marking the photo once.
class Lane {
public:
    explicit Lane(QStringList arguments) : arguments_(std::move(arguments))
    {
        QObject::connect(&process_, &QProcess::finished, [this](int exitCode, QProcess::ExitStatus status) {
            out += QString::fromLocal8Bit(process_.readAllStandardOutput());
            err += QString::fromLocal8Bit(process_.readAllStandardError());
            if (status != QProcess::NormalExit || exitCode != 0)
                failures << QStringLiteral("exit %1: %2").arg(exitCode).arg(err);
            if (runs + 1 < kRunsPerLane)
                QTimer::singleShot(0, &process_, [this] { Start(); });
            ++runs;
        });
        Start();
    }
    [[nodiscard]] bool Done() const { return runs == kRunsPerLane; }

    int runs = 0;
    QString out;
    QString err;
    QStringList failures;

private:
    void Start()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        process_.setProcessEnvironment(environment);
        process_.start(QStringLiteral(QPX_QUILLOPIX), arguments_);
    }

    QStringList arguments_;
    QProcess process_;
};

[[nodiscard]] QStringList CopiesIn(const QString& folder)
{
    QStringList copies;
    for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        if (name != QLatin1String("a.jpg") && name != QLatin1String("mark.png"))
            copies << QDir(folder).filePath(name);
    return copies;
}
} // namespace

TEST(CopiesAtOnce, TheWindowAndTwoProgramsNeverLoseOrReplaceACopy)
{
    QTemporaryDir dir;
    const QString photo = dir.filePath(QStringLiteral("a.jpg"));
    ASSERT_TRUE(QFile::copy(TestData(QStringLiteral("photo/photo.jpg")), photo));
    const QString mark = dir.filePath(QStringLiteral("mark.png"));
    ASSERT_TRUE(SolidImage(16, 8, Qt::red).save(mark));

    auto reader = std::make_unique<SlowReader>();
    SlowReader& messages = *reader;
    TProgram program(std::move(reader));
    TMainWindow& window = program.MainWindow();
    window.OpenGivenFiles(PicturesOf({photo}));
    ASSERT_EQ(window.CurrentFileName(), photo);
    // The window's copies are told apart by their picture.
    TBitmap shown;
    shown.SetImage(SolidImage(30, 20, Qt::blue));
    window.View->Picture().SetGraphic(&shown);

    std::vector<std::unique_ptr<Lane>> lanes;
    for (int i = 0; i < kLanes; ++i)
        lanes.push_back(std::make_unique<Lane>(
            QStringList{QStringLiteral("--mark"), mark, QStringLiteral("--key=none"), QStringLiteral("--again"), photo}));
    const auto lanesDone = [&] {
        for (const auto& lane : lanes)
            if (!lane->Done())
                return false;
        return true;
    };
    // Each box stays open until one of the programs has written a copy.
    qsizetype copiesWhenOpened = 0;
    messages.whileOpen = [&](const QString&) {
        WaitUntil([&] { return CopiesIn(dir.path()).size() > copiesWhenOpened || lanesDone(); }, 60000);
    };
    int saves = 0;
    while (!lanesDone() && saves < 100) {
        copiesWhenOpened = CopiesIn(dir.path()).size();
        window.Save();
        ++saves;
    }
    ASSERT_TRUE(WaitUntil(lanesDone, 120000));

    QStringList windowCopies; // by the messages: the name shown, or the one it was saved as instead
    int toldOfAnotherName = 0;
    for (const QString& message : messages.messages) {
        if (message.contains(kTaken)) {
            ++toldOfAnotherName;
            ASSERT_FALSE(windowCopies.isEmpty());
            windowCopies.last() = message.section(u'\n', -1);
        } else {
            windowCopies << message.section(u'\n', 0, 0); // the name, before its size and format
        }
    }
    QStringList programCopies;
    for (const auto& lane : lanes) {
        EXPECT_TRUE(lane->failures.isEmpty()) << lane->failures.join(u'\n').toStdString();
        for (const QString& line : lane->out.split(u'\n', Qt::SkipEmptyParts))
            programCopies << WithoutCodingNote(line).section(QStringLiteral(" → "), 1);
    }
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();
    EXPECT_EQ(windowCopies.size(), saves);
    EXPECT_EQ(programCopies.size(), kLanes * kRunsPerLane);
    EXPECT_GT(toldOfAnotherName, 0) << "the programs took a name that a box showed";

    const QStringList all = windowCopies + programCopies;
    const QSet<QString> distinct(all.cbegin(), all.cend());
    EXPECT_EQ(distinct.size(), all.size()) << "a name was handed out twice:\n" << all.join(u'\n').toStdString();
    QStringList onDisk = CopiesIn(dir.path());
    EXPECT_EQ(QSet<QString>(onDisk.cbegin(), onDisk.cend()), distinct) << "no copy is lost, no other file is left";
    for (const QString& copy : windowCopies)
        EXPECT_EQ(QImage(copy).size(), QSize(30, 20)) << copy.toStdString() << " is not the window's copy";
    for (const QString& copy : programCopies)
        EXPECT_EQ(UprightImage(copy).size(), QSize(64, 96)) << copy.toStdString() << " is not the program's copy";
}

TEST(CopiesAtOnce, SaveWritesTheNextNumberWhenTheNameShownIsTakenMeanwhileAndSaysWhich)
{
    QTemporaryDir dir;
    const QString photo = dir.filePath(QStringLiteral("IMG_1.JPG"));
    ASSERT_TRUE(QFile::copy(TestData(QStringLiteral("photo/photo.jpg")), photo));
    auto reader = std::make_unique<SlowReader>();
    SlowReader& messages = *reader;
    TProgram program(std::move(reader));
    program.MainWindow().OpenGivenFiles(PicturesOf({photo}));
    ASSERT_EQ(program.MainWindow().CurrentFileName(), photo);
    const QByteArray taker("written by another program while the box was open");
    messages.whileOpen = [&](const QString& shown) {
        QFile other(shown);
        ASSERT_TRUE(other.open(QIODevice::NewOnly) && other.write(taker) == taker.size());
    };

    program.MainWindow().Save();

    const QString shown = dir.filePath(QStringLiteral("IMG_1[1].JPG"));
    const QString written = dir.filePath(QStringLiteral("IMG_1[2].JPG"));
    EXPECT_EQ(messages.FirstLines(), (QStringList{shown, shown + kTaken}));
    EXPECT_EQ(messages.messages.value(1), shown + kTaken + QStringLiteral("\nThe picture was saved as:\n") + written);
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();
    EXPECT_EQ(FileBytes(shown), taker) << "the other program's file is left as it is";
    EXPECT_EQ(QImage(written).size(), QSize(64, 96));
}
