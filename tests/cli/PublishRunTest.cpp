// The command line publishing copies: a folder with subfolders into an
// output folder that lies inside it, at a web size; what each metadata
// policy leaves, web by default; and clear refusals of the options.
#include "ProgramRun.h"
#include "common/ExifTool.h"

#include <QDirIterator>
#include <QImage>
#include <QSet>
#include <gtest/gtest.h>

#include <ostream>

namespace {
// Every file below the folder, by its name relative to it.
[[nodiscard]] QSet<QString> FilesBelow(const QString& folder)
{
    QSet<QString> files;
    // QDir::Hidden lets files such as the one under .trash be counted, and QDir::Files keeps
    // folders out, so the set holds only file paths like "day1/photo.jpg".
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    return files;
}

// Splits the output into its nonempty lines and passes each through WithoutCodingNote; a set is
// used so the order in which copies are reported does not matter.
[[nodiscard]] QSet<QString> LinesOf(const QString& text)
{
    QSet<QString> lines;
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts))
        lines << WithoutCodingNote(line);
    return lines;
}
} // namespace

TEST_F(CommandLine, AFolderWithSubfoldersGoesIntoTheOutputFolderWithItsSubfoldersAtTheSizeAsked)
{
    // Builds two levels of subfolders plus a hidden folder, whose content the run must pass over.
    ASSERT_TRUE(QDir(Folder()).mkpath(QStringLiteral("day1/dusk")));
    ASSERT_TRUE(QDir(Folder()).mkpath(QStringLiteral(".trash")));
    Put("photo/photo.jpg", "photo.jpg");               // 64 x 96 upright
    Put("photo/photo.jpg", "day1/photo.jpg");          // the same name in a subfolder
    Put("photo/upright.png", "day1/dusk/upright.png"); // 24 x 16: never made larger
    Put("photo/upright.png", ".trash/gone.png");       // hidden: left alone
    // Taken before the run so that the check afterwards can tell new files from the originals.
    const QSet<QString> originals = FilesBelow(Folder());
    const QString web = InFolder("web"); // inside the folder marked: never marked itself

    const QStringList arguments{QStringLiteral("--mark"), Mark(),       QStringLiteral("--key"),
                                QStringLiteral("none"),   QStringLiteral("--out"), web,
                                QStringLiteral("--long-side"), QStringLiteral("48"), Folder()};
    const ProgramRun run = Quillopix(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Each copy is reported as source → destination, keeping its subfolder path under web and
    // adding [1] to the name; neither the hidden file nor anything in web gets a line.
    const QSet<QString> lines{
        InFolder("photo.jpg") + QStringLiteral(" → ") + web + QStringLiteral("/photo[1].jpg"),
        InFolder("day1/photo.jpg") + QStringLiteral(" → ") + web + QStringLiteral("/day1/photo[1].jpg"),
        InFolder("day1/dusk/upright.png") + QStringLiteral(" → ") + web + QStringLiteral("/day1/dusk/upright[1].png")};
    EXPECT_EQ(LinesOf(run.out), lines) << run.out.toStdString();
    const QSet<QString> copies{QStringLiteral("web/photo[1].jpg"), QStringLiteral("web/day1/photo[1].jpg"),
                               QStringLiteral("web/day1/dusk/upright[1].png")};
    // The set sum means the originals are untouched and exactly three copies were added, so
    // nothing was written for .trash/gone.png and web was not walked into.
    EXPECT_EQ(FilesBelow(Folder()), originals + copies) << "nothing beside the originals";
    // photo.jpg is 64 x 96 upright, so a long side of 48 halves both sides: 32 x 48.
    EXPECT_EQ(UprightImage(web + QStringLiteral("/photo[1].jpg")).size(), QSize(32, 48));
    EXPECT_EQ(UprightImage(web + QStringLiteral("/day1/photo[1].jpg")).size(), QSize(32, 48));
    // At 24 x 16 the long side is already below 48, so the copy keeps its size.
    EXPECT_EQ(QImage(web + QStringLiteral("/day1/dusk/upright[1].png")).size(), QSize(24, 16));

    // A second identical run finds every copy already made, reports the three as passed over on
    // standard error and writes nothing to standard output.
    const ProgramRun again = Quillopix(arguments);
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_TRUE(again.out.isEmpty()) << again.out.toStdString();
    EXPECT_EQ(again.err, QStringLiteral("0 marked, 0 failed, 3 already marked passed over (--again marks them)\n"));
}

TEST_F(CommandLine, AnOutputFolderThatIsAFileIsRefusedAndNothingIsWritten)
{
    Put("photo/photo.jpg", "photo.jpg");
    // A plain file named web stands where the output folder would go.
    Put("photo/upright.png", "web");
    const ProgramRun run = Quillopix({QStringLiteral("--mark"), Mark(), QStringLiteral("--key"), QStringLiteral("none"),
                                      QStringLiteral("--out"), InFolder("web"), Folder()});
    // Exit code 2 goes with a refused option, and the listing shows that no copy of photo.jpg was
    // made.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, QStringLiteral("quillopix: --out ") + InFolder("web") + QStringLiteral(" is not a folder\n"));
    EXPECT_EQ(Entries(), (QStringList{QStringLiteral("photo.jpg"), QStringLiteral("web")}));
}

namespace {
// One metadata policy: the options that choose it, and which tag groups the copy must still carry.
struct PolicyRunCase {
    const char* what;
    QStringList options;
    bool copyright; // IFD0:Copyright and XMP-dc:Rights
    bool location;  // the GPS group and IPTC's city
    bool serials;   // the camera's serial numbers and its owner
    bool camera;    // IFD0:Make
};
// Lets gtest print a case by its description instead of its raw bytes.
void PrintTo(const PolicyRunCase& c, std::ostream* out) { *out << c.what; }
} // namespace

class PolicyRun : public CommandLine, public testing::WithParamInterface<PolicyRunCase> {};

TEST_P(PolicyRun, LeavesWhatThePolicySays)
{
    const PolicyRunCase& c = GetParam();
    Put("photo/photo-private.jpg", "photo.jpg");
    QStringList arguments{QStringLiteral("--mark"), Mark(), QStringLiteral("--key"), QStringLiteral("none")};
    // Appends the policy's options and then the photo to the fixed arguments; the default case
    // appends no options.
    const ProgramRun run = Quillopix(arguments << c.options << InFolder("photo.jpg"));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The copy of photo.jpg is photo[1].jpg, beside it in the same folder.
    const QJsonObject tags = ExifToolTags(InFolder("photo[1].jpg"));
    ASSERT_FALSE(tags.isEmpty());
    EXPECT_EQ(tags.contains(u"IFD0:Copyright"), c.copyright);
    EXPECT_EQ(tags.contains(u"XMP-dc:Rights"), c.copyright);
    EXPECT_EQ(HasGroup(tags, QStringLiteral("GPS")), c.location);
    EXPECT_EQ(tags.contains(u"IPTC:City"), c.location);
    EXPECT_EQ(tags.contains(u"ExifIFD:SerialNumber"), c.serials);
    EXPECT_EQ(tags.contains(u"ExifIFD:OwnerName"), c.serials);
    EXPECT_EQ(tags.contains(u"IFD0:Make"), c.camera);
    // Under every policy, none and stripped included, the ICC profile must stay in the copy.
    EXPECT_FALSE(ExifToolBinary(tags, QStringLiteral("ICC_Profile:ICC_Profile")).isEmpty());
}

// The default case expects the same tags as web, and web is also given in its --metadata=web form.
// Tests are named by index because the descriptions contain spaces.
INSTANTIATE_TEST_SUITE_P(
    Policies, PolicyRun,
    testing::Values(PolicyRunCase{"by default, without location and serial numbers", {}, true, false, false, true},
                    PolicyRunCase{"all", {"--metadata", "all"}, true, true, true, true},
                    PolicyRunCase{"web", {"--metadata=web"}, true, false, false, true},
                    PolicyRunCase{"credits", {"--metadata", "credits"}, true, false, false, false},
                    PolicyRunCase{"none", {"--metadata", "none"}, false, false, false, false},
                    PolicyRunCase{"stripped", {"--strip-metadata"}, false, false, false, false}),
    [](const testing::TestParamInfo<PolicyRunCase>& info) { return "Case" + std::to_string(info.index); });

TEST(CommandLineHelp, TellsThePublishingOptionsAndTheDefaultPolicy)
{
    const ProgramRun run = Quillopix({QStringLiteral("--help")});
    EXPECT_EQ(run.exitCode, 0);
    // Each usage fragment and each name placeholder must appear somewhere in the help text.
    for (const char* option : {"--out DIR", "--name PATTERN", "--long-side PX", "--short-side PX", "--scale PCT",
                               "--format EXT", "--quality Q", "--subsampling 420|444",
                               "--metadata all|web|credits|none", "{name}", "{n}", "{date}", "{ext}"})
        EXPECT_TRUE(run.out.contains(QString::fromLatin1(option))) << option;
    // This phrase ends the description of the web policy, so finding it there marks web as the
    // default.
    EXPECT_TRUE(run.out.contains(QStringLiteral("owner's name; the default)"))) << "web is the default";
}
