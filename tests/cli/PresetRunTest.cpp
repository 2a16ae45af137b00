// Presets on the command line: the options kept under a name in a readable
// file with a version, listed, applied with the options after them taking
// over, giving the very copies the options give; and a damaged or newer
// preset refused with the reason, losing nothing else.
#include "ProgramRun.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <ostream>

namespace {
// Points the configuration folder at the test's temporary folder, so the runs keep their presets
// there, and restores it afterwards.
class Presets : public CommandLine {
protected:
    void SetUp() override
    {
        CommandLine::SetUp();
        // Both the value and whether it was set are kept, since an unset variable and an empty one
        // are not the same to restore.
        earlier_ = qgetenv("XDG_CONFIG_HOME");
        hadEarlier_ = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    }
    void TearDown() override
    {
        if (hadEarlier_)
            qputenv("XDG_CONFIG_HOME", earlier_);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    // Where the preset of that name is expected: a JSON file under the program's folder in the
    // configuration folder.
    [[nodiscard]] QString PresetFile(const char* name) const
    {
        return dir.filePath(QStringLiteral("config/Tarvik quillopix+/presets/")) + QString::fromUtf8(name) +
               QStringLiteral(".json");
    }
    // The options of a web preset: the mark, where and how it lies, and the
    // publish settings.
    [[nodiscard]] QStringList WebOptions() const
    {
        // The longer side 48 turns the 64 x 96 photo into a 32 x 48 copy, and the name pattern
        // gives photo-web.jpg.
        return {QStringLiteral("--mark"),      Mark(),
                QStringLiteral("--key"),       QStringLiteral("none"),
                QStringLiteral("--anchor"),    QStringLiteral("top-left"),
                QStringLiteral("--margin"),    QStringLiteral("5"),
                QStringLiteral("--size"),      QStringLiteral("40"),
                QStringLiteral("--opacity"),   QStringLiteral("200"),
                QStringLiteral("--long-side"), QStringLiteral("48"),
                QStringLiteral("--format"),    QStringLiteral("jpg"),
                QStringLiteral("--quality"),   QStringLiteral("80"),
                QStringLiteral("--name"),      QStringLiteral("{name}-web"),
                QStringLiteral("--metadata"),  QStringLiteral("credits")};
    }
    // Makes the parent folders first, then writes the bytes exactly as given.
    void WriteFile(const QString& name, const QByteArray& bytes) const
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(name).path()));
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    }

private:
    QByteArray earlier_;
    bool hadEarlier_ = false;
};
} // namespace

