// The command line with a text mark, and with tiled and turned marks: each
// copy of a folder with its own field values, the font's stand-in named,
// the pattern over the whole picture, and bad values refused clearly.
#include "ProgramRun.h"
#include "common/Exiv2Tool.h"
#include "compose/MarkedCopy.h"
#include "compose/TextMarkSource.h"
#include "picture/io/PhotoMetadata.h"

#include <QImage>
#include <gtest/gtest.h>

#include <ostream>

namespace {
// Counts a pixel as red when red is above 200 and green and blue are below 70, so the mark's
// 255,0,0 counts while the blue 0,0,255 background never does.
[[nodiscard]] bool Reddish(QRgb p) { return qRed(p) > 200 && qGreen(p) < 70 && qBlue(p) < 70; }
} // namespace

// Writes photos carrying the EXIF fields from which the text mark's placeholders are filled.
class TextMarkRun : public CommandLine {
protected:
    // A plain PNG photo in the folder whose EXIF names its artist and the day it was taken.
    void PutPhotoBy(const char* name, const char* artist, const char* taken) const
    {
        QImage picture(480, 320, QImage::Format_RGB32);
        picture.fill(qRgb(40, 90, 140));
        const QString file = InFolder(name);
        ASSERT_TRUE(picture.save(file, "PNG"));
        // Artist and DateTimeOriginal are the tags the tests expect {artist} and {year} to come
        // from; taken uses EXIF's colon-separated date form.
        ASSERT_TRUE(SetMetadataWithExiv2(file, {QStringLiteral("set Exif.Image.Artist ") + QString::fromUtf8(artist),
                                                QStringLiteral("set Exif.Photo.DateTimeOriginal ") +
                                                    QString::fromLatin1(taken)}));
    }
};

TEST_F(TextMarkRun, GivesEveryCopyOfAFolderItsOwnArtistAndYearCrispAtFullSize)
{
    PutPhotoBy("alex.png", "Alex Rivera", "2024:07:14 10:00:00");
    PutPhotoBy("sam.png", "Sam", "2019:01:02 10:00:00");
    // The outline 202020,6 is matched below by an outline width of 0.06, and --size 60 by the 0.6
    // given to PlacementAt.
    const ProgramRun run = Quillopix({QStringLiteral("--text"), QStringLiteral("© {artist} {year}"),
                                      QStringLiteral("--font"), QStringLiteral("DejaVu Sans:Bold"),
                                      QStringLiteral("--color"), QStringLiteral("FFFFFF"), QStringLiteral("--outline"),
                                      QStringLiteral("202020,6"), QStringLiteral("--size"), QStringLiteral("60"),
                                      Folder()});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // No fallback notice may appear; the notice contains "instead", as the next test shows.
    EXPECT_FALSE(run.err.contains(QStringLiteral("instead"))) << "the font is there";

    // Each copy is its photo with its own text drawn at the copy's size,
    // as the compositor draws it in this process.
    TTextMark text;
    text.text = QStringLiteral("© {artist} {year}");
    text.family = QStringLiteral("DejaVu Sans");
    text.style = QStringLiteral("Bold");
    text.outline = {QColor(0x20, 0x20, 0x20), 0.06};
    const TMarkSettings mark = TextMarkSettings(text, 255);
    struct Copy {
        const char* original;
        const char* copy;
        const char* says;
    };
    // The same template must give different text per file: 2024 from alex's date and 2019 from
    // sam's.
    for (const Copy c : {Copy{"alex.png", "alex[1].png", "© Alex Rivera 2024"}, Copy{"sam.png", "sam[1].png", "© Sam 2019"}}) {
        SCOPED_TRACE(c.copy);
        const QString original = InFolder(c.original);
        // Fills the placeholders from the original's own metadata, as the program has to do for
        // each file.
        const TMarkSettings filled =
            MarkForPicture(mark, PictureFieldsOf(original, ReadPhotoMetadata(FileBytes(original)).Fields()));
        ASSERT_EQ(filled.text.text, QString::fromUtf8(c.says));
        const QImage photo(original);
        // The placement given here must be the one the command line resolves to, or the pixel
        // comparison fails. The rectangle is sized from the filled source, so it differs from copy
        // to copy.
        const QImage expected =
            ComposedPicture(photo, filled, PlacedRect(PlacementAt(TAnchor::BottomRight, 0.03, 0.6), filled.source.size(),
                                                      photo.size()))
                .convertToFormat(QImage::Format_RGB32);
        // Both images are converted to RGB32 because QImage equality also compares formats, not
        // only pixels.
        const QImage written = QImage(InFolder(c.copy)).convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(written, expected);
    }
}

