// The command line, run as a user or a script runs it: marked copies of a
// folder and of files without a display, the lines it prints, its exit
// status, and clear refusals of bad options.
#include "ProgramRun.h"
#include "common/ExifTool.h"
#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

namespace {
// Tells the red mark from the photo: qRgb(255, 0, 0) passes, while a mid grey such as (128, 128,
// 128) fails on its red channel.
[[nodiscard]] bool Reddish(QRgb p) { return qRed(p) > 200 && qGreen(p) < 70 && qBlue(p) < 70; }
} // namespace

TEST_F(CommandLine, MarksAFolderAndAFileBesideThemAndListsWhatFailed)
{
    Put("photo/photo.jpg", "photo.jpg");      // lying on its side, with metadata
    Put("photo/upright.png", "upright.png");
    Put("photo/photo-upright.jpg", "photo[1].jpg"); // named like a copy, but not one this program marked
    Put("photo/photo.tif", "scan.tif");      // in the folder and given by name: marked once
    // Cuts a readable PNG to half its bytes, so its extension still marks it as a picture to try
    // but reading it fails.
    QByteArray damaged = FileBytes(TestData(QStringLiteral("photo/upright.png")));
    damaged.truncate(damaged.size() / 2);
    {
        QFile out(InFolder("damaged.png"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(damaged) == damaged.size());
    }
    // Every file's bytes before the run, so that afterwards each original can be checked
    // unchanged; copies written later are not in the map.
    QMap<QString, QByteArray> originals;
    for (const QString& name : QDir(Folder()).entryList(QDir::Files))
        originals[name] = FileBytes(Folder() + u'/' + name);

    // No margin, a mark 25 % of the shorter side, no key and two jobs; scan.tif is given both
    // inside the folder and by name, yet only one line is expected for it.
    const ProgramRun run = Quillopix({QStringLiteral("--mark"), Mark(), QStringLiteral("--margin"), QStringLiteral("0"),
                               QStringLiteral("--size=25"), QStringLiteral("--key"), QStringLiteral("none"),
                               QStringLiteral("--jobs"), QStringLiteral("2"), Folder(), InFolder("scan.tif")});
    // Exit status 1 when any file failed, here the damaged PNG, while the other files are still
    // marked.
    EXPECT_EQ(run.exitCode, 1) << "one file failed\n" << run.err.toStdString();
    QStringList lines;
    for (const QString& line : run.out.split(u'\n', Qt::SkipEmptyParts))
        lines << WithoutCodingNote(line);
    // Four lines for photo.jpg, upright.png, photo[1].jpg and scan.tif; the damaged file gets no
    // line here, its error goes to standard error.
    EXPECT_EQ(lines.size(), 4) << run.out.toStdString();
    // photo[1].jpg is taken, so photo.jpg's copy is photo[2].jpg; photo[1].jpg, not marked by the
    // program, is itself marked as photo[1][1].jpg; the TIFF's copy is written as PNG.
    for (const QString& expected :
         {InFolder("photo.jpg") + QStringLiteral(" → ") + InFolder("photo[2].jpg"),
          InFolder("upright.png") + QStringLiteral(" → ") + InFolder("upright[1].png"),
          InFolder("photo[1].jpg") + QStringLiteral(" → ") + InFolder("photo[1][1].jpg"),
          InFolder("scan.tif") + QStringLiteral(" → ") + InFolder("scan[1].png")})
        EXPECT_TRUE(lines.contains(expected)) << expected.toStdString() << "\n" << run.out.toStdString();
    // A failed file is reported on standard error as its path followed by a colon and the reason.
    EXPECT_TRUE(run.err.contains(InFolder("damaged.png") + QStringLiteral(": "))) << run.err.toStdString();

    for (auto it = originals.cbegin(); it != originals.cend(); ++it)
        EXPECT_EQ(FileBytes(Folder() + u'/' + it.key()), it.value()) << it.key().toStdString() << " was changed";
    // A file that fails to read leaves no partial copy behind.
    EXPECT_FALSE(QFile::exists(InFolder("damaged[1].png"))) << "nothing is left of a failed copy";

    // Upright (by its orientation tag, which the copy in the photo's own
    // blocks keeps), full size, the mark a quarter of the shorter side wide
    // in the corner.
    const QImage photo = UprightImage(InFolder("photo[2].jpg"));
    // The shorter side is 64, so the mark is 16 wide; with no margin it takes the 16 columns at
    // the right, 48 to 63, where column 50 falls inside and column 44 outside.
    ASSERT_EQ(photo.size(), QSize(64, 96));
    EXPECT_TRUE(Reddish(photo.pixel(50, 90)));
    EXPECT_FALSE(Reddish(photo.pixel(44, 90)));
    // Without --strip-metadata the copy keeps the camera's Make, and the orientation stays 6
    // because the pixels stay on their side.
    const QJsonObject tags = ExifToolTags(InFolder("photo[2].jpg"));
    EXPECT_EQ(tags[u"IFD0:Make"].toString(), QStringLiteral("Quillo"));
    EXPECT_EQ(tags[u"IFD0:Orientation"].toInt(), 6);
    // The TIFF's copy, written as PNG, keeps the picture's full 64 x 96.
    EXPECT_EQ(QImage(InFolder("scan[1].png")).size(), QSize(64, 96));
}

TEST_F(CommandLine, EveryFileMarkedExitsWithZeroAndStripMetadataLeavesTheProfile)
{
    Put("photo/photo.jpg", "photo.jpg");
    Put("photo/upright.png", "upright.png");
    // The --mark=value form, a top-left anchor, half opacity and --strip-metadata, over one JPEG
    // and one PNG.
    const ProgramRun run = Quillopix({QStringLiteral("--mark=") + Mark(), QStringLiteral("--anchor"), QStringLiteral("top-left"),
                               QStringLiteral("--opacity"), QStringLiteral("128"), QStringLiteral("--strip-metadata"),
                               QStringLiteral("--key=none"), InFolder("photo.jpg"), InFolder("upright.png")});
    // Exit status 0 only when every file given was marked.
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QStringList lines;
    for (const QString& line : run.out.split(u'\n', Qt::SkipEmptyParts))
        lines << WithoutCodingNote(line);
    // Sorted so the comparison does not depend on the order in which the copies are reported.
    lines.sort();
    EXPECT_EQ(lines, (QStringList{InFolder("photo.jpg") + QStringLiteral(" → ") + InFolder("photo[1].jpg"),
                                  InFolder("upright.png") + QStringLiteral(" → ") + InFolder("upright[1].png")}));
    // The JPEG is marked in its own blocks and the PNG re-encoded, and with standard error not a
    // terminal only this closing line is written.
    EXPECT_EQ(run.err, QStringLiteral("2 marked (1 in their own JPEG blocks, 1 re-encoded), 0 failed\n"))
        << "the closing line alone: no progress bar when standard error is not a terminal";
    const QJsonObject tags = ExifToolTags(InFolder("photo[1].jpg"));
    ASSERT_FALSE(tags.isEmpty());
    // Of IFD0 only the orientation, which stands the copy kept on its side up.
    for (auto tag = tags.constBegin(); tag != tags.constEnd(); ++tag) {
        // Any IFD0 tag other than the orientation fails, so camera fields such as Make must be
        // gone.
        if (tag.key().startsWith(u"IFD0:")) {
            EXPECT_EQ(tag.key(), QStringLiteral("IFD0:Orientation"));
        }
    }
    // Stripping removes the Exif and IPTC groups but keeps the colour profile, so the copy's
    // colours read as the photo's.
    EXPECT_FALSE(HasGroup(tags, QStringLiteral("ExifIFD")));
    EXPECT_FALSE(HasGroup(tags, QStringLiteral("IPTC")));
    EXPECT_TRUE(HasGroup(tags, QStringLiteral("ICC_Profile")));
    // 24 x 16: the mark is 4 x 2 in the top-left corner (3 % of 16 rounds to
    // no margin), half opaque red over the picture.
    const QRgb before = QImage(InFolder("upright.png")).pixel(1, 1);
    const QRgb after = QImage(InFolder("upright[1].png")).pixel(1, 1);
    // Opacity 128 of 255: the mark weighs 128 and the picture 127, and adding 127 before dividing
    // rounds to nearest; red 255 over a red of 0 gives (32640 + 127) / 255 = 128.
    const auto blend = [](int mark, int below) { return (mark * 128 + below * 127 + 127) / 255; };
    // A tolerance of 3 allows for the program's own rounding in its blend.
    EXPECT_NEAR(qRed(after), blend(255, qRed(before)), 3);
    EXPECT_NEAR(qGreen(after), blend(0, qGreen(before)), 3);
    EXPECT_NEAR(qBlue(after), blend(0, qBlue(before)), 3);
    // A pixel outside the 4 x 2 mark is left exactly as it was.
    EXPECT_EQ(QImage(InFolder("upright[1].png")).pixel(10, 8), QImage(InFolder("upright.png")).pixel(10, 8));
}

TEST_F(CommandLine, AMarkThatCannotBeReadMarksNothing)
{
    Put("photo/photo.jpg", "photo.jpg");
    // The mark file does not exist in the temporary folder.
    const ProgramRun run = Quillopix({QStringLiteral("--mark"), dir.filePath(QStringLiteral("missing.png")), Folder()});
    // Exit status 1, the missing mark's name on standard error, and no copy of the folder's photo
    // written.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("missing.png"))) << run.err.toStdString();
    EXPECT_EQ(QDir(Folder()).entryList(QDir::Files), QStringList{QStringLiteral("photo.jpg")});
}

namespace {
// A mark, the key asked for, and whether anything of it is left to mark with.
struct KeyCase {
    const char* what;
    QImage::Format format; // of the mark file: with an alpha channel or without
    QRgb ground;           // around a red block in the middle
    const char* key;       // the --key option, or nothing for the automatic key
    const char* refusal;   // what standard error says, or nothing when the copy is marked
};
void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.what; }
} // namespace