TEST_F(Presets, AreWrittenReadablyListedAndGiveTheCopiesTheirOptionsGive)
{
    // Saving a preset takes all the options but marks nothing, as the empty folder below shows.
    const ProgramRun saved = Quillopix(WebOptions() << QStringLiteral("--save-preset") << QStringLiteral("web"));
    ASSERT_EQ(saved.exitCode, 0) << saved.err.toStdString();
    EXPECT_EQ(saved.out, QStringLiteral("Saved the preset \"web\" in ") + PresetFile("web") + u'\n');
    const QJsonObject preset = QJsonDocument::fromJson(FileBytes(PresetFile("web"))).object();
    // Version 2 is what this program writes and the newest it reads.
    EXPECT_EQ(preset[u"version"].toInt(), 2);
    EXPECT_EQ(preset[u"mark"][u"file"].toString(), Mark());
    EXPECT_EQ(preset[u"mark"][u"anchor"].toString(), QStringLiteral("top-left"));
    // The size is kept as its kind and a number of pixels, long-side and 48.
    EXPECT_EQ(preset[u"publish"][u"size"].toString(), QStringLiteral("long-side"));
    EXPECT_EQ(preset[u"publish"][u"side"].toInt(), 48);
    EXPECT_EQ(preset[u"publish"][u"metadata"].toString(), QStringLiteral("credits"));
    EXPECT_TRUE(Entries().isEmpty()) << "saving a preset marks nothing";

    // A second copy of the photo in its own folder, so the run with the plain options can write a
    // copy of the same name to compare.
    Put("photo/photo.jpg", "photo.jpg");
    ASSERT_TRUE(QDir(Folder()).mkdir(QStringLiteral("direct")));
    ASSERT_TRUE(QFile::copy(InFolder("photo.jpg"), InFolder("direct/photo.jpg")));
    const ProgramRun fromPreset = Quillopix({QStringLiteral("--preset"), QStringLiteral("web"), InFolder("photo.jpg")});
    ASSERT_EQ(fromPreset.exitCode, 0) << fromPreset.err.toStdString();
    const ProgramRun direct = Quillopix(WebOptions() << InFolder("direct/photo.jpg"));
    ASSERT_EQ(direct.exitCode, 0) << direct.err.toStdString();
    const QByteArray copy = FileBytes(InFolder("photo-web.jpg"));
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_EQ(copy, FileBytes(InFolder("direct/photo-web.jpg"))) << "the same copy, byte for byte";
    EXPECT_EQ(UprightImage(InFolder("photo-web.jpg")).size(), QSize(32, 48));

    ASSERT_EQ(Quillopix(WebOptions() << QStringLiteral("--save-preset=archive")).exitCode, 0);
    const ProgramRun listed = Quillopix({QStringLiteral("--list-presets")});
    EXPECT_EQ(listed.exitCode, 0);
    // Presets are listed by name in alphabetical order, one per line.
    EXPECT_EQ(listed.out, QStringLiteral("archive\nweb\n"));
}

TEST_F(Presets, TakeTheOptionsAfterThemOverTheirOwn)
{
    ASSERT_EQ(Quillopix(WebOptions() << QStringLiteral("--save-preset") << QStringLiteral("web")).exitCode, 0);
    Put("photo/photo.jpg", "photo.jpg");
    // Before the preset: its own value wins; after it: the option's.
    const ProgramRun run = Quillopix({QStringLiteral("--long-side"), QStringLiteral("90"), QStringLiteral("--preset"),
                                      QStringLiteral("web"), QStringLiteral("--name"), QStringLiteral("{name}-small"),
                                      QStringLiteral("--short-side"), QStringLiteral("16"), InFolder("photo.jpg")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(UprightImage(InFolder("photo-small.jpg")).size(), QSize(16, 24));
}

// A file of the first version, as the program wrote it before presets held
// text marks, tiling and angles, still gives its copies.
TEST_F(Presets, OfTheFirstVersionAreReadAsTheyWere)
{
    Put("photo/photo.jpg", "photo.jpg");
    ASSERT_TRUE(QDir(Folder()).mkdir(QStringLiteral("direct")));
    ASSERT_TRUE(QFile::copy(InFolder("photo.jpg"), InFolder("direct/photo.jpg")));
    // A version 1 file without name or metadata settings, so the copy takes the default name
    // photo[1].jpg.
    WriteFile(PresetFile("first"),
              QStringLiteral(R"({"version": 1, "mark": {"file": "%1", "key": "none", "anchor": "top-left",
                                 "margin": 5, "size": 40, "opacity": 200},
                        "publish": {"size": "long-side", "side": 48, "format": "jpg", "quality": 80}})")
                  .arg(Mark())
                  .toUtf8());
    const ProgramRun run = Quillopix({QStringLiteral("--preset"), QStringLiteral("first"), InFolder("photo.jpg")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The same settings as plain options; the two copies must match byte for byte.
    const ProgramRun direct =
        Quillopix({QStringLiteral("--mark"), Mark(), QStringLiteral("--key"), QStringLiteral("none"),
                   QStringLiteral("--anchor"), QStringLiteral("top-left"), QStringLiteral("--margin"),
                   QStringLiteral("5"), QStringLiteral("--size"), QStringLiteral("40"), QStringLiteral("--opacity"),
                   QStringLiteral("200"), QStringLiteral("--long-side"), QStringLiteral("48"),
                   QStringLiteral("--format"), QStringLiteral("jpg"), QStringLiteral("--quality"),
                   QStringLiteral("80"), InFolder("direct/photo.jpg")});
    ASSERT_EQ(direct.exitCode, 0) << direct.err.toStdString();
    const QByteArray copy = FileBytes(InFolder("photo[1].jpg"));
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_EQ(copy, FileBytes(InFolder("direct/photo[1].jpg")));
}

namespace {
// A preset file's bytes and the start of the reason the program must give for refusing it.
struct BrokenPresetCase {
    const char* what;
    QByteArray file;
    const char* says;
};
void PrintTo(const BrokenPresetCase& c, std::ostream* out) { *out << c.what; }
} // namespace

class BrokenPreset : public Presets, public testing::WithParamInterface<BrokenPresetCase> {};

TEST_P(BrokenPreset, IsRefusedWithTheReasonAndLosesNothingElse)
{
    const BrokenPresetCase& c = GetParam();
    // A good preset saved beforehand, to show that a broken one neither changes it nor stops it
    // from serving.
    ASSERT_EQ(Quillopix(WebOptions() << QStringLiteral("--save-preset") << QStringLiteral("web")).exitCode, 0);
    const QByteArray web = FileBytes(PresetFile("web"));
    WriteFile(PresetFile("broken"), c.file);
    Put("photo/photo.jpg", "photo.jpg");

    const ProgramRun run = Quillopix({QStringLiteral("--preset"), QStringLiteral("broken"), InFolder("photo.jpg")});
    // A preset that cannot be used is a usage error, exit status 2.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("quillopix: --preset: ") + QString::fromUtf8(c.says)))
        << run.err.toStdString();
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("photo.jpg")}) << "nothing is marked";
    EXPECT_EQ(FileBytes(PresetFile("broken")), c.file) << "the file is left as it is";
    EXPECT_EQ(FileBytes(PresetFile("web")), web);
    EXPECT_EQ(Quillopix({QStringLiteral("--preset"), QStringLiteral("web"), InFolder("photo.jpg")}).exitCode, 0)
        << "the other presets still serve";
}

