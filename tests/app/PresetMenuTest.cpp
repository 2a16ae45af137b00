// The "Presets" submenu: a preset saved from the window holds the mark, its
// looks and place and the publish settings; loaded in the next run it gives
// the batch the copies that the command line gives from it, byte for byte;
// a damaged preset shows why and changes nothing; "Delete..." asks and
// removes only the user's own files; the items follow the presets folder.
#include "AppPictures.h"
#include "AppTestSupport.h"
#include "common/TestSupport.h"

#include "app/PublishDialog.h"
#include "app/PublishPresets.h"
#include "compose/TextMark.h"
#include "mark/MarkWindow.h"
#include "picture/formats/PngWriter.h"

#include <QAction>
#include <QComboBox>
#include <QInputDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <ostream>

namespace {
// A logo with its own alpha: a disc, an orange bar and a faint blue one.
[[nodiscard]] QImage Logo()
{
    // Transparent fill leaves alpha only where shapes are drawn; antialiasing and the half-pixel
    // offset give the disc soft, partly transparent edges, and the two bars are translucent (alpha
    // 150 and 60), so the copies compared below depend on how the logo's own alpha meets the
    // mark's opacity.
    QImage logo(150, 60, QImage::Format_ARGB32_Premultiplied);
    logo.fill(Qt::transparent);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(5.5, 5.5, 49, 49));
    painter.setBrush(QColor(255, 128, 0, 150));
    painter.drawRect(QRectF(60, 15, 55, 30));
    painter.setBrush(QColor(0, 0, 255, 60));
    painter.drawRect(QRectF(120, 5, 25, 50));
    return logo;
}

// Answers the next box that asks a question with the button given.
void AnswerNextQuestion(QMessageBox::StandardButton answer)
{
    // Must be set up before the action that raises the box, as every use here does: the trigger
    // returns only once the question has been answered.
    AnswerNextDialog<QMessageBox>([answer](QMessageBox* box) { box->button(answer)->click(); });
}
} // namespace

