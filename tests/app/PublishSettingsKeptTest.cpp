// The publish settings chosen in the window are there at the next start:
// the dialog shows them and "Save" publishes by them.
#include "AppPictures.h"
#include "AppTestSupport.h"
#include "common/TestSupport.h"

#include "app/PublishDialog.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

// Copies a test photo into a temporary folder after showing the window, so saves in the tests
// never touch the test data.
class PublishSettingsKept : public ProgramFixtureBase, public testing::Test {
protected:
    void SetUp() override
    {
        ShowActive();
        photo = dir.filePath(QStringLiteral("photo.jpg"));
        ASSERT_TRUE(QFile::copy(TestData(QStringLiteral("photo/photo.jpg")), photo));
    }

    QTemporaryDir dir;
    QString photo;
};

TEST_F(PublishSettingsKept, AreShownAndUsedAfterARestart)
{
    // A full path, so the copy's place does not depend on where the photo is.
    const QString web = dir.filePath(QStringLiteral("web"));
    TPublishSettings chosen;
    ChoosePublishSettings(
        [&](TPublishDialog* dialog) {
            dialog->findChild<QComboBox*>(QStringLiteral("Where"))->setCurrentIndex(1);
            dialog->findChild<QLineEdit*>(QStringLiteral("Folder"))->setText(web);
            dialog->findChild<QLineEdit*>(QStringLiteral("Names"))->setText(QStringLiteral("{name}-web"));
            dialog->findChild<QComboBox*>(QStringLiteral("Size"))->setCurrentIndex(1); // the longer side
            dialog->findChild<QSpinBox*>(QStringLiteral("Side"))->setValue(48);
            auto* format = dialog->findChild<QComboBox*>(QStringLiteral("Format"));
            format->setCurrentIndex(format->findData(QStringLiteral("png")));
            dialog->findChild<QComboBox*>(QStringLiteral("Metadata"))->setCurrentText(
                QStringLiteral("Copyright and credits only"));
            // Read from the dialog after its fields are set, so it is the expected value for every
            // later comparison.
            chosen = dialog->Settings();
        },
        true);
    ASSERT_EQ(MainWindow().PublishSettingsForCopies(), chosen);

    Restart();
    ShowActive();
    EXPECT_EQ(MainWindow().PublishSettingsForCopies(), chosen) << "read at start";
    ASSERT_TRUE(DropFiles(MainWindow(), {photo}));
    // Set inside the callback to prove the dialog was really opened and checked.
    bool shown = false;
    ChoosePublishSettings(
        [&](TPublishDialog* dialog) {
            shown = true;
            EXPECT_EQ(dialog->findChild<QComboBox*>(QStringLiteral("Where"))->currentIndex(), 1);
            EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("Folder"))->text(), web);
            EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("Names"))->text(), QStringLiteral("{name}-web"));
            EXPECT_EQ(dialog->findChild<QSpinBox*>(QStringLiteral("Side"))->value(), 48);
            EXPECT_EQ(dialog->Settings(), chosen) << "the dialog shows them";
        },
        false);
    EXPECT_TRUE(shown);

    MainWindow().SaveItem->trigger();
    const QString copy = web + QStringLiteral("/photo-web.png");
    ASSERT_EQ(messages->FirstLines(), QStringList{copy}) << messages->errors.join(u'\n').toStdString();
    // The longer side of the photo becomes 48; the result is 32 x 48, so that side is the height
    // and the width is scaled to 32 with it.
    EXPECT_EQ(QImage(copy).size(), QSize(32, 48));
}
