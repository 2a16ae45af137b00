// The mark window as the program creates it: its design, menu, commands and
// the default mark, on the private X server with a window manager.
#include "MarkTestSupport.h"
#include "common/TestSupport.h"

#include "mark/PictureDialog.h"
#include "picture/io/saving.h"
#include "picture/raster/raster.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

class MarkWindow : public MarkWindowFixture, public testing::Test {
protected:
    void SetUp() override { Create(); }
    [[nodiscard]] QImage Shown() { return Image().Picture().Bitmap().Image().convertToFormat(QImage::Format_RGB32); }
};

TEST_F(MarkWindow, StartsWithTheBuiltInMarkKeyedToBlack)
{
    EXPECT_FALSE(Form().isVisible());
    EXPECT_EQ(Form().windowTitle(), QStringLiteral("Tarvik"));
    const Qt::WindowFlags flags = Form().windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(Form().parentWidget(), nullptr);
    EXPECT_TRUE(Form().AlphaBlend());
    EXPECT_EQ(Form().AlphaBlendValue(), 180);
    EXPECT_DOUBLE_EQ(Form().windowOpacity(), 180 / 255.0);

    EXPECT_EQ(ShownSize(), QSize(500, 200));
    EXPECT_EQ(Form().size(), QSize(500, 200));
    EXPECT_EQ(Image().Picture().Bitmap().PixelFormat(), pf32bit);
    EXPECT_EQ(Image().SourceBitmap().Width(), 500);
    EXPECT_TRUE(Image().Transparent());
    EXPECT_TRUE(Image().Moveable());
    EXPECT_EQ(Form().Color(), clBlack);
    EXPECT_TRUE(Form().TransparentColor());
    EXPECT_TRUE(messages.messages.isEmpty());
    EXPECT_TRUE(messages.errors.isEmpty());

    // Four colours, black at (1, 1), every fourth byte 255.
    const QImage mark = Image().Picture().Bitmap().Image();
    QSet<QRgb> colours;
    for (int y = 0; y < mark.height(); ++y)
        for (int x = 0; x < mark.width(); ++x)
            colours.insert(mark.pixel(x, y));
    EXPECT_EQ(colours, (QSet<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(255, 128, 0), qRgb(128, 128, 128)}));
    EXPECT_EQ(mark.pixel(1, 1), qRgb(0, 0, 0));

    // The shape holds the drawing and nothing of the black ground.
    const QRegion shape = Form().mask();
    for (int y = 0; y < mark.height(); y += 3)
        for (int x = 0; x < mark.width(); x += 3)
            ASSERT_EQ(shape.contains(QPoint(x, y)), mark.pixel(x, y) != qRgb(0, 0, 0)) << x << "," << y;
}

TEST_F(MarkWindow, IsAToolWindowOnTopWithoutTaskbarEntry)
{
    ShowActive();
    EXPECT_TRUE(WaitUntil([&] { return XProperty(Form(), "_NET_WM_STATE").contains("_NET_WM_STATE_ABOVE"); }))
        << XProperty(Form(), "_NET_WM_STATE").toStdString();
    const QString type = XProperty(Form(), "_NET_WM_WINDOW_TYPE");
    EXPECT_TRUE(type.contains("_NET_WM_WINDOW_TYPE_UTILITY")) << type.toStdString();
    // A utility window transient for the program's group: taskbars and
    // window switchers leave it out.
    const QString transient = XProperty(Form(), "WM_TRANSIENT_FOR");
    EXPECT_TRUE(transient.contains("window id")) << transient.toStdString();
    // 180 of 255 as the compositor reads it: a fraction of 0xFFFFFFFF.
    const QString opacity = XProperty(Form(), "_NET_WM_WINDOW_OPACITY");
    EXPECT_TRUE(opacity.contains(QString::number(qRound64(180 / 255.0 * 0xFFFFFFFFu)))) << opacity.toStdString();
}