// Covers JSON cut off, no version, a version above 2, an opacity given as text, a policy the
// --metadata option would also refuse, and a top level that is an array rather than an object.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenPreset,
    testing::Values(
        BrokenPresetCase{"cut off", R"({"version": 1, "mark": {"file": "logo.png", "anch)",
                         "The preset \"broken\" cannot be read: "},
        BrokenPresetCase{"without a version", R"({"mark": {"file": "logo.png"}})",
                         "The preset \"broken\" cannot be read: it says no version."},
        BrokenPresetCase{"of a newer version", R"({"version": 3, "mark": {"file": "logo.png"}})",
                         "The preset \"broken\" was written by a newer version of the program (preset version 3); "
                         "this one reads version 2."},
        BrokenPresetCase{"with a value of the wrong kind", R"({"version": 1, "mark": {"opacity": "half"}})",
                         "The preset \"broken\" cannot be read: \"opacity\" is not a number from 0 to 255."},
        BrokenPresetCase{"with an unknown policy", R"({"version": 1, "publish": {"metadata": "most"}})",
                         "The preset \"broken\" cannot be read: --metadata takes all, web, credits or none"},
        BrokenPresetCase{"of another kind", "[1, 2, 3]", "The preset \"broken\" cannot be read: it holds no settings."}),
    [](const testing::TestParamInfo<BrokenPresetCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(Presets, ThatIsMissingOrBadlyNamedIsRefused)
{
    Put("photo/photo.jpg", "photo.jpg");
    const ProgramRun missing = Quillopix({QStringLiteral("--preset"), QStringLiteral("portfolio"), InFolder("photo.jpg")});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(missing.err.startsWith(QStringLiteral("quillopix: --preset: There is no preset \"portfolio\" in ")))
        << missing.err.toStdString();
    // A name holding ../ is refused before anything is saved.
    const ProgramRun badName = Quillopix(WebOptions() << QStringLiteral("--save-preset") << QStringLiteral("../web"));
    EXPECT_EQ(badName.exitCode, 2);
    EXPECT_TRUE(badName.err.contains(QStringLiteral("The preset name \"../web\" may not hold"))) << badName.err.toStdString();
    // Neither refused run marks the photo.
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("photo.jpg")});
}

