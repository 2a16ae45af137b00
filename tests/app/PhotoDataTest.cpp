// A photo dropped on the main window shows upright, and its marked copy
// carries as much of the photo's metadata as the publish settings' policy
// keeps, where and as they say; a picture that no file stands behind carries
// none.
#include "AppPictures.h"
#include "AppTestSupport.h"
#include "common/ExifTool.h"
#include "common/TestSupport.h"
#include "common/XInput.h"

#include "app/PublishDialog.h"
#include "mark/MarkWindow.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace {
const QString kCopyright = QStringLiteral("(c) Jane Roe");

} // namespace

class PhotoData : public ProgramFixtureBase, public testing::Test {
protected:
    void SetUp() override
    {
        ShowActive();
        // A copy, so that the numbered copies land in a folder of the test's own.
        photo = dir.filePath(QStringLiteral("photo.jpg"));
        ASSERT_TRUE(QFile::copy(TestData(QStringLiteral("photo/photo.jpg")), photo));
        ASSERT_TRUE(DropFiles(MainWindow(), {photo}));
    }
    void TearDown() override { QApplication::clipboard()->clear(); }
    [[nodiscard]] QSize Shown() { return {View().Picture().Width(), View().Picture().Height()}; }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(&MainWindow(), Qt::Key(key), mods);
    }
    void PutOnClipboard(const QImage& image)
    {
        QApplication::clipboard()->setImage(image);
        ASSERT_TRUE(WaitUntil([] { return QApplication::clipboard()->mimeData()->hasImage(); }));
    }
    // "Save As..." under the given name, answered in the dialog.
    void SaveAs(const QString& target)
    {
        AnswerNextDialog<QFileDialog>([target](QFileDialog* dialog) {
            dialog->selectFile(target);
            static_cast<QDialog*>(dialog)->accept();
        });
        MainWindow().SaveAsItem->trigger();
    }

    // The mark shown, its corner on the middle of the view (over the
    // photo's lower right), and applied at full size.
    void ApplyAtFullSizeOverTheLowerRight()
    {
        MainWindow().ShowOrHideMarkItem->trigger();
        TMarkWindow& mark = program->MarkWindow();
        ASSERT_TRUE(WaitUntil([&] { return mark.isVisible(); }));
        const QPoint at = View().mapToGlobal(QPoint(View().width() / 2, View().height() / 2));
        mark.move(at);
        ASSERT_TRUE(WaitUntil([&] { return ScreenPositionOf(mark) == at; }));
        MainWindow().ApplyMarkAtFullSizeItem->trigger();
        ASSERT_TRUE(messages->messages.isEmpty()) << messages->messages.join(u' ').toStdString();
    }
    // The mean difference of the colour channels of two pictures of one size.
    [[nodiscard]] static double MeanDifference(const QImage& a, const QImage& b)
    {
        double sum = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y);
                const QRgb q = b.pixel(x, y);
                sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
            }
        return sum / (3.0 * a.width() * a.height());
    }


    QTemporaryDir dir;
    QString photo;
};

TEST_F(PhotoData, AMarkedCopyOfAPhotoLyingOnItsSideIsUprightWithTheCameraDateAndCopyright)
{
    ASSERT_EQ(Shown(), QSize(64, 96)) << "the photo stands upright in the view";
    EXPECT_TRUE(MainWindow().windowTitle().startsWith(QStringLiteral("64x96 ")))
        << MainWindow().windowTitle().toStdString();

    // Shown at half size and marked: the copy is 32 x 48, then turned.
    View().SetZoomPercent(50);
    MainWindow().ShowOrHideMarkItem->trigger();
    ASSERT_TRUE(WaitUntil([&] { return program->MarkWindow().isVisible(); }));
    QTest::qWait(300); // the compositor shows the mark
    MainWindow().ApplyMarkToImageItem->trigger();
    ASSERT_EQ(MainWindow().UndoStore.Count(), 1);
    ASSERT_EQ(Shown(), QSize(32, 48));
    MainWindow().RotateRightItem->trigger();
    ASSERT_EQ(Shown(), QSize(48, 32));
    MainWindow().SaveItem->trigger();

    const QString copy = dir.filePath(QStringLiteral("photo[1].jpg"));
    const QJsonObject tags = ExifToolTags(copy);
    ASSERT_FALSE(tags.isEmpty()) << "the copy is written beside the photo";
    EXPECT_EQ(tags[u"IFD0:Make"].toString(), QStringLiteral("Quillo"));
    EXPECT_EQ(tags[u"ExifIFD:DateTimeOriginal"].toString(), QStringLiteral("2021:06:15 10:30:00"));
    EXPECT_EQ(tags[u"IFD0:Copyright"].toString(), kCopyright);
    EXPECT_EQ(tags[u"IPTC:CopyrightNotice"].toString(), kCopyright);
    EXPECT_EQ(tags[u"IFD0:Orientation"].toInt(), 1);
    EXPECT_EQ(tags[u"ExifIFD:ExifImageWidth"].toInt(), 48);
    EXPECT_EQ(tags[u"ExifIFD:ExifImageHeight"].toInt(), 32);
    EXPECT_EQ(ExifToolBinary(tags, QStringLiteral("ICC_Profile:ICC_Profile")),
              FileBytes(TestData(QStringLiteral("photo/profile.icc"))));
    const QByteArray thumbnail = FileBytes(TestData(QStringLiteral("photo/thumbnail.jpg")));
    ASSERT_FALSE(thumbnail.isEmpty());
    EXPECT_FALSE(FileBytes(copy).contains(thumbnail)) << "the unmarked thumbnail never travels in a marked copy";
    EXPECT_EQ(QImage(copy).size(), QSize(48, 32));
}