// Gives each test its own config folder through XDG_CONFIG_HOME and a logo file in a temporary
// folder; TearDown puts the variable back as it was.
class PresetMenu : public ProgramFixtureBase, public testing::Test {
protected:
    void SetUp() override
    {
        // The presets of this test alone, in a folder the program run beside
        // the window finds too.
        hadConfig_ = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        // Both the old value and whether it was set at all are kept, so TearDown can tell an unset
        // variable from an empty one and restore exactly what was there.
        config_ = qgetenv("XDG_CONFIG_HOME");
        // Set ahead of ShowActive, so whatever it starts sees the temporary config folder from the
        // outset.
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
        ShowActive();
        logo = dir.filePath(QStringLiteral("logo.png"));
        QFile file(logo);
        // A fatal failure in SetUp means gtest does not run the test body, so no test runs without
        // its logo.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        WritePng(Logo(), {}, file);
    }
    void TearDown() override
    {
        // The variable is unset rather than set to an empty value when it was absent before the
        // test.
        if (hadConfig_)
            qputenv("XDG_CONFIG_HOME", config_);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    TMarkWindow& Mark() { return program->MarkWindow(); }
    // The preset items of the submenu as it opens, in menu order.
    [[nodiscard]] QStringList PresetItems()
    {
        // Emitting aboutToShow makes the submenu build its items the way it does when the user
        // opens it; without it the list could miss files added since.
        Q_EMIT MainWindow().PresetsMenu->aboutToShow();
        QStringList names;
        // Only actions named "Preset" count, so the fixed items such as "Save current as..." and
        // "Delete..." are left out.
        for (QAction* action : MainWindow().PresetsMenu->actions())
            if (action->objectName() == QStringLiteral("Preset"))
                names << action->text();
        return names;
    }
    // Chooses the preset in the submenu, as it opens.
    void ChoosePreset(const QString& name)
    {
        Q_EMIT MainWindow().PresetsMenu->aboutToShow();
        for (QAction* action : MainWindow().PresetsMenu->actions())
            if (action->objectName() == QStringLiteral("Preset") && action->text() == name) {
                action->trigger();
                return;
            }
        // A non-fatal failure, so the test goes on and reports what follows as well.
        ADD_FAILURE() << "no item for the preset " << name.toStdString();
    }
    // "Save current as..." under the name; a question whether to replace is
    // answered as given.
    void SaveCurrentAs(const QString& name)
    {
        // The name is put in the input dialog before the item is triggered, because the dialog is
        // modal and the trigger only returns once it is answered.
        AnswerNextDialog<QInputDialog>([name](QInputDialog* dialog) {
            dialog->setTextValue(name);
            dialog->accept();
        });
        MainWindow().SaveCurrentAsPresetItem->trigger();
    }
    // The mark shown, its corner moved to a point of the view.
    void ShowMarkAt(QPoint inView)
    {
        // The item toggles the mark, so it is triggered only when the mark is hidden.
        if (!Mark().isVisible())
            MainWindow().ShowOrHideMarkItem->trigger();
        ASSERT_TRUE(WaitUntil([&] { return Mark().isVisible(); }));
        // The mark is a window of its own and moves in screen coordinates, so the point in the
        // view is mapped to global first.
        const QPoint at = MainWindow().View->mapToGlobal(inView);
        Mark().move(at);
        // The move may land later than the call; the result is not asserted, only waited for.
        WaitUntil([&] { return Mark().pos() == at; });
    }
    [[nodiscard]] QString PresetFile(const QString& name) const
    {
        // One JSON file per preset, named after the preset, in the folder that SetUp redirected.
        return PresetsFolder() + u'/' + name + QStringLiteral(".json");
    }

    QTemporaryDir dir;
    QString logo;

private:
    bool hadConfig_ = false;
    QByteArray config_;
};

TEST_F(PresetMenu, APresetSavedFromTheWindowGivesTheSameCopiesInTheNextRunAndOnTheCommandLine)
{
    // Two folders hold the same two pictures, so the window's copies and the command line's copies
    // land apart under the same names and can be compared byte for byte.
    const QString shoot = dir.filePath(QStringLiteral("shoot"));
    const QString cli = dir.filePath(QStringLiteral("cli"));
    ASSERT_TRUE(QDir().mkpath(shoot) && QDir().mkpath(cli));
    const QString a = WritePictureFile(shoot + QStringLiteral("/a.png"), PhotoLikeImage(600, 400));
    const QString b = shoot + QStringLiteral("/b.jpg"); // 64 x 96 upright, with a photographer's metadata
    ASSERT_TRUE(QFile::copy(TestData(QStringLiteral("photo/photo-private.jpg")), b));
    // b.jpg brings metadata, so the "credits only" choice decides what each copy keeps.
    for (const QString& file : {a, b})
        ASSERT_TRUE(QFile::copy(file, cli + u'/' + QFileInfo(file).fileName()));

    // The mark, faded and placed over the lower right of a.png; the copies
    // 300 px on their longer side as JPEGs with the credits only.
    ASSERT_TRUE(DropFiles(MainWindow(), {a, b}));
    Mark().LoadMark(logo);
    // The preset below must hold opacity 150 after these three steps; one MoreOpaqueItem later
    // gives 160.
    for (int step = 0; step < 3; ++step)
        Mark().LessOpaqueItem->trigger();
    ShowMarkAt({420, 300});
    ChoosePublishSettings([](TPublishDialog* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("Names"))->setText(QStringLiteral("{name}-web"));
        // Index 1 is written to the file as "long-side", and the metadata choice as "credits".
        dialog->findChild<QComboBox*>(QStringLiteral("Size"))->setCurrentIndex(1); // the longer side
        dialog->findChild<QSpinBox*>(QStringLiteral("Side"))->setValue(300);
        auto* format = dialog->findChild<QComboBox*>(QStringLiteral("Format"));
        format->setCurrentIndex(format->findData(QStringLiteral("jpg")));
        dialog->findChild<QComboBox*>(QStringLiteral("Metadata"))->setCurrentText(
            QStringLiteral("Copyright and credits only"));
    });
    // Snapshot of the settings as chosen, compared whole after the restart.
    const TPublishSettings published = MainWindow().PublishSettingsForCopies();
    SaveCurrentAs(QStringLiteral("shoot"));
    ASSERT_TRUE(messages->errors.isEmpty()) << messages->errors.join(u'\n').toStdString();