TEST_F(TextMarkRun, NamesTheFontUsedInsteadOfOneTheSystemLacks)
{
    PutPhotoBy("a.png", "Alex", "2024:07:14 10:00:00");
    // A family that cannot exist forces the font fallback, yet the run still exits with 0 and
    // writes the copy.
    const ProgramRun run = Quillopix({QStringLiteral("--text"), QStringLiteral("Proof"), QStringLiteral("--font"),
                                      QStringLiteral("No Such Family Anywhere:Bold"), Folder()});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Only the text around the substituted name is checked, not which font was chosen.
    EXPECT_TRUE(run.err.contains(QStringLiteral("the font \"No Such Family Anywhere:Bold\" is not on this system; \"")))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("\" is used instead"))) << run.err.toStdString();
    EXPECT_TRUE(QFile::exists(InFolder("a[1].png")));
}

TEST_F(TextMarkRun, WithoutTheFieldsOfAFileFailsItAndMarksTheRest)
{
    // bare.png is saved without EXIF, so {artist} fills to nothing for it.
    PutPhotoBy("a.png", "Alex", "2024:07:14 10:00:00");
    QImage bare(100, 80, QImage::Format_RGB32);
    bare.fill(Qt::gray);
    ASSERT_TRUE(bare.save(InFolder("bare.png"), "PNG"));
    const ProgramRun run = Quillopix({QStringLiteral("--text"), QStringLiteral("{artist}"), Folder()});
    // Exit code 1 means one file failed while the others were still marked, unlike the 2 given for
    // refused options.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(InFolder("bare.png") + QStringLiteral(": The text mark is empty for this picture")))
        << run.err.toStdString();
    EXPECT_TRUE(QFile::exists(InFolder("a[1].png")));
    EXPECT_FALSE(QFile::exists(InFolder("bare[1].png")));
}

TEST_F(TextMarkRun, TiledAndTurnedCoversThePictureEveryWhere)
{
    // A pure blue background, so only the mark can produce reddish pixels.
    QImage picture(600, 400, QImage::Format_RGB32);
    picture.fill(qRgb(0, 0, 255));
    ASSERT_TRUE(picture.save(InFolder("wide.png"), "PNG"));
    // A quarter turn gives a 400 x 600 copy, so the pattern is checked in portrait as well as
    // landscape.
    ASSERT_TRUE(picture.transformed(QTransform().rotate(90)).save(InFolder("tall.png"), "PNG"));
    const ProgramRun run = Quillopix({QStringLiteral("--mark"), Mark(), QStringLiteral("--key"), QStringLiteral("none"),
                                      QStringLiteral("--size"), QStringLiteral("10"), QStringLiteral("--tile"),
                                      QStringLiteral("50,50"), QStringLiteral("--angle"), QStringLiteral("30"), Folder()});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    for (const char* copy : {"wide[1].png", "tall[1].png"}) {
        SCOPED_TRACE(copy);
        const QImage marked(InFolder(copy));
        ASSERT_FALSE(marked.isNull());
        // Red in every one of a 4 x 4 grid of cells, and about as much
        // of the picture red as the pattern covers: a 40x20 mark on a
        // period of 1.5 x 1.5 its size covers 1 / 2.25 of it.
        const int cw = marked.width() / 4, ch = marked.height() / 4;
        int red = 0;
        for (int cy = 0; cy < 4; ++cy)
            for (int cx = 0; cx < 4; ++cx) {
                int inCell = 0;
                for (int y = cy * ch; y < (cy + 1) * ch; ++y)
                    for (int x = cx * cw; x < (cx + 1) * cw; ++x)
                        inCell += Reddish(marked.pixel(x, y)) ? 1 : 0;
                // A cell with no red would mean the turned tiling leaves part of the picture
                // uncovered.
                EXPECT_GT(inCell, 0) << "cell " << cx << "," << cy;
                red += inCell;
            }
        // The ratio is taken over the whole picture. 1/2.25 is about 0.444, so anything from about
        // 0.38 to 0.50 passes.
        EXPECT_NEAR(red / double(marked.width() * marked.height()), 1 / 2.25, 0.06);
    }
}