// The full-size apply keeps the photo's own size, and the photo's data
// travels with the copy. With nothing but full-size applies on the photo,
// "Save" lays the marks again in the photo's own blocks: the copy keeps the
// photo lying on its side with its orientation tag, and the pixels away
// from the marks are the photo's own.
TEST_F(PhotoData, ACopyMarkedAtFullSizeKeepsThePhotosSizeDataAndBlocks)
{
    ASSERT_EQ(Shown(), QSize(64, 96));
    const QImage before = View().Picture().Bitmap().Image();
    ApplyAtFullSizeOverTheLowerRight();
    ASSERT_EQ(MainWindow().UndoStore.Count(), 1);
    ASSERT_EQ(Shown(), QSize(64, 96));
    ASSERT_NE(View().Picture().Bitmap().Image(), before) << "the mark was laid on the photo";
    const QImage onShow = View().Picture().Bitmap().Image().convertToFormat(QImage::Format_RGB32);
    MainWindow().SaveItem->trigger();

    const QString copy = dir.filePath(QStringLiteral("photo[1].jpg"));
    const QJsonObject tags = ExifToolTags(copy);
    ASSERT_FALSE(tags.isEmpty());
    EXPECT_EQ(tags[u"IFD0:Make"].toString(), QStringLiteral("Quillo"));
    EXPECT_EQ(tags[u"ExifIFD:DateTimeOriginal"].toString(), QStringLiteral("2021:06:15 10:30:00"));
    EXPECT_EQ(tags[u"IFD0:Copyright"].toString(), kCopyright);
    EXPECT_EQ(tags[u"IFD0:Orientation"].toInt(), 6);
    EXPECT_EQ(tags[u"ExifIFD:ExifImageWidth"].toInt(), 96);
    EXPECT_EQ(tags[u"ExifIFD:ExifImageHeight"].toInt(), 64);
    EXPECT_EQ(ExifToolBinary(tags, QStringLiteral("ICC_Profile:ICC_Profile")),
              FileBytes(TestData(QStringLiteral("photo/profile.icc"))));
    EXPECT_FALSE(FileBytes(copy).contains(FileBytes(TestData(QStringLiteral("photo/thumbnail.jpg")))));
    const QImage saved = UprightImage(copy).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(saved.size(), QSize(64, 96));
    // Far from the mark (its corner at the photo's middle), pixel for pixel
    // the photo's own; a copy encoded whole would differ everywhere.
    const QImage original = UprightImage(photo).convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ(saved.pixel(x, y), original.pixel(x, y)) << x << ", " << y;
    EXPECT_LT(MeanDifference(saved, onShow), 4.0) << "the copy shows what the window showed";
}

// Anything but full-size applies on the photo, and "Save" writes the
// pixels on show as before: a turn, or an undo of the apply, never comes
// back as the marks laid in the file's blocks.
struct AfterApplyCase {
    const char* what;
    QAction* TMainWindow::*item;
};
void PrintTo(const AfterApplyCase& c, std::ostream* out) { *out << c.what; }

class PhotoDataAfterApply : public PhotoData, public testing::WithParamInterface<AfterApplyCase> {};