    // Read back: a readable file with the mark's file, its looks and the settings.
    const QJsonObject preset = QJsonDocument::fromJson(FileBytes(PresetFile(QStringLiteral("shoot")))).object();
    // The file is written as version 2; the damaged cases show a version 1 file is still parsed
    // and a version 3 file refused as newer.
    EXPECT_EQ(preset[u"version"].toInt(), 2);
    // The mark is kept by the path it was loaded from, not by its pixels.
    EXPECT_EQ(preset[u"mark"][u"file"].toString(), logo);
    EXPECT_EQ(preset[u"mark"][u"opacity"].toInt(), 150);
    EXPECT_EQ(preset[u"publish"][u"size"].toString(), QStringLiteral("long-side"));
    EXPECT_EQ(preset[u"publish"][u"side"].toInt(), 300);
    EXPECT_EQ(preset[u"publish"][u"metadata"].toString(), QStringLiteral("credits"));

    // The next run, with other publish settings and the mark elsewhere: the
    // preset puts everything back.
    Restart();
    ShowActive();
    // Size is set to index 0 and the mark is not placed, so everything checked next can only come
    // from the preset.
    ChoosePublishSettings([](TPublishDialog* dialog) {
        dialog->findChild<QComboBox*>(QStringLiteral("Size"))->setCurrentIndex(0);
    });
    ASSERT_TRUE(DropFiles(MainWindow(), {a, b}));
    ChoosePreset(QStringLiteral("shoot"));
    ASSERT_TRUE(messages->errors.isEmpty()) << messages->errors.join(u'\n').toStdString();
    EXPECT_EQ(MainWindow().LoadedPreset(), QStringLiteral("shoot"));
    EXPECT_EQ(Mark().MarkFile(), logo);
    EXPECT_EQ(Mark().MarkForComposing().opacity, 150);
    // The whole settings value equals the snapshot, not just the fields read from the JSON.
    EXPECT_EQ(MainWindow().PublishSettingsForCopies(), published);
    // Loading the preset also shows the mark.
    ASSERT_TRUE(WaitUntil([&] { return Mark().isVisible(); }));

    MainWindow().ApplyMarkToAllFilesItem->trigger();
    // The batch runs in the background; the summary message is the sign it ended, allowed up to
    // 60000 ms.
    ASSERT_TRUE(WaitUntil([&] { return !messages->messages.isEmpty(); }, 60000)) << "no summary";
    const QString summary = messages->messages.last();
    EXPECT_TRUE(summary.startsWith(QStringLiteral("Marked 2 of 2 files"))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("By the preset \"shoot\"."))) << summary.toStdString();
    // With nothing changed since loading, the command line the summary offers is the bare preset
    // with no further options.
    EXPECT_TRUE(summary.endsWith(QStringLiteral("\nquillopix --preset shoot FILES"))) << summary.toStdString();

    // The command-line program inherits XDG_CONFIG_HOME and so reads the same preset file the
    // window saved.
    RunServing(QStringLiteral(QPX_QUILLOPIX), {QStringLiteral("--preset"), QStringLiteral("shoot"), cli});
    for (const char* copy : {"a-web.jpg", "b-web.jpg"}) {
        const QByteArray fromWindow = FileBytes(shoot + u'/' + QString::fromLatin1(copy));
        // A missing copy would give empty bytes on both sides and compare equal; this guard rules
        // that out.
        ASSERT_FALSE(fromWindow.isEmpty()) << copy;
        EXPECT_EQ(fromWindow, FileBytes(cli + u'/' + QString::fromLatin1(copy))) << copy << ": byte for byte";
    }
    // a.png is 600 x 400; its longer side of 600 goes to 300, so the height goes from 400 to 200.
    EXPECT_EQ(UprightImage(shoot + QStringLiteral("/a-web.jpg")).size(), QSize(300, 200));

    // A change since the preset was loaded shows in the command line.
    Mark().MoreOpaqueItem->trigger();
    MainWindow().ApplyMarkToAllFilesItem->trigger();
    // The second summary is the second message, hence the count of 2.
    ASSERT_TRUE(WaitUntil([&] { return messages->messages.size() == 2; }, 60000)) << "no summary";
    EXPECT_TRUE(messages->messages.last().endsWith(QStringLiteral("\nquillopix --preset shoot --opacity 160 FILES")))
        << messages->messages.last().toStdString();

    // Saved again under its name: asked first; "No" keeps the file as it was.
    const QByteArray kept = FileBytes(PresetFile(QStringLiteral("shoot")));
    // The replace question is set to be answered before the save raises it.
    AnswerNextQuestion(QMessageBox::No);
    SaveCurrentAs(QStringLiteral("shoot"));
    EXPECT_EQ(FileBytes(PresetFile(QStringLiteral("shoot"))), kept);
    AnswerNextQuestion(QMessageBox::Yes);
    SaveCurrentAs(QStringLiteral("shoot"));
    // After "Yes" the file holds the current opacity of 160.
    EXPECT_EQ(QJsonDocument::fromJson(FileBytes(PresetFile(QStringLiteral("shoot"))))[u"mark"][u"opacity"].toInt(), 160);
}

