// "Save" and "Save As..." through the window: the name written is the one
// shown and, when it is not the name the user confirmed, the one asked about.
#include "AppPictures.h"
#include "AppTestSupport.h"
#include "common/TestSupport.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
[[nodiscard]] QByteArray Contents(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

struct SaveAsCase {
    const char* name;
    const char* typed;   // the name confirmed in the dialog
    const char* written; // the name the picture goes to
    bool writtenExists;  // a file of that name is there before
    QMessageBox::StandardButton answer; // to the question, when one comes
    bool replaced;
};
void PrintTo(const SaveAsCase& c, std::ostream* out) { *out << c.name; }

class SaveAsUnderAnotherName : public ProgramFixtureBase, public testing::TestWithParam<SaveAsCase> {};

TEST_P(SaveAsUnderAnotherName, AsksBeforeReplacingTheFileItWritesAndShowsItsName)
{
    const SaveAsCase& c = GetParam();
    ShowActive();
    QTemporaryDir dir;
    const QString typed = dir.filePath(QString::fromUtf8(c.typed));
    const QString written = dir.filePath(QString::fromUtf8(c.written));
    if (c.writtenExists)
        WritePictureFile(written, SolidImage(5, 5, Qt::red));
    const QByteArray before = Contents(written);
    TBitmap picture;
    picture.SetImage(SolidImage(30, 20, Qt::blue));
    MainWindow().View->Picture().SetGraphic(&picture);

    // The dialog confirms the typed name; any question after it gets the
    // case's answer.
    QStringList questions;
    QTimer answering;
    QObject::connect(&answering, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            dialog->selectFile(typed);
            static_cast<QDialog*>(dialog)->accept();
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            questions << box->text();
            box->button(c.answer)->click();
        }
    });
    answering.start(20);
    MainWindow().SaveAs();
    answering.stop();

    EXPECT_TRUE(messages->errors.isEmpty()) << messages->errors.join(u'\n').toStdString();
    EXPECT_FALSE(QFile::exists(typed)) << "the typed name is not written";
    if (c.writtenExists) {
        ASSERT_EQ(questions.size(), 1) << "a file nobody confirmed is about to be replaced";
        EXPECT_TRUE(questions.first().contains(written)) << questions.first().toStdString();
    } else {
        EXPECT_TRUE(questions.isEmpty()) << questions.join(u'\n').toStdString();
    }
    if (c.replaced) {
        EXPECT_EQ(messages->FirstLines(), QStringList{written}) << "the box before the save shows the name written";
        EXPECT_EQ(QImage(written).size(), QSize(30, 20));
    } else {
        EXPECT_TRUE(messages->messages.isEmpty());
        EXPECT_EQ(Contents(written), before) << "the file that was there is untouched";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveAsUnderAnotherName,
    testing::Values(SaveAsCase{"JpegOverAnExistingBitmapAnsweredNo", "logo.jpeg", "logo.bmp", true,
                               QMessageBox::No, false},
                    SaveAsCase{"TiffOverAnExistingBitmapAnsweredYes", "logo.tif", "logo.bmp", true,
                               QMessageBox::Yes, true},
                    SaveAsCase{"JpegWithNoBitmapThere", "logo.jpeg", "logo.bmp", false, QMessageBox::No, true}),
    [](const testing::TestParamInfo<SaveAsCase>& info) { return info.param.name; });

class NumberedSave : public ProgramFixtureBase, public testing::Test {};

TEST_F(NumberedSave, WritesBesideAFileNamedOutsideTheBasicMultilingualPlane)
{
    ShowActive();
    QTemporaryDir temp;
    // Characters of four UTF-8 bytes and two UTF-16 units, in the folder and the file.
    const QString folder = temp.filePath(QStringLiteral("\U0001F5C2 Fotos"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString loaded = WritePictureFile(folder + QStringLiteral("/\U0001D4AB\U0001D4BD\U0001F600 Bild.png"),
                                            SolidImage(24, 16, Qt::darkMagenta));
    ASSERT_TRUE(DropFiles(MainWindow(), {loaded}));
    ASSERT_EQ(MainWindow().CurrentFileName(), loaded);
    EXPECT_EQ(MainWindow().StatusText(), QStringLiteral("[1/1] Loaded file: ") + loaded);
    const QByteArray original = Contents(loaded);

    QTest::keyClick(&MainWindow(), Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(&MainWindow(), Qt::Key_S, Qt::ControlModifier);
    const QString stem = folder + QStringLiteral("/\U0001D4AB\U0001D4BD\U0001F600 Bild");
    const QStringList numbered{stem + QStringLiteral("[1].png"), stem + QStringLiteral("[2].png")};
    EXPECT_TRUE(messages->errors.isEmpty()) << messages->errors.join(u'\n').toStdString();
    EXPECT_EQ(messages->FirstLines(), numbered);
    // The box names the file, the picture's size and the format; the status
    // line then says what was saved.
    EXPECT_EQ(messages->messages.value(0), numbered[0] + QStringLiteral("\n24x16, PNG Image"));
    EXPECT_EQ(MainWindow().StatusText(), QStringLiteral("Saved as %1 (24x16)").arg(numbered[1]));
    for (const QString& name : numbered) {
        const QImage saved(name);
        EXPECT_EQ(saved.size(), QSize(24, 16)) << name.toStdString();
        EXPECT_EQ(saved.pixelColor(12, 8), QColor(Qt::darkMagenta)) << name.toStdString();
    }
    EXPECT_EQ(Contents(loaded), original) << "the loaded file is never written";
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 3) << "no stray file under a mangled name";
}