// Joins the command-line fixture's folder helpers with a parameter per key case.
class MarkKeyedAway : public CommandLine, public testing::WithParamInterface<KeyCase> {};

TEST_P(MarkKeyedAway, IsRefusedWithoutWritingAnything)
{
    const KeyCase& c = GetParam();
    Put("photo/upright.png", "upright.png");
    // A 40 x 20 mark filled with the ground colour, with a 20 x 10 red block in columns 10 to 29
    // and rows 5 to 14.
    QImage mark(40, 20, c.format);
    mark.fill(c.ground);
    for (int y = 5; y < 15; ++y)
        for (int x = 10; x < 30; ++x)
            mark.setPixel(x, y, qRgb(255, 0, 0));
    const QString markFile = dir.filePath(QStringLiteral("keyed.png"));
    ASSERT_TRUE(mark.save(markFile));
    QStringList arguments{QStringLiteral("--mark"), markFile, QStringLiteral("--size"), QStringLiteral("50")};
    // A null key leaves --key out, so the program chooses the key itself.
    if (c.key)
        arguments << QStringLiteral("--key") << QString::fromLatin1(c.key);
    const ProgramRun run = Quillopix(arguments << InFolder("upright.png"));
    // A refused mark exits with 1, gives the reason, and leaves only the photo in the folder.
    if (c.refusal) {
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.refusal))) << run.err.toStdString();
        EXPECT_EQ(QDir(Folder()).entryList(QDir::Files), QStringList{QStringLiteral("upright.png")});
        return;
    }
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QImage copy(InFolder("upright[1].png"));
    ASSERT_FALSE(copy.isNull());
    // Compared in the copy's own format, so only the pixels the mark changed can make the images
    // differ.
    EXPECT_NE(copy, QImage(InFolder("upright.png")).convertToFormat(copy.format())) << "the copy is marked";
}