TEST_F(MarkWindow, MenuHasTheItemsChecksAndShortcuts)
{
    QStringList captions;
    for (QAction* item : Form().TntPopupMenu1->actions())
        captions << (item->isSeparator() ? QStringLiteral("-") : item->text());
    EXPECT_EQ(captions, (QStringList{"Reduced colour depth", "Transparency", "Soft key", "AlphaBlend", "Load image",
                                     "Paste image", "-", "Save as default", "Reload default", "Close"}));
    EXPECT_FALSE(Form().Reducedepth1->isChecked());
    EXPECT_TRUE(Form().ransparent1->isChecked());
    EXPECT_TRUE(Form().Softkey1->isCheckable());
    EXPECT_FALSE(Form().Softkey1->isChecked());
    EXPECT_TRUE(Form().Alphablend1->isChecked());
    struct Item {
        QAction* item;
        QKeySequence keys;
        bool shown;
    };
    const Item items[] = {
        {Form().Close1, Qt::Key_Escape, true},
        {Form().ZoomOut1, Qt::ALT | Qt::Key_Down, false},
        {Form().ZoomIN1, Qt::ALT | Qt::Key_Up, false},
        {Form().BlendOut1, Qt::ALT | Qt::Key_Right, false},
        {Form().BlendIn1, Qt::ALT | Qt::Key_Left, false},
        {Form().Switch1, Qt::Key_Backspace, false},
        {Form().Loadimage1, QKeySequence(), true},
    };
    for (const Item& i : items) {
        EXPECT_EQ(i.item->shortcut(), i.keys) << i.item->text().toStdString();
        EXPECT_EQ(i.item->shortcutContext(), Qt::WindowShortcut);
        EXPECT_TRUE(Form().actions().contains(i.item)) << i.item->text().toStdString();
        EXPECT_EQ(Form().TntPopupMenu1->actions().contains(i.item), i.shown) << i.item->text().toStdString();
    }
}

TEST_F(MarkWindow, PopupEnablesReloadPasteAndAlphaBlendByState)
{
    QApplication::clipboard()->clear();
    Form().SetAlphaBlend(false);
    Form().TntPopupMenu1Popup();
    EXPECT_FALSE(Form().Resetdefault1->isEnabled());
    EXPECT_FALSE(Form().Pasteimage1->isEnabled());
    EXPECT_FALSE(Form().Alphablend1->isChecked());

    Form().SAve1Click();
    QApplication::clipboard()->setImage(PhotoLikeImage(20, 10));
    ASSERT_TRUE(WaitUntil([] { return QApplication::clipboard()->mimeData()->hasImage(); }));
    Form().SetAlphaBlend(true);
    Form().TntPopupMenu1Popup();
    EXPECT_TRUE(Form().Resetdefault1->isEnabled());
    EXPECT_TRUE(Form().Pasteimage1->isEnabled());
    EXPECT_TRUE(Form().Alphablend1->isChecked());
    EXPECT_TRUE(Form().Reducedepth1->isEnabled());
}

TEST_F(MarkWindow, RealKeysGrowShrinkAndFade)
{
    ShowActive();
    ASSERT_TRUE(Form().isActiveWindow());
    XKeys(QStringLiteral("alt+Down"));
    XKeys(QStringLiteral("alt+Down"));
    XKeys(QStringLiteral("alt+Down"));
    EXPECT_TRUE(WaitUntil([&] { return ShownSize() == QSize(530, 212); })) << ShownSize().width();
    EXPECT_TRUE(WaitUntil([&] { return Form().size() == QSize(530, 212); }));
    XKeys(QStringLiteral("alt+Up"));
    EXPECT_TRUE(WaitUntil([&] { return ShownSize() == QSize(520, 208); })) << ShownSize().width();
    EXPECT_EQ(Image().Zoom(), 120);

    Form().SetAlphaBlendValue(240);
    XKeys(QStringLiteral("alt+Right"));
    EXPECT_TRUE(WaitUntil([&] { return Form().AlphaBlendValue() == 250; }));
    XKeys(QStringLiteral("alt+Right"));
    XKeys(QStringLiteral("alt+Left"));
    EXPECT_TRUE(WaitUntil([&] { return Form().AlphaBlendValue() == 240; })) << Form().AlphaBlendValue();
}

struct BlendCase {
    int from;
    int direction;
    int want;
};
void PrintTo(const BlendCase& c, std::ostream* os) { *os << "alpha " << c.from << " direction " << c.direction; }

class MarkWindowBlend : public MarkWindowFixture, public testing::TestWithParam<BlendCase> {};