namespace {
// One damaged preset file: a label for the test output, the bytes written, and the start of the
// single error expected.
struct DamagedPresetCase {
    const char* what;
    QByteArray file;
    const char* says; // the start of the error box
};
// gtest prints the label instead of the raw bytes of the case.
void PrintTo(const DamagedPresetCase& c, std::ostream* out) { *out << c.what; }
} // namespace

class DamagedPreset : public PresetMenu, public testing::WithParamInterface<DamagedPresetCase> {};

TEST_P(DamagedPreset, ShowsWhyAndChangesNothing)
{
    const DamagedPresetCase& c = GetParam();
    // A good preset beside the broken one, to show after the failure that the other presets still
    // load and apply.
    TMarkOptions good;
    good.mark = logo;
    good.opacity = 90;
    good.publish.size = TCopySize::ShortSide;
    SavePreset(QStringLiteral("good"), good);
    // The broken file is written directly rather than through SavePreset, so the folder is made
    // here.
    ASSERT_TRUE(QDir().mkpath(PresetsFolder()));
    {
        QFile file(PresetFile(QStringLiteral("broken")));
        // The whole byte array must be written, or a short write would test a different file.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(c.file) == c.file.size());
    }
    ShowInView(PhotoLikeImage(400, 300));
    // The settings and the mark before the broken load, so nothing may differ after it.
    const TPublishSettings before = MainWindow().PublishSettingsForCopies();
    const QImage markBefore = Mark().MarkForComposing().source;

    ChoosePreset(QStringLiteral("broken"));
    // Exactly one error: a second message would mean the load went on after finding the fault.
    ASSERT_EQ(messages->errors.size(), 1);
    EXPECT_TRUE(messages->errors.first().startsWith(QString::fromUtf8(c.says))) << messages->errors.first().toStdString();
    // Nothing is applied from a preset that fails, including the valid parts it holds.
    EXPECT_EQ(MainWindow().PublishSettingsForCopies(), before);
    EXPECT_EQ(Mark().MarkForComposing().source, markBefore) << "the mark stays";
    EXPECT_TRUE(MainWindow().LoadedPreset().isEmpty());
    EXPECT_EQ(FileBytes(PresetFile(QStringLiteral("broken"))), c.file) << "the file is left as it is";

    ChoosePreset(QStringLiteral("good"));
    // Still one error, the one from the broken preset.
    EXPECT_EQ(messages->errors.size(), 1) << "the other presets still serve";
    EXPECT_EQ(MainWindow().LoadedPreset(), QStringLiteral("good"));
    EXPECT_EQ(MainWindow().PublishSettingsForCopies().size, TCopySize::ShortSide);
    EXPECT_EQ(Mark().MarkFile(), logo);
}