// One refused command line and a fragment that its error message must contain.
struct TextUsageCase {
    const char* what;
    QStringList arguments;
    const char* says;
};

void PrintTo(const TextUsageCase& c, std::ostream* out) { *out << c.what; }

// A plain TestWithParam without CommandLine's folder: files such as a.jpg and m.png are never
// created, and the refusal is expected anyway.
class TextMarkBadUsage : public testing::TestWithParam<TextUsageCase> {};

TEST_P(TextMarkBadUsage, IsRefusedWithAClearMessageAndExitTwo)
{
    const ProgramRun run = Quillopix(GetParam().arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(QString::fromUtf8(GetParam().says))) << run.err.toStdString();
    // An empty standard output means no copy was reported.
    EXPECT_TRUE(run.out.isEmpty());
}

// The limits covered: --tile takes two to four numbers, so one or five are refused; a row shift of
// 150 is refused; angles of 200 fall outside -180 to 180, for the grid and for the mark.
INSTANTIATE_TEST_SUITE_P(
    Options, TextMarkBadUsage,
    testing::Values(
        TextUsageCase{"a picture and a text", {"--mark", "m.png", "--text", "Proof", "a.jpg"},
                      "--mark and --text cannot be given together"},
        TextUsageCase{"a font without a text", {"--mark", "m.png", "--font", "DejaVu Sans", "a.jpg"},
                      "--font needs --text"},
        TextUsageCase{"an empty text", {"--text", "", "a.jpg"}, "--text takes the mark's text"},
        TextUsageCase{"a text without files", {"--text", "Proof"}, "--text needs files or folders to mark"},
        TextUsageCase{"a field misspelt", {"--text", "© {artsit}", "a.jpg"}, "--text: {artsit} is no field"},
        TextUsageCase{"a colour of five digits", {"--text", "P", "--color", "FFFFF", "a.jpg"},
                      "--color takes a colour as six hexadecimal digits"},
        TextUsageCase{"an outline named", {"--text", "P", "--outline", "black", "a.jpg"}, "--outline takes a colour"},
        TextUsageCase{"a shadow of two numbers", {"--text", "P", "--shadow", "000000,1,2", "a.jpg"},
                      "--shadow takes a colour"},
        TextUsageCase{"a tile spacing of one number", {"--text", "P", "--tile=40", "a.jpg"}, "--tile takes the gaps"},
        TextUsageCase{"a tile spacing of five numbers", {"--text", "P", "--tile=40,40,50,10,2", "a.jpg"},
                      "--tile takes the gaps"},
        TextUsageCase{"a row shift beyond a period", {"--text", "P", "--tile=40,40,150", "a.jpg"},
                      "--tile takes the gaps"},
        TextUsageCase{"a grid angle beyond a half turn", {"--text", "P", "--tile=40,40,50,200", "a.jpg"},
                      "--tile takes the gaps"},
        TextUsageCase{"an angle beyond a half turn", {"--text", "P", "--angle", "200", "a.jpg"},
                      "--angle takes an angle in degrees from -180 to 180"},
        TextUsageCase{"an angle without a mark", {"--angle", "20", "a.jpg"}, "--angle needs --mark or --text"},
        TextUsageCase{"an alignment unknown", {"--text", "P", "--align", "justify", "a.jpg"},
                      "--align takes left, centre or right"}),
    [](const testing::TestParamInfo<TextUsageCase>& info) { return "Case" + std::to_string(info.index); });

// Checks only that each usage string and the {artist} and {filename} placeholders appear in the
// --help output, not their descriptions.
TEST(TextMarkHelp, DescribesTheTextTileAndAngleOptions)
{
    const ProgramRun run = Quillopix({QStringLiteral("--help")});
    EXPECT_EQ(run.exitCode, 0);
    for (const char* option : {"--text TEXT", "--font FAMILY[:STYLE]", "--color RRGGBB", "--outline RRGGBB[,WIDTH]",
                               "--shadow RRGGBB[,DX,DY,BLUR]", "--tile [ACROSS,DOWN[,SHIFT[,ANGLE]]]", "--angle DEG", "{artist}",
                               "{filename}"})
        EXPECT_TRUE(run.out.contains(QString::fromLatin1(option))) << option;
}