TEST_P(MarkWindowBlend, StaysBetweenTwentyAndTwoHundredFifty)
{
    Create();
    Form().SetAlphaBlendValue(GetParam().from);
    Form().StepBlend(GetParam().direction);
    EXPECT_EQ(Form().AlphaBlendValue(), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(Table, MarkWindowBlend,
                         testing::Values(BlendCase{180, 1, 190}, BlendCase{240, 1, 250}, BlendCase{250, 1, 250},
                                         BlendCase{244, 1, 254}, BlendCase{180, -1, 170}, BlendCase{30, -1, 20},
                                         BlendCase{20, -1, 20}, BlendCase{21, 0, 11}));

TEST_F(MarkWindow, BlendStepsCountWhileBlendingIsOff)
{
    Form().Alphablend1->trigger();
    EXPECT_FALSE(Form().AlphaBlend());
    EXPECT_DOUBLE_EQ(Form().windowOpacity(), 1.0);
    Form().BlendOut1->trigger();
    EXPECT_EQ(Form().AlphaBlendValue(), 190);
    EXPECT_DOUBLE_EQ(Form().windowOpacity(), 1.0);
    Form().Alphablend1->trigger();
    EXPECT_DOUBLE_EQ(Form().windowOpacity(), 190 / 255.0);
}

struct ShrinkCase {
    int width;
    int height;
    QSize afterShrink;
};
void PrintTo(const ShrinkCase& c, std::ostream* os) { *os << c.width << "x" << c.height; }

class MarkWindowShrink : public MarkWindowFixture, public testing::TestWithParam<ShrinkCase> {};

TEST_P(MarkWindowShrink, StopsOnceTheWidthIsSixtyFourOrLess)
{
    Create();
    QImage picture(GetParam().width, GetParam().height, QImage::Format_RGB32);
    picture.fill(qRgb(255, 255, 255));
    TBitmap bitmap;
    bitmap.SetImage(picture);
    Form().SetMarkBitmap(bitmap);
    ASSERT_EQ(ShownSize(), QSize(GetParam().width, GetParam().height));
    Form().ZoomIN1->trigger();
    EXPECT_EQ(ShownSize(), GetParam().afterShrink);
}

INSTANTIATE_TEST_SUITE_P(Table, MarkWindowShrink,
                         testing::Values(ShrinkCase{64, 150, {64, 150}}, ShrinkCase{65, 150, {61, 140}},
                                         ShrinkCase{65, 40, {55, 34}}, ShrinkCase{64, 30, {64, 30}}));

TEST_F(MarkWindow, TransparencyOffShowsTheGroundAndOnKeysItAgain)
{
    Form().ransparent1->trigger();
    EXPECT_FALSE(Image().Transparent());
    EXPECT_FALSE(Form().TransparentColor());
    EXPECT_EQ(Form().Color(), clBtnFace);
    EXPECT_TRUE(Form().mask().isEmpty());
    Form().ransparent1->trigger();
    EXPECT_TRUE(Image().Transparent());
    EXPECT_EQ(Form().Color(), clBlack);
    EXPECT_FALSE(Form().mask().contains(QPoint(1, 1)));
    EXPECT_FALSE(Form().mask().isEmpty());
}

TEST_F(MarkWindow, ReducedColourDepthDerivesBothDepthsFromTheSource)
{
    Form().ZoomOut1->trigger();
    const QImage grown = Shown();
    Form().Reducedepth1->trigger();
    EXPECT_EQ(Image().Color_Depth(), pf8bit);
    EXPECT_EQ(Image().Picture().Bitmap().PixelFormat(), pf8bit);
    EXPECT_EQ(Image().Picture().Bitmap().Image().format(), QImage::Format_Indexed8);
    EXPECT_EQ(ShownSize(), QSize(510, 204));
    EXPECT_EQ(Image().SourceBitmap().PixelFormat(), pf32bit);
    EXPECT_FALSE(Form().mask().contains(QPoint(1, 1)));
    Form().Reducedepth1->trigger();
    EXPECT_EQ(Image().Picture().Bitmap().PixelFormat(), pfDevice);
    EXPECT_EQ(Shown(), grown);
}

TEST_F(MarkWindow, EscHidesAndShowingAgainKeepsEverything)
{
    ShowActive();
    Form().ZoomOut1->trigger();
    Form().SetAlphaBlendValue(200);
    XKeys(QStringLiteral("Escape"));
    EXPECT_TRUE(WaitUntil([&] { return !Form().isVisible(); }));
    Form().show();
    EXPECT_EQ(ShownSize(), QSize(510, 204));
    EXPECT_EQ(Form().AlphaBlendValue(), 200);
}

TEST_F(MarkWindow, SaveAsDefaultThenReloadKeepsTheShownMark)
{
    // A photo-like mark, grown and reduced to 8 bits, is what gets stored.
    TBitmap photo;
    photo.SetImage(PhotoLikeImage(500, 200));
    Form().SetMarkBitmap(photo);
    Form().ZoomOut1->trigger();
    Form().Reducedepth1->trigger();
    const QImage stored = Shown();
    Form().SAve1->trigger();
    ASSERT_TRUE(messages.errors.isEmpty()) << messages.errors.join(' ').toStdString();
    const QString file = QDir(folders.program).filePath(QStringLiteral("default.png"));
    ASSERT_TRUE(QFileInfo(file).isFile());
    EXPECT_FALSE(QFileInfo::exists(QDir(folders.data).filePath(QStringLiteral("default.png"))));

    // Full colour again: the shown mark differs from the stored one.
    Form().Reducedepth1->trigger();
    ASSERT_NE(Shown(), stored);

    // Reloading keeps the present size and makes the stored picture the
    // source, so growing now resamples the stored picture.
    Form().Resetdefault1->trigger();
    EXPECT_EQ(ShownSize(), QSize(510, 204));
    EXPECT_EQ(Image().SourceBitmap().Width(), 510);
    EXPECT_EQ(Shown(), stored);
    Form().ZoomOut1->trigger();
    EXPECT_EQ(ShownSize(), QSize(520, 208));
    EXPECT_TRUE(messages.errors.isEmpty());
}

TEST_F(MarkWindow, SaveAsDefaultFallsBackToTheDataFolder)
{
    // A program folder that cannot be written (here: one that does not exist).
    QDir(folders.program).removeRecursively();
    form.reset();
    Create();
    Form().ZoomOut1->trigger();
    const QImage stored = Shown();
    Form().SAve1->trigger();
    ASSERT_TRUE(messages.errors.isEmpty()) << messages.errors.join(' ').toStdString();
    const QString file = QDir(folders.data).filePath(QStringLiteral("default.png"));
    EXPECT_TRUE(QFileInfo(file).isFile());
    EXPECT_EQ(Form().DefaultMarkFile(), file);

    // The next start reads it.
    form.reset();
    Create();
    EXPECT_EQ(ShownSize(), QSize(500, 200)); // a larger default takes the built-in mark's longer side
    EXPECT_EQ(Image().SourceBitmap().Width(), 510);
}

TEST_F(MarkWindow, UnwritableDefaultShowsTheMessageAndKeepsTheMark)
{
    // The target name is taken by a folder: the file cannot be created.
    ASSERT_TRUE(QDir(folders.program).mkpath(QStringLiteral("default.png/inside")));
    const QImage before = Shown();
    Form().SAve1->trigger();
    ASSERT_EQ(messages.errors.size(), 1);
    EXPECT_EQ(Shown(), before);
}

struct LoadCase {
    int width;
    int height;
    QSize shown;
};
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.width << "x" << c.height; }

class MarkWindowLoad : public MarkWindowFixture, public testing::TestWithParam<LoadCase> {};

TEST_P(MarkWindowLoad, LargerPicturesTakeTheLongerSideOfTheShownMark)
{
    Create();
    const LoadCase c = GetParam();
    const QString name = WritePicture(QStringLiteral("load.png"), c.width, c.height);
    Form().LoadMark(name);
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(' ').toStdString();
    EXPECT_EQ(Image().SourceBitmap().Width(), c.width);
    EXPECT_EQ(Image().SourceBitmap().Height(), c.height);
    EXPECT_EQ(ShownSize(), c.shown);
    EXPECT_EQ(Form().size(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Table, MarkWindowLoad,
                         testing::Values(LoadCase{1000, 300, {500, 150}}, LoadCase{100, 50, {100, 50}},
                                         LoadCase{400, 400, {500, 500}}, LoadCase{500, 200, {500, 200}},
                                         LoadCase{200, 600, {167, 500}}));

TEST_F(MarkWindow, UnreadableFileShowsItsMessageAndLeavesTheMark)
{
    const QString name = temp.filePath(QStringLiteral("broken.png"));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\x89PNG\r\n\x1a\nthis is not a picture");
    file.close();
    const QImage before = Shown();
    const QImage source = Image().SourceBitmap().Image();
    Form().Dispatch().Run([&] { Form().LoadMark(name); });
    ASSERT_EQ(messages.errors.size(), 1);
    EXPECT_FALSE(messages.errors.first().isEmpty());
    EXPECT_EQ(Shown(), before);
    EXPECT_EQ(Image().SourceBitmap().Image(), source);
    EXPECT_EQ(Form().size(), QSize(500, 200));
}

TEST_F(MarkWindow, UnreadableDefaultAtStartKeepsTheBuiltInMark)
{
    QFile file(QDir(folders.program).filePath(QStringLiteral("default.png")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a png");
    file.close();
    form.reset();
    Create();
    EXPECT_EQ(messages.errors.size(), 1);
    EXPECT_EQ(ShownSize(), QSize(500, 200));
    EXPECT_EQ(Shown().pixel(1, 1), qRgb(0, 0, 0));
}

TEST_F(MarkWindow, PasteImageTakesTheClipboardPicture)
{
    QApplication::clipboard()->setImage(PhotoLikeImage(1000, 300));
    ASSERT_TRUE(WaitUntil([] { return QApplication::clipboard()->mimeData()->hasImage(); }));
    Form().Pasteimage1->trigger();
    EXPECT_EQ(Image().SourceBitmap().Width(), 1000);
    EXPECT_EQ(ShownSize(), QSize(500, 150));

    QApplication::clipboard()->clear();
    ASSERT_TRUE(WaitUntil([] { return !QApplication::clipboard()->mimeData()->hasImage(); }));
    Form().Pasteimage1Click();
    EXPECT_EQ(ShownSize(), QSize(500, 150));
}

TEST_F(MarkWindow, LoadImageDialogFiltersPreviewsAndLoads)
{
    const QString name = WritePicture(QStringLiteral("chosen.png"), 100, 50);
    QStringList filters;
    QString folder;
    bool previewed = false;
    bool previewPending = false;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(WaitUntil([&] { return Form().OPD1 && Form().OPD1->isVisible(); }));
        TTntOpenPictureDialog* dialog = Form().OPD1;
        filters = dialog->nameFilters();
        folder = dialog->directory().absolutePath();
        // The preview is made elsewhere: the dialog goes on at once.
        dialog->ShowPreview(name);
        previewPending = dialog->PreviewPending();
        dialog->selectFile(name);
        static_cast<QDialog*>(dialog)->accept(); // the file dialog checks the name
    });
    Form().Loadimage1->trigger();
    ASSERT_NE(Form().OPD1, nullptr);
    EXPECT_TRUE(previewPending);
    Form().OPD1->ShowPreview(name);
    EXPECT_TRUE(WaitUntil([&] { return !Form().OPD1->PreviewPending(); }, 20000));
    previewed = !Form().OPD1->Preview()->pixmap().isNull();
    ASSERT_EQ(filters.size(), 8);
    EXPECT_EQ(filters.first(),
              QStringLiteral("All images(*.bmp,*.jpg,*.png,*.gif,*.tga,*.jp2,*.emf) "
                             "(*.bmp *.jpg *.png *.gif *.tga *.jp2 *.emf)"));
    EXPECT_EQ(filters.last(), QStringLiteral("Enh Metafile (*.emf) (*.emf)"));
    EXPECT_EQ(folder, QDir(folders.program).absolutePath());
    EXPECT_TRUE(previewed);
    EXPECT_EQ(ShownSize(), QSize(100, 50));
    EXPECT_TRUE(messages.errors.isEmpty());
}

TEST_F(MarkWindow, LoadImageIgnoresCancelAndUnknownExtensions)
{
    const QString unknown = temp.filePath(QStringLiteral("notes.txt"));
    QFile file(unknown);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("text");
    file.close();
    for (const bool accept : {false, true}) {
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(WaitUntil([&] { return Form().OPD1 && Form().OPD1->isVisible(); }));
            Form().OPD1->ShowPreview(unknown);
            EXPECT_TRUE(Form().OPD1->Preview()->pixmap().isNull());
            Form().OPD1->selectFile(unknown);
            if (accept)
                static_cast<QDialog*>(Form().OPD1)->accept();
            else
                Form().OPD1->reject();
        });
        Form().Loadimage1->trigger();
        EXPECT_EQ(ShownSize(), QSize(500, 200));
    }
    EXPECT_TRUE(messages.errors.isEmpty());
    EXPECT_TRUE(messages.messages.isEmpty());
}
