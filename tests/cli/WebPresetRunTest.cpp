// The preset that comes with the program: "--preset web" turns a shoot into
// marked JPEGs 2048 pixels on their longer side in a folder of their own,
// copyright kept and location gone, with the mark window's default mark
// unless a mark is given; a web.json of the user's takes its place.
#include "ProgramRun.h"
#include "common/ExifTool.h"
#include "common/JpegFiles.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <ostream>

namespace {
// Sets environment variables for one test and puts back what was there.
class TEnvironmentFor {
public:
    TEnvironmentFor(const char* name, const QString& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), earlier_(qgetenv(name))
    {
        qputenv(name, value.toLocal8Bit());
    }
    ~TEnvironmentFor()
    {
        if (had_)
            qputenv(name_, earlier_);
        else
            qunsetenv(name_);
    }
    TEnvironmentFor(const TEnvironmentFor&) = delete;
    TEnvironmentFor& operator=(const TEnvironmentFor&) = delete;

private:
    const char* name_;
    bool had_;
    QByteArray earlier_;
};

constexpr QRgb kDefaultMarkColour = qRgb(0, 0, 255); // the default mark: a blue block
constexpr QRgb kGivenMarkColour = qRgb(255, 0, 0);   // the mark given: CommandLine's red block

// Which of the two marks lies at a point of a copy: the stronger channel.
[[nodiscard]] QRgb MarkColourAt(const QImage& copy, QPoint at)
{
    const QRgb pixel = copy.pixel(at);
    return qBlue(pixel) > 2 * qRed(pixel) ? kDefaultMarkColour
           : qRed(pixel) > 2 * qBlue(pixel) ? kGivenMarkColour
                                             : pixel;
}

class WebPreset : public CommandLine {
protected:
    void SetUp() override
    {
        CommandLine::SetUp();
        // Marks with their own alpha: nothing of them is keyed out.
        QImage red(40, 20, QImage::Format_ARGB32);
        red.fill(kGivenMarkColour);
        ASSERT_TRUE(red.save(Mark()));
        config_ = std::make_unique<TEnvironmentFor>("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")));
        data_ = std::make_unique<TEnvironmentFor>("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")));
    }
    void TearDown() override
    {
        data_.reset();
        config_.reset();
    }
    // The default mark as the mark window's "Save as default" keeps it
    // where the program's own folder is not the one written.
    void KeepDefaultMark() const
    {
        const QString name = dir.filePath(QStringLiteral("data/Tarvik quillopix+/default.png"));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(name).path()));
        QImage blue(40, 20, QImage::Format_ARGB32);
        blue.fill(kDefaultMarkColour);
        ASSERT_TRUE(blue.save(name));
    }
    [[nodiscard]] QString DefaultMark() const { return dir.filePath(QStringLiteral("data/Tarvik quillopix+/default.png")); }
    // A camera's 2400 x 1600 JPEG, stored turned (upright 1600 x 2400), with
    // a location, serial numbers, an owner and a copyright.
    void PutLargePhoto(const QString& name) const
    {
        TJpegMaking making;
        making.size = QSize(2400, 1600);
        QFile file(name);
        const QByteArray bytes = CameraLikeJpeg(making);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        QProcess exiftool;
        exiftool.start(QStringLiteral("exiftool"),
                       {QStringLiteral("-q"), QStringLiteral("-overwrite_original"), QStringLiteral("-TagsFromFile"),
                        TestData(QStringLiteral("photo/photo-private.jpg")), QStringLiteral("-all:all"), name});
        ASSERT_TRUE(exiftool.waitForFinished(60000) && exiftool.exitCode() == 0) << exiftool.readAllStandardError().toStdString();
        const QJsonObject tags = ExifToolTags(name);
        ASSERT_TRUE(HasGroup(tags, QStringLiteral("GPS")) && tags.contains(u"IFD0:Copyright") &&
                    tags[u"IFD0:Orientation"] == 6)
            << "the photo holds what the preset must leave out and keep";
    }