// The cases are named by index, as the labels hold spaces that gtest does not accept in test
// names.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedPreset,
    testing::Values(
        DamagedPresetCase{"cut off", R"({"version": 1, "mark": {"opac)", "The preset \"broken\" cannot be read: "},
        DamagedPresetCase{"of a newer version", R"({"version": 3, "mark": {"opacity": 20}})",
                          "The preset \"broken\" was written by a newer version of the program (preset version 3)"},
        DamagedPresetCase{"with a value of the wrong kind", R"({"version": 1, "publish": {"side": "wide"}})",
                          "The preset \"broken\" cannot be read: \"side\" is not a number from 1 to 65535."},
        DamagedPresetCase{"naming a mark that is gone",
                          R"({"version": 1, "mark": {"file": "/nonexistent/logo.png", "opacity": 20},
                              "publish": {"size": "scale", "scale": 10}})",
                          "The mark /nonexistent/logo.png of the preset \"broken\" cannot be read: "}),
    [](const testing::TestParamInfo<DamagedPresetCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(PresetMenu, ItemsFollowTheFolderAndDeleteRemovesOnlyTheUsersOwnFilesAfterAsking)
{
    // Before the user saves anything, only the program's own "web" is listed.
    EXPECT_EQ(PresetItems(), QStringList{QStringLiteral("web")}) << "the one that comes with the program";
    EXPECT_FALSE(MainWindow().DeletePresetItem->isEnabled()) << "nothing of the user's to delete";
    TMarkOptions options;
    options.mark = logo;
    // Saving "web" puts a user file under the name of the program's own preset.
    for (const char* name : {"portrait", "archive", "web"})
        SavePreset(QString::fromLatin1(name), options);
    // Listed sorted by name, with "web" once though two presets carry that name.
    EXPECT_EQ(PresetItems(), (QStringList{QStringLiteral("archive"), QStringLiteral("portrait"), QStringLiteral("web")}))
        << "files put there are listed as the menu opens";
    EXPECT_TRUE(MainWindow().DeletePresetItem->isEnabled());

    // Both dialogs are answered before the trigger; offered records the names the chooser listed,
    // so each call returns what was offered to delete.
    const auto deleteAnswering = [&](const QString& name, QMessageBox::StandardButton answer) {
        QStringList offered;
        AnswerNextDialog<QInputDialog>([&offered, name](QInputDialog* dialog) {
            offered = dialog->comboBoxItems();
            dialog->setTextValue(name);
            dialog->accept();
        });
        AnswerNextQuestion(answer);
        MainWindow().DeletePresetItem->trigger();
        return offered;
    };
    EXPECT_EQ(deleteAnswering(QStringLiteral("archive"), QMessageBox::No),
              (QStringList{QStringLiteral("archive"), QStringLiteral("portrait"), QStringLiteral("web")}));
    EXPECT_TRUE(QFile::exists(PresetFile(QStringLiteral("archive")))) << "kept on \"No\"";
    deleteAnswering(QStringLiteral("archive"), QMessageBox::Yes);
    EXPECT_FALSE(QFile::exists(PresetFile(QStringLiteral("archive"))));
    deleteAnswering(QStringLiteral("web"), QMessageBox::Yes);
    EXPECT_FALSE(QFile::exists(PresetFile(QStringLiteral("web"))));
    // Removing the user's "web" brings back the program's own in the menu rather than leaving a
    // gap.
    EXPECT_EQ(PresetItems(), (QStringList{QStringLiteral("portrait"), QStringLiteral("web")}))
        << "the program's own web is there again";
    // With the user's "web" gone, the program's "web" is not offered, since only the user's files
    // can be deleted.
    EXPECT_EQ(deleteAnswering(QStringLiteral("portrait"), QMessageBox::Yes), QStringList{QStringLiteral("portrait")})
        << "only the user's own are offered";
    EXPECT_EQ(PresetItems(), QStringList{QStringLiteral("web")});
    EXPECT_TRUE(messages->errors.isEmpty()) << messages->errors.join(u'\n').toStdString();
}

// A preset kept on the command line places the mark by shares that whole
// pixels do not show: the window's batch lays it by those very shares while
// the mark lies where the preset put it, as the command line does; a tiled,
// turned mark comes into the window tiled and turned.
struct CommandLinePresetCase {
    const char* what;
    // Extra options added to the command line that saves the preset.
    QStringList looks; // options of the mark's looks besides the placement
    // The mark's angle the window must show after loading.
    double degrees;
    // The tiling the window must show after loading.
    TTiling tiling;
};
void PrintTo(const CommandLinePresetCase& c, std::ostream* out) { *out << c.what; }

class PresetFromTheCommandLine : public PresetMenu, public testing::WithParamInterface<CommandLinePresetCase> {};

TEST_P(PresetFromTheCommandLine, GivesTheWindowsBatchTheCopiesTheCommandLineGives)
{
    const QString shoot = dir.filePath(QStringLiteral("shoot"));
    const QString cli = dir.filePath(QStringLiteral("cli"));
    ASSERT_TRUE(QDir().mkpath(shoot) && QDir().mkpath(cli));
    QStringList files;
    // Sizes of 997 x 613 and 401 x 779 make the 4.7 margin and the 33.3 size fall between whole
    // pixels.
    for (const QSize size : {QSize(997, 613), QSize(401, 779)}) {
        // The files are named by width, p997.png and p401.png.
        const QString name = QStringLiteral("/p%1.png").arg(size.width());
        files << WritePictureFile(shoot + name, PhotoLikeImage(size.width(), size.height()));
        ASSERT_TRUE(QFile::copy(files.last(), cli + name));
    }
    // The preset comes from the command line itself through --save-preset, so the window loads a
    // file it did not write.
    RunServing(QStringLiteral(QPX_QUILLOPIX),
               QStringList{QStringLiteral("--mark"), logo, QStringLiteral("--anchor"), QStringLiteral("top"),
                QStringLiteral("--margin"), QStringLiteral("4.7"), QStringLiteral("--size"), QStringLiteral("33.3"),
                QStringLiteral("--opacity"), QStringLiteral("170"), QStringLiteral("--name"),
                QStringLiteral("{name}-kept")} +
                   GetParam().looks + QStringList{QStringLiteral("--save-preset"), QStringLiteral("odd")});

    ASSERT_TRUE(DropFiles(MainWindow(), files));
    ChoosePreset(QStringLiteral("odd"));
    ASSERT_TRUE(messages->errors.isEmpty()) << messages->errors.join(u'\n').toStdString();
    // Exact comparison: the 30 of --angle must come back as 30, not near it.
    EXPECT_EQ(Mark().Degrees(), GetParam().degrees);
    EXPECT_EQ(Mark().Tiling(), GetParam().tiling);
    MainWindow().ApplyMarkToAllFilesItem->trigger();
    ASSERT_TRUE(WaitUntil([&] { return !messages->messages.isEmpty(); }, 60000)) << "no summary";
    // A bare "--preset odd" shows the window holds nothing that differs from the preset.
    EXPECT_TRUE(messages->messages.last().endsWith(QStringLiteral("\nquillopix --preset odd FILES")))
        << messages->messages.last().toStdString();

    RunServing(QStringLiteral(QPX_QUILLOPIX), {QStringLiteral("--preset"), QStringLiteral("odd"), cli});
    for (const char* copy : {"p997-kept.png", "p401-kept.png"}) {
        const QByteArray fromWindow = FileBytes(shoot + u'/' + QString::fromLatin1(copy));
        ASSERT_FALSE(fromWindow.isEmpty()) << copy;
        EXPECT_EQ(fromWindow, FileBytes(cli + u'/' + QString::fromLatin1(copy))) << copy << ": byte for byte";
    }
}

// "--tile 60,120,25,15" is expected as TTiling{true, 0.6, 1.2, 0.25, 15}: the first three values
// are divided by 100, the last is kept as is.
INSTANTIATE_TEST_SUITE_P(
    Looks, PresetFromTheCommandLine,
    testing::Values(CommandLinePresetCase{"Upright", {}, 0, TTiling{}},
                    CommandLinePresetCase{"TiledAndTurned",
                                          {QStringLiteral("--tile"), QStringLiteral("60,120,25,15"),
                                           QStringLiteral("--angle"), QStringLiteral("30")},
                                          30,
                                          TTiling{true, 0.6, 1.2, 0.25, 15}}),
    [](const testing::TestParamInfo<CommandLinePresetCase>& info) { return info.param.what; });

// A text mark is kept with its looks, and a folder written without a full
// path stays one: loaded, "Save" puts the copy below the original's folder.
TEST_F(PresetMenu, ATextMarkAndAFolderBelowTheOriginalsAreKeptAsTheyAre)
{
    const QString shoot = dir.filePath(QStringLiteral("shoot"));
    ASSERT_TRUE(QDir().mkpath(shoot));
    const QString a = WritePictureFile(shoot + QStringLiteral("/a.png"), PhotoLikeImage(600, 400));
    ASSERT_TRUE(DropFiles(MainWindow(), {a}));
    TTextMark text;
    // A placeholder and a line break, both of which must survive the round trip through the file.
    text.text = QStringLiteral("© {artist}\nproof");
    text.family = QStringLiteral("DejaVu Sans");
    text.style = QStringLiteral("Bold");
    text.colour = QColor(250, 220, 10);
    text.outline = {QColor(20, 30, 40), 0.08};
    text.shadow.shown = true;
    text.shadow.dx = 0.06;
    text.alignment = TTextAlignment::Right;
    Mark().SetTextMark(text);
    ShowMarkAt({300, 200});
    ChoosePublishSettings([](TPublishDialog* dialog) {
        // Index 1 with the plain name "web" sets a folder without a full path.
        dialog->findChild<QComboBox*>(QStringLiteral("Where"))->setCurrentIndex(1);
        dialog->findChild<QLineEdit*>(QStringLiteral("Folder"))->setText(QStringLiteral("web"));
    });
    SaveCurrentAs(QStringLiteral("proof"));
    ASSERT_TRUE(messages->errors.isEmpty()) << messages->errors.join(u'\n').toStdString();
    const QJsonObject preset = QJsonDocument::fromJson(FileBytes(PresetFile(QStringLiteral("proof")))).object();
    EXPECT_EQ(preset[u"mark"][u"text"][u"text"].toString(), text.text);
    // A text mark writes no "file" key.
    EXPECT_FALSE(preset[u"mark"].toObject().contains(u"file"));
    // The folder stays relative in the file, not resolved to a full path.
    EXPECT_EQ(preset[u"publish"][u"folder"].toString(), QStringLiteral("web"));

    Restart();
    ShowActive();
    // Index 0 is chosen before loading, so the folder setting checked below must come from the
    // preset.
    ChoosePublishSettings([](TPublishDialog* dialog) {
        dialog->findChild<QComboBox*>(QStringLiteral("Where"))->setCurrentIndex(0);
    });
    ASSERT_TRUE(DropFiles(MainWindow(), {a}));
    // An image mark is loaded first, so the preset has to replace it with the text mark and clear
    // the file.
    Mark().LoadMark(logo);
    ChoosePreset(QStringLiteral("proof"));
    ASSERT_TRUE(messages->errors.isEmpty()) << messages->errors.join(u'\n').toStdString();
    EXPECT_EQ(Mark().TextMarkShown(), text);
    EXPECT_TRUE(Mark().MarkFile().isEmpty());
    EXPECT_EQ(MainWindow().PublishSettingsForCopies().folder, QStringLiteral("web"));
    MainWindow().SaveItem->trigger();
    // The relative folder is taken below the folder of a.png; the copy gets the [1] number of a
    // numbered save.
    EXPECT_EQ(messages->FirstLines(), QStringList{shoot + QStringLiteral("/web/a[1].png")});
    EXPECT_TRUE(QFile::exists(shoot + QStringLiteral("/web/a[1].png")));

    // The program's own "web" is a preset of that name too: asked first.
    AnswerNextQuestion(QMessageBox::No);
    SaveCurrentAs(QStringLiteral("web"));
    EXPECT_FALSE(QFile::exists(PresetFile(QStringLiteral("web"))));
}