// With the automatic key, a mark that is red throughout is keyed by red and refused, as is red
// named with --key ff0000; a red block on white keeps the block, and with an alpha channel no
// colour is keyed.
INSTANTIATE_TEST_SUITE_P(
    Keys, MarkKeyedAway,
    testing::Values(
        KeyCase{"a solid mark keyed by its own colour", QImage::Format_RGB32, qRgb(255, 0, 0), nullptr,
                "The key colour #FF0000 leaves nothing of the mark; use --key none"},
        KeyCase{"a solid mark keyed by a named colour", QImage::Format_RGB32, qRgb(255, 0, 0), "ff0000",
                "The key colour #FF0000 leaves nothing of the mark; use --key none"},
        KeyCase{"a logo on white keyed by its ground", QImage::Format_RGB32, qRgb(255, 255, 255), nullptr, nullptr},
        // An opaque mark in a file with an alpha channel: the file says
        // which pixels show, so nothing is keyed unless asked.
        KeyCase{"a solid mark with an alpha channel", QImage::Format_ARGB32, qRgb(255, 0, 0), nullptr, nullptr}),
    [](const testing::TestParamInfo<KeyCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(CommandLine, AMarkCutByThePicturesEdgeIsMarkedAndNamed)
{
    Put("photo/photo.jpg", "photo.jpg");     // 64 x 96 upright
    Put("photo/upright.png", "upright.png"); // 24 x 16
    // 250 % of the shorter side: 160 wide on the portrait, 40 on the landscape,
    // both wider than the picture.
    const ProgramRun run = Quillopix({QStringLiteral("--mark"), Mark(), QStringLiteral("--key=none"),
                                      QStringLiteral("--size"), QStringLiteral("250"), QStringLiteral("--margin"),
                                      QStringLiteral("0"), InFolder("upright.png"), InFolder("photo.jpg")});
    // A mark cut by the picture's edge still counts as marked: exit status 0.
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // One warning names both files, photo.jpg before upright.png although upright.png was given
    // first, then the usual closing line.
    EXPECT_EQ(run.err, QStringLiteral("quillopix: the picture's edge cuts the mark in 2 files: %1, %2\n"
                                      "2 marked (1 in their own JPEG blocks, 1 re-encoded), 0 failed\n")
                           .arg(InFolder("photo.jpg"), InFolder("upright.png")));
}

TEST(CommandLineHelp, PrintsTheUsageAndExitsWithZero)
{
    // Help goes to standard output with exit status 0, and names each of the listed options.
    const ProgramRun run = Quillopix({QStringLiteral("--help")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("Usage: quillopix"))) << run.out.toStdString();
    for (const char* option : {"--mark", "--anchor", "--margin", "--size", "--opacity", "--key", "--soft-key",
                               "--strip-metadata", "--again", "--jobs", "--version"})
        EXPECT_TRUE(run.out.contains(QString::fromLatin1(option))) << option;
}

TEST(CommandLineVersion, PrintsTheVersionAndExitsWithZero)
{
    const ProgramRun run = Quillopix({QStringLiteral("--version")});
    EXPECT_EQ(run.exitCode, 0);
    // The whole output must be one line: the program's name, a version of three numbers, and a
    // newline, with nothing on standard error.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^quillopix \\d+\\.\\d+\\.\\d+\n$")).match(run.out).hasMatch())
        << run.out.toStdString();
    EXPECT_TRUE(run.err.isEmpty());
}

// One refused command line: its arguments and a piece of the message standard error must hold.
struct BadUsageCase {
    const char* what;
    QStringList arguments;
    const char* says;
};

void PrintTo(const BadUsageCase& c, std::ostream* out) { *out << c.what; }

class BadUsage : public testing::TestWithParam<BadUsageCase> {};

// Usage errors exit with 2, apart from the 1 of a file that failed, and print nothing on standard
// output.
TEST_P(BadUsage, IsRefusedWithAClearMessageAndExitTwo)
{
    const ProgramRun run = Quillopix(GetParam().arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(QString::fromLatin1(GetParam().says))) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
}

// Covers unknown options, missing values or files, values out of range or of the wrong form,
// switches given a value, batch options without --mark, two size options at once, and name
// patterns that name a folder or an unknown field.
INSTANTIATE_TEST_SUITE_P(
    Options, BadUsage,
    testing::Values(
        BadUsageCase{"unknown option", {"--frobnicate"}, "unknown option --frobnicate"},
        BadUsageCase{"mark without value", {"--mark"}, "--mark needs a value"},
        BadUsageCase{"mark without files", {"--mark", "m.png"}, "--mark needs files or folders to mark"},
        BadUsageCase{"opacity above 255", {"--mark", "m.png", "--opacity", "300", "a.jpg"},
                     "--opacity takes a whole number from 0 to 255, not \"300\""},
        BadUsageCase{"unknown anchor", {"--mark", "m.png", "--anchor=south", "a.jpg"}, "--anchor takes top-left"},
        BadUsageCase{"short key colour", {"--mark", "m.png", "--key", "12345", "a.jpg"}, "--key takes auto, none"},
        BadUsageCase{"no size", {"--mark", "m.png", "--size", "0", "a.jpg"}, "--size takes a percentage"},
        BadUsageCase{"three margins", {"--mark", "m.png", "--margin", "1,2,3", "a.jpg"}, "--margin takes a percentage"},
        BadUsageCase{"margin not a number", {"--mark", "m.png", "--margin", "three", "a.jpg"},
                     "--margin takes a percentage"},
        BadUsageCase{"jobs of none", {"--mark", "m.png", "--jobs", "0", "a.jpg"}, "--jobs takes a whole number"},
        BadUsageCase{"a switch with a value", {"--mark", "m.png", "--soft-key=yes", "a.jpg"},
                     "--soft-key takes no value"},
        BadUsageCase{"a batch option without a mark", {"--anchor", "top", "a.jpg"}, "--anchor needs --mark"},
        BadUsageCase{"again without a mark", {"--again", "a.jpg"}, "--again needs --mark"},
        BadUsageCase{"again with a value", {"--mark", "m.png", "--again=yes", "a.jpg"}, "--again takes no value"},
        BadUsageCase{"the version with a value", {"--version=2"}, "--version takes no value"},
        BadUsageCase{"an output folder without a mark", {"--out", "web", "a.jpg"}, "--out needs --mark"},
        BadUsageCase{"a longer side of none", {"--mark", "m.png", "--long-side", "0", "a.jpg"},
                     "--long-side takes a number of pixels from 1 to 65535, not \"0\""},
        BadUsageCase{"a shorter side too long", {"--mark", "m.png", "--short-side=70000", "a.jpg"},
                     "--short-side takes a number of pixels from 1 to 65535"},
        BadUsageCase{"a scale above the whole", {"--mark", "m.png", "--scale", "150", "a.jpg"},
                     "--scale takes a percentage of the picture's size above 0, up to 100, not \"150\""},
        BadUsageCase{"two sizes", {"--mark", "m.png", "--long-side", "2048", "--scale", "50", "a.jpg"},
                     "--long-side and --scale both give the copies' size; give one"},
        BadUsageCase{"a format not written", {"--mark", "m.png", "--format", "webp", "a.jpg"},
                     "--format takes a format this program writes (.bmp"},
        BadUsageCase{"a quality above 100", {"--mark", "m.png", "--quality", "101", "a.jpg"},
                     "--quality takes a whole number from 1 to 100, not \"101\""},
        BadUsageCase{"a sampling of its own", {"--mark", "m.png", "--subsampling", "422", "a.jpg"},
                     "--subsampling takes 420 or 444, not \"422\""},
        BadUsageCase{"an unknown policy", {"--mark", "m.png", "--metadata", "some", "a.jpg"},
                     "--metadata takes all, web, credits or none, not \"some\""},
        BadUsageCase{"a pattern with a folder", {"--mark", "m.png", "--name", "web/{name}", "a.jpg"},
                     "--name: The name pattern \"web/{name}\" names a folder"},
        BadUsageCase{"a pattern with an unknown field", {"--mark", "m.png", "--name", "{title}", "a.jpg"},
                     "--name: The name pattern \"{title}\" holds {title}"}),
    [](const testing::TestParamInfo<BadUsageCase>& info) { return "Case" + std::to_string(info.index); });