private:
    std::unique_ptr<TEnvironmentFor> config_;
    std::unique_ptr<TEnvironmentFor> data_;
};
} // namespace

TEST_F(WebPreset, TurnsAFolderIntoMarkedWebCopiesInAFolderOfTheirOwnLeavingTheOriginals)
{
    KeepDefaultMark();
    ASSERT_TRUE(QDir(Folder()).mkpath(QStringLiteral("day2")));
    PutLargePhoto(InFolder("big.jpg"));
    Put("photo/upright.png", "day2/small.png"); // 24 x 16: never made larger
    const QByteArray bigOriginal = FileBytes(InFolder("big.jpg"));
    const QByteArray smallOriginal = FileBytes(InFolder("day2/small.png"));

    const ProgramRun run = Quillopix({QStringLiteral("--preset"), QStringLiteral("web"), Folder()});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(Entries(), (QStringList{QStringLiteral("big.jpg"), QStringLiteral("day2"), QStringLiteral("web")}));
    EXPECT_EQ(FileBytes(InFolder("big.jpg")), bigOriginal) << "the original is untouched";
    EXPECT_EQ(FileBytes(InFolder("day2/small.png")), smallOriginal);
    EXPECT_EQ(QDir(InFolder("day2")).entryList(QDir::Files), QStringList{QStringLiteral("small.png")});

    const QString copy = InFolder("web/big[1].jpg");
    EXPECT_EQ(UprightImage(copy).size(), QSize(1365, 2048)) << "2048 pixels on the longer side, upright";
    EXPECT_EQ(UprightImage(InFolder("web/day2/small[1].jpg")).size(), QSize(24, 16)) << "a JPEG, below web too";
    const QJsonObject tags = ExifToolTags(copy);
    ASSERT_FALSE(tags.isEmpty());
    EXPECT_FALSE(HasGroup(tags, QStringLiteral("GPS"))) << "the location is gone";
    EXPECT_FALSE(tags.contains(u"XMP-photoshop:City"));
    EXPECT_FALSE(tags.contains(u"ExifIFD:SerialNumber")) << "the serial numbers are gone";
    EXPECT_EQ(tags[u"IFD0:Copyright"].toString(), QStringLiteral("(c) Jane Roe")) << "the copyright is kept";
    EXPECT_EQ(tags[u"XMP-dc:Rights"].toString(), QStringLiteral("(c) Jane Roe"));
    EXPECT_TRUE(!tags.contains(u"IFD0:Orientation") || tags[u"IFD0:Orientation"] == 1);

    // The same copy as the options the preset stands for, with the default mark.
    const QString direct = dir.filePath(QStringLiteral("direct"));
    ASSERT_TRUE(QDir().mkpath(direct));
    ASSERT_TRUE(QFile::copy(InFolder("big.jpg"), direct + QStringLiteral("/big.jpg")));
    const ProgramRun options =
        Quillopix({QStringLiteral("--mark"), DefaultMark(), QStringLiteral("--long-side"), QStringLiteral("2048"),
                   QStringLiteral("--format"), QStringLiteral("jpg"), QStringLiteral("--metadata"),
                   QStringLiteral("web"), QStringLiteral("--out"), direct + QStringLiteral("/web"), direct});
    ASSERT_EQ(options.exitCode, 0) << options.err.toStdString();
    EXPECT_EQ(FileBytes(copy), FileBytes(direct + QStringLiteral("/web/big[1].jpg"))) << "byte for byte";
}

namespace {
// Where "--preset web" puts a copy of shoot/photo.jpg, and with which mark,
// as the arguments around it say. "{shoot}" and "{mark}" stand for the
// folder and the red mark; the program runs in the test's folder.
struct WebRunCase {
    const char* what;
    QStringList arguments;
    const char* copy; // below the test's folder
    QRgb mark;
};
void PrintTo(const WebRunCase& c, std::ostream* out) { *out << c.what; }
} // namespace

class WebPresetRun : public WebPreset, public testing::WithParamInterface<WebRunCase> {};