namespace {
// A mark and its looks kept in a preset: the copies from the preset are
// the copies from the options, byte for byte.
struct KeptMarkCase {
    const char* what;
    QStringList options; // "{mark}" stands for the red mark
};
void PrintTo(const KeptMarkCase& c, std::ostream* out) { *out << c.what; }
} // namespace

// Runs each kept-mark case with the preset fixture.
class KeptMark : public Presets, public testing::WithParamInterface<KeptMarkCase> {};

TEST_P(KeptMark, GivesTheCopiesItsOptionsGive)
{
    QStringList options;
    // Only {mark} is replaced; {year} in the text case is passed on to the program as it stands.
    for (const QString& option : GetParam().options)
        options << QString(option).replace(QStringLiteral("{mark}"), Mark());
    // Appending to a copy leaves the options unchanged for the direct run below.
    ASSERT_EQ(Quillopix(QStringList(options) << QStringLiteral("--save-preset") << QStringLiteral("kept")).exitCode, 0);
    Put("photo/photo.jpg", "photo.jpg");
    ASSERT_TRUE(QDir(Folder()).mkdir(QStringLiteral("direct")));
    ASSERT_TRUE(QFile::copy(InFolder("photo.jpg"), InFolder("direct/photo.jpg")));

    const ProgramRun fromPreset = Quillopix({QStringLiteral("--preset"), QStringLiteral("kept"), InFolder("photo.jpg")});
    ASSERT_EQ(fromPreset.exitCode, 0) << fromPreset.err.toStdString();
    const ProgramRun direct = Quillopix(QStringList(options) << InFolder("direct/photo.jpg"));
    ASSERT_EQ(direct.exitCode, 0) << direct.err.toStdString();
    const QByteArray copy = FileBytes(InFolder("photo[1].jpg"));
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_EQ(copy, FileBytes(InFolder("direct/photo[1].jpg")));
    // Against a preset that lost the looks: the plain mark gives another copy.
    ASSERT_EQ(Quillopix({QStringLiteral("--mark"), Mark(), QStringLiteral("--key"), QStringLiteral("none"),
                         QStringLiteral("--again"), InFolder("direct/photo.jpg")})
                  .exitCode,
              0);
    // photo[1].jpg already stands beside the photo, so this copy is photo[2].jpg; that it differs
    // shows the kept looks really change the copy.
    EXPECT_NE(copy, FileBytes(InFolder("direct/photo[2].jpg")));
}

// A text with its font, colour, outline, shadow and alignment; a picture tiled and turned; a text
// turned at partial opacity; and a placed mark with a fractional margin, its grid's rows shifted
// and turned apart from the mark.
INSTANTIATE_TEST_SUITE_P(
    Marks, KeptMark,
    testing::Values(KeptMarkCase{"a text with its looks",
                                 {"--text", "© Jane\\n{year}", "--font", "DejaVu Sans:Bold", "--color", "FFEE00",
                                  "--outline", "102030,8", "--shadow", "000000,5,6,7", "--align", "right",
                                  "--size", "60"}},
                    KeptMarkCase{"a picture tiled and turned",
                                 {"--mark", "{mark}", "--key", "none", "--tile", "30,70", "--angle", "-25"}},
                    KeptMarkCase{"a text turned", {"--text", "PROOF", "--angle", "40", "--opacity", "150"}},
                    KeptMarkCase{"a tiled grid through a placed mark, its rows shifted and turned apart",
                                 {"--mark", "{mark}", "--key", "none", "--anchor", "top", "--margin", "4.7",
                                  "--tile", "60,120,25,15", "--angle", "30"}}),
    [](const testing::TestParamInfo<KeptMarkCase>& info) { return "Case" + std::to_string(info.index); });