TEST_P(PhotoDataAfterApply, IsSavedFromThePixelsOnShow)
{
    ApplyAtFullSizeOverTheLowerRight();
    (MainWindow().*GetParam().item)->trigger();
    const QImage onShow = View().Picture().Bitmap().Image().convertToFormat(QImage::Format_RGB32);
    MainWindow().SaveItem->trigger();

    const QString copy = dir.filePath(QStringLiteral("photo[1].jpg"));
    EXPECT_EQ(ExifToolTags(copy)[u"IFD0:Orientation"].toInt(), 1) << "written upright from the pixels";
    const QImage saved = UprightImage(copy).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(saved.size(), onShow.size());
    EXPECT_LT(MeanDifference(saved, onShow), 4.0) << "the copy shows what the window showed";
}

INSTANTIATE_TEST_SUITE_P(Changes, PhotoDataAfterApply,
                         testing::Values(AfterApplyCase{"turned", &TMainWindow::RotateRightItem},
                                         AfterApplyCase{"undone", &TMainWindow::UndoItem}),
                         [](const testing::TestParamInfo<AfterApplyCase>& info) {
                             return info.param.item == &TMainWindow::UndoItem ? "Undone" : "Turned";
                         });

TEST_F(PhotoData, WithTheMetadataPolicyNoneOnlyTheProfileIsLeft)
{
    ASSERT_TRUE(MainWindow().CommandMenu->actions().contains(MainWindow().PublishSettingsItem))
        << "the item shows in the menu";
    ChoosePublishSettings([](TPublishDialog* dialog) {
        auto* metadata = dialog->findChild<QComboBox*>(QStringLiteral("Metadata"));
        ASSERT_TRUE(metadata);
        EXPECT_EQ(metadata->currentText(), QStringLiteral("Without location and serial numbers")) << "at start";
        metadata->setCurrentText(QStringLiteral("None"));
    });
    Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(messages->FirstLines(), QStringList{dir.filePath(QStringLiteral("photo[1].jpg"))});

    const QJsonObject tags = ExifToolTags(dir.filePath(QStringLiteral("photo[1].jpg")));
    ASSERT_FALSE(tags.isEmpty());
    EXPECT_EQ(ExifToolBinary(tags, QStringLiteral("ICC_Profile:ICC_Profile")),
              FileBytes(TestData(QStringLiteral("photo/profile.icc"))));
    for (const char* group : {"IFD0", "ExifIFD", "GPS", "IFD1", "IPTC", "XMP-dc", "XMP-xmp"})
        EXPECT_FALSE(HasGroup(tags, QString::fromLatin1(group))) << group << " left in the copy";
}

TEST_F(PhotoData, SaveCopiesByThePublishSettingsThatTheDialogShowsTheNextCopyOf)
{
    const QString web = dir.filePath(QStringLiteral("web"));
    ChoosePublishSettings([&](TPublishDialog* dialog) {
        auto* next = dialog->findChild<QLabel*>(QStringLiteral("NextCopy"));
        ASSERT_TRUE(next);
        EXPECT_EQ(next->text(), QStringLiteral("Next copy: ") + dir.filePath(QStringLiteral("photo[1].jpg")) +
                                    QStringLiteral(", 64 x 96, JPEG Image"));
        dialog->findChild<QComboBox*>(QStringLiteral("Where"))->setCurrentIndex(1);
        dialog->findChild<QLineEdit*>(QStringLiteral("Folder"))->setText(web);
        dialog->findChild<QLineEdit*>(QStringLiteral("Names"))->setText(QStringLiteral("{date} {name}"));
        dialog->findChild<QComboBox*>(QStringLiteral("Size"))->setCurrentIndex(1); // the longer side
        dialog->findChild<QSpinBox*>(QStringLiteral("Side"))->setValue(48);
        dialog->findChild<QComboBox*>(QStringLiteral("Format"))->setCurrentIndex(
            dialog->findChild<QComboBox*>(QStringLiteral("Format"))->findData(QStringLiteral("png")));
        dialog->findChild<QComboBox*>(QStringLiteral("Metadata"))->setCurrentText(
            QStringLiteral("Copyright and credits only"));
        EXPECT_EQ(next->text(), QStringLiteral("Next copy: ") + web + QStringLiteral("/2021-06-15 photo.png, 32 x 48, ") +
                                    QStringLiteral("PNG Image"));
    });
    Key(Qt::Key_S, Qt::ControlModifier);
    const QString copy = web + QStringLiteral("/2021-06-15 photo.png");
    // The box before the save names the copy, its size and its format, as
    // the dialog did.
    ASSERT_EQ(messages->messages, QStringList{copy + QStringLiteral("\n32x48, PNG Image")});
    EXPECT_EQ(QImage(copy).size(), QSize(32, 48));
    const QJsonObject tags = ExifToolTags(copy);
    EXPECT_EQ(tags[u"IFD0:Copyright"].toString(), kCopyright);
    EXPECT_FALSE(tags.contains(u"IFD0:Make"));
    EXPECT_FALSE(HasGroup(tags, QStringLiteral("GPS")));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("photo[1].jpg")))) << "nothing beside the photo";
}