TEST_P(WebPresetRun, PutsTheCopyWhereItSaysWithTheMarkGivenOrTheDefault)
{
    const WebRunCase& c = GetParam();
    KeepDefaultMark();
    Put("photo/photo.jpg", "photo.jpg"); // 64 x 96 upright
    QStringList arguments;
    for (const QString& argument : c.arguments)
        arguments << QString(argument).replace(QStringLiteral("{shoot}"), Folder()).replace(QStringLiteral("{mark}"), Mark());
    const ProgramRun run = Quillopix(arguments, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QImage copy = UprightImage(dir.filePath(QString::fromUtf8(c.copy)));
    ASSERT_EQ(copy.size(), QSize(64, 96)) << "never made larger";
    // The mark, 25 % of the shorter side wide, 3 % from the bottom-right corner.
    EXPECT_EQ(MarkColourAt(copy, QPoint(54, 90)), c.mark);
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("photo.jpg")} + (QString::fromUtf8(c.copy).startsWith(u"shoot/web/")
                                                                         ? QStringList{QStringLiteral("web")}
                                                                         : QStringList{}));
}

INSTANTIATE_TEST_SUITE_P(
    Runs, WebPresetRun,
    testing::Values(
        WebRunCase{"a folder: below it, with the default mark", {"--preset", "web", "{shoot}"},
                   "shoot/web/photo[1].jpg", kDefaultMarkColour},
        WebRunCase{"files: below the current folder", {"--preset", "web", "shoot/photo.jpg"}, "web/photo[1].jpg",
                   kDefaultMarkColour},
        WebRunCase{"a mark after it", {"--preset", "web", "--mark", "{mark}", "{shoot}"}, "shoot/web/photo[1].jpg",
                   kGivenMarkColour},
        WebRunCase{"a mark before it", {"--mark", "{mark}", "--preset", "web", "{shoot}"}, "shoot/web/photo[1].jpg",
                   kGivenMarkColour},
        WebRunCase{"--out after it: the current folder's", {"--preset", "web", "--out", "elsewhere", "{shoot}"},
                   "elsewhere/photo[1].jpg", kDefaultMarkColour}),
    [](const testing::TestParamInfo<WebRunCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(WebPreset, IsListedAndGivesWayToTheUsersOwnFileOfThatName)
{
    EXPECT_EQ(Quillopix({QStringLiteral("--list-presets")}).out, QStringLiteral("web\n")) << "with no presets folder";
    Put("photo/photo.jpg", "photo.jpg");
    const ProgramRun saved = Quillopix({QStringLiteral("--mark"), Mark(), QStringLiteral("--long-side"),
                                        QStringLiteral("48"), QStringLiteral("--save-preset"), QStringLiteral("web")});
    ASSERT_EQ(saved.exitCode, 0) << saved.err.toStdString();
    EXPECT_EQ(Quillopix({QStringLiteral("--list-presets")}).out, QStringLiteral("web\n")) << "once";

    const ProgramRun run = Quillopix({QStringLiteral("--preset"), QStringLiteral("web"), Folder()});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(Entries(), (QStringList{QStringLiteral("photo.jpg"), QStringLiteral("photo[1].jpg")}))
        << "beside the original, as the user's preset says";
    const QImage copy = UprightImage(InFolder("photo[1].jpg"));
    EXPECT_EQ(copy.size(), QSize(32, 48));
    EXPECT_EQ(MarkColourAt(copy, QPoint(27, 45)), kGivenMarkColour) << "its own mark, though no default is kept";
}

TEST_F(WebPreset, WithoutADefaultMarkOrAMarkGivenIsRefusedAndMarksNothing)
{
    Put("photo/photo.jpg", "photo.jpg");
    const ProgramRun run = Quillopix({QStringLiteral("--preset"), QStringLiteral("web"), Folder()});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("quillopix: the preset takes the default mark, and there is none")))
        << run.err.toStdString();
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("photo.jpg")});
}
