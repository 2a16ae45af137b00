// "Apply mark to all files" with a text mark that names fields: every copy
// gets the values of its own photo, not the typed names and not those of
// the picture on show.
#include "AppPictures.h"
#include "AppTestSupport.h"
#include "common/Exiv2Tool.h"
#include "common/TestSupport.h"
#include "common/XInput.h"

#include "app/CommandLine.h"
#include "compose/TextMark.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// The box of the pixels a copy changed from its photo.
[[nodiscard]] QRect ChangedBox(const QImage& photo, const QImage& copy)
{
    const QImage a = photo.convertToFormat(QImage::Format_RGB32);
    const QImage b = copy.convertToFormat(QImage::Format_RGB32);
    QRect box;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 30)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

// The words of a command line as the shell splits them, quotes and all.
[[nodiscard]] QStringList ShellWords(const QString& line)
{
    QProcess shell;
    shell.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("printf '%s\\0' ") + line});
    if (!shell.waitForFinished(10000) || shell.exitCode() != 0)
        return {};
    QStringList words = QString::fromUtf8(shell.readAllStandardOutput()).split(QChar(0));
    words.removeLast();
    return words;
}
} // namespace

class WindowBatchFields : public ProgramFixtureBase, public testing::Test {};

TEST_F(WindowBatchFields, EveryCopyGetsTheArtistAndYearOfItsOwnPhotoAndTheSummarySaysTheText)
{
    ShowActive();
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("shoot"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Two photos alike but for their EXIF: a long name and a short one.
    const QImage photo = SolidImage(600, 400, QColor(40, 90, 140));
    struct Photo {
        const char* name;
        const char* artist;
        const char* taken;
    };
    const Photo photos[] = {{"alex.png", "Alexandra Rivera-Quill", "2024:07:14 10:00:00"},
                            {"sam.png", "Sam", "2019:01:02 10:00:00"}};
    for (const Photo& p : photos) {
        const QString file = WritePictureFile(folder + u'/' + QString::fromLatin1(p.name), photo);
        ASSERT_TRUE(SetMetadataWithExiv2(file, {QStringLiteral("set Exif.Image.Artist ") + QString::fromLatin1(p.artist),
                                                QStringLiteral("set Exif.Photo.DateTimeOriginal ") +
                                                    QString::fromLatin1(p.taken)}));
    }
    ASSERT_TRUE(DropFiles(MainWindow(), {folder}));
    ASSERT_EQ(MainWindow().FileList().size(), 2);

    TTextMark text;
    text.text = QStringLiteral("© {artist} {year}");
    text.family = QStringLiteral("DejaVu Sans");
    text.style = QStringLiteral("Bold");
    text.colour = QColor(255, 255, 255);
    text.outline = {QColor(0x20, 0x20, 0x20), 0.06};
    MainWindow().ShowOrHideMark();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Mark()));
    Mark().SetTextMark(text);
    const QPoint at = View().mapToGlobal(QPoint(150, 150));
    Mark().move(at);
    ASSERT_TRUE(WaitUntil([&] { return Mark().pos() == at && ScreenPositionOf(Mark()) == at; }));

    MainWindow().ApplyMarkToAllFiles();
    ASSERT_FALSE(messages->messages.isEmpty()) << "no summary";
    const QString summary = messages->messages.last();
    ASSERT_TRUE(summary.startsWith(QStringLiteral("Marked 2 of 2 files"))) << summary.toStdString();
    // The summary's command line gives the text with its font and looks.
    const QStringList words = ShellWords(summary.section(u'\n', -1).trimmed());
    ASSERT_GT(words.size(), 2) << summary.toStdString();
    const TCommandLine parsed = ParseCommandLine(words.mid(1));
    ASSERT_EQ(parsed.mode, TStartMode::Mark) << parsed.error.toStdString();
    EXPECT_EQ(parsed.options.textMark.text, text) << summary.toStdString();

    // The placement gives both marks one width; the height follows each
    // photo's own text, so the long name's mark is much flatter.
    const QRect longName = ChangedBox(photo, QImage(folder + QStringLiteral("/alex[1].png")));
    const QRect shortName = ChangedBox(photo, QImage(folder + QStringLiteral("/sam[1].png")));
    ASSERT_FALSE(longName.isEmpty());
    ASSERT_FALSE(shortName.isEmpty());
    EXPECT_NEAR(longName.width(), shortName.width(), shortName.width() * 0.1);
    const auto shapeOf = [&text](const QString& line) {
        TTextMark filled = text;
        filled.text = line;
        const QImage drawn = TextPicture(filled, 64);
        return double(drawn.height()) / drawn.width();
    };
    EXPECT_NEAR(double(longName.height()) / longName.width(), shapeOf(QStringLiteral("© Alexandra Rivera-Quill 2024")),
                shapeOf(QStringLiteral("© Alexandra Rivera-Quill 2024")) * 0.2);
    EXPECT_NEAR(double(shortName.height()) / shortName.width(), shapeOf(QStringLiteral("© Sam 2019")),
                shapeOf(QStringLiteral("© Sam 2019")) * 0.2);
}