TEST_F(PhotoData, APublishSettingThatCannotBeUsedIsShownAndCannotBeTaken)
{
    ChoosePublishSettings([](TPublishDialog* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("Names"))->setText(QStringLiteral("{name}/{n}"));
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("NextCopy"))->text(),
                  QStringLiteral("The name pattern \"{name}/{n}\" names a folder; choose the folder as the copies' "
                                 "place."));
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        ASSERT_TRUE(buttons);
        EXPECT_FALSE(buttons->button(QDialogButtonBox::Ok)->isEnabled());
    }, false);
    EXPECT_EQ(MainWindow().PublishSettingsForCopies(), TPublishSettings{}) << "nothing was taken";
}

// Only the picture of the loaded file carries its metadata. "Replace image"
// keeps the file name, so "Save" writes beside that file, but the pasted
// picture is not its photo: no EXIF, GPS position or profile of it goes
// along. "Paste new image" and "Clear images" leave no file behind the
// picture at all.
TEST_F(PhotoData, OnlyThePictureOfTheLoadedFileCarriesItsMetadata)
{
    const QStringList photoGroups{QStringLiteral("IFD0"),   QStringLiteral("ExifIFD"), QStringLiteral("GPS"),
                                  QStringLiteral("IPTC"),   QStringLiteral("XMP-dc"),  QStringLiteral("XMP-tiff"),
                                  QStringLiteral("ICC_Profile")};
    const auto expectNoPhotoData = [&photoGroups](const QJsonObject& tags, const char* after) {
        for (const QString& group : photoGroups)
            EXPECT_FALSE(HasGroup(tags, group)) << group.toStdString() << " after " << after;
    };
    PutOnClipboard(SolidImage(20, 10, Qt::blue));
    MainWindow().PrepareMenu();
    ASSERT_TRUE(MainWindow().ReplaceImageItem->isEnabled());
    MainWindow().ReplaceImageItem->trigger();
    ASSERT_EQ(MainWindow().CurrentFileName(), photo);
    MainWindow().SaveItem->trigger();
    const QJsonObject replaced = ExifToolTags(dir.filePath(QStringLiteral("photo[1].jpg")));
    EXPECT_EQ(replaced[u"Composite:ImageSize"].toString(), QStringLiteral("20 10")) << "the replaced picture, saved";
    expectNoPhotoData(replaced, "Replace image");

    ASSERT_TRUE(DropFiles(MainWindow(), {photo}));
    MainWindow().PrepareMenu();
    ASSERT_TRUE(MainWindow().PasteNewImageItem->isEnabled());
    MainWindow().PasteNewImageItem->trigger();
    ASSERT_EQ(MainWindow().CurrentFileName(), QStringLiteral("Clipboard image"));
    const QString pasted = dir.filePath(QStringLiteral("pasted.jpg"));
    SaveAs(pasted);
    ASSERT_TRUE(QFile::exists(pasted));
    const QJsonObject pastedTags = ExifToolTags(pasted);
    EXPECT_EQ(pastedTags[u"Composite:ImageSize"].toString(), QStringLiteral("20 10")) << "the pasted picture, saved";
    expectNoPhotoData(pastedTags, "Paste new image");

    ASSERT_TRUE(DropFiles(MainWindow(), {photo}));
    Key(Qt::Key_X);
    ASSERT_TRUE(MainWindow().CurrentFileName().isEmpty());
    MainWindow().CaptureWindowItem->trigger(); // something to save: the start picture is no bitmap
    const QString captured = QStringLiteral("%1 %2").arg(Shown().width()).arg(Shown().height());
    const QString cleared = dir.filePath(QStringLiteral("cleared.png"));
    SaveAs(cleared);
    ASSERT_TRUE(QFile::exists(cleared));
    const QJsonObject clearedTags = ExifToolTags(cleared);
    EXPECT_EQ(clearedTags[u"Composite:ImageSize"].toString(), captured) << "the captured view, saved";
    expectNoPhotoData(clearedTags, "Clear images");
}
