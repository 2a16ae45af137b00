// "Apply mark at full size" with the real mark window over the picture: it
// agrees with what the screen apply burns in, keeps the picture's size in the
// fitted view, and the loop of place, apply, save and next file runs from
// the mark window's keys.
#include "AppPictures.h"
#include "AppTestSupport.h"
#include "common/PixelDifference.h"
#include "common/TestSupport.h"
#include "common/XInput.h"

#include "app/BatchProgress.h"
#include "app/PublishDialog.h"
#include "common/ExifTool.h"
#include "compose/MarkPlacement.h"
#include "compose/MarkedCopy.h"
#include "compose/TextMark.h"
#include "mark/MarkWindow.h"
#include "mark/MarkImage.h"
#include "picture/formats/PngWriter.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// A 300x120 logo with its own alpha: an antialiased white disc, an orange
// band at alpha 150 and a faint blue bar on a transparent ground.
[[nodiscard]] QImage AlphaLogo()
{
    QImage logo(300, 120, QImage::Format_ARGB32_Premultiplied);
    logo.fill(Qt::transparent);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(10.5, 10.5, 99, 99));
    painter.setBrush(QColor(255, 128, 0, 150));
    painter.drawRect(QRectF(120, 30, 110, 60));
    painter.setBrush(QColor(0, 0, 255, 60));
    painter.drawRect(QRectF(240, 10, 50, 100));
    painter.end();
    return logo.convertToFormat(QImage::Format_ARGB32);
}

[[nodiscard]] int ChangedPixels(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    int changed = 0;
    for (int j = 0; j < x.height(); ++j)
        for (int i = 0; i < x.width(); ++i)
            if (x.pixel(i, j) != y.pixel(i, j))
                ++changed;
    return changed;
}

// The bounding box of the pure red pixels.
[[nodiscard]] QRect RedBox(const QImage& picture)
{
    const QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
    QRect box;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        int first = -1;
        int last = -1;
        for (int x = 0; x < pixels.width(); ++x)
            if (qRed(row[x]) > 200 && qGreen(row[x]) < 60 && qBlue(row[x]) < 60) {
                if (first < 0)
                    first = x;
                last = x;
            }
        if (first >= 0)
            box |= QRect(first, y, last - first + 1, 1);
    }
    return box;
}

void XKey(const char* keys) { XKeys(QString::fromLatin1(keys)); }

// Checks that each edge of box (picture pixels) lies within half a view pixel
// of where the view showed it (exact, in picture pixels), or within half a
// picture pixel where a picture pixel is larger than a view pixel: no edge
// can lie closer than that.
void ExpectWithinHalfAViewPixel(const QRect& box, const QRectF& exact, double picturePixelsPerViewPixel)
{
    const double allowed = 0.5 * std::max(1.0, picturePixelsPerViewPixel) + 1e-9;
    EXPECT_LE(std::abs(box.left() - exact.left()), allowed) << "left " << box.left() << " for " << exact.left();
    EXPECT_LE(std::abs(box.top() - exact.top()), allowed) << "top " << box.top() << " for " << exact.top();
    EXPECT_LE(std::abs(box.left() + box.width() - exact.right()), allowed)
        << "right " << box.left() + box.width() << " for " << exact.right();
    EXPECT_LE(std::abs(box.top() + box.height() - exact.bottom()), allowed)
        << "bottom " << box.top() + box.height() << " for " << exact.bottom();
}
} // namespace

class FullSizeApply : public ProgramFixtureBase, public testing::Test {
protected:
    void SetUp() override
    {
        ShowActive();
        // 700 x 500 at 100 %: centred in the 800 x 600 view at (50, 50).
        original = PhotoLikeImage(700, 500);
        ShowInView(original);
        MainWindow().ShowOrHideMark();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Mark()));
        PlaceMark({100, 150});
    }
    // Moves the mark window's corner to a point of the view and waits until
    // the compositor shows it there.
    void PlaceMark(QPoint inView)
    {
        const QPoint at = View().mapToGlobal(inView);
        Mark().move(at);
        WaitUntil([&] { return Mark().pos() == at && ScreenPositionOf(Mark()) == at; });
        QTest::qWait(300);
    }
    [[nodiscard]] QString WriteLogo()
    {
        const QString name = dir.filePath(QStringLiteral("logo.png"));
        QFile file(name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        WritePng(AlphaLogo(), {}, file);
        return name;
    }

    QTemporaryDir dir;
    QImage original;
};

struct MarkKindCase {
    const char* what;
    bool ownAlpha;
};

void PrintTo(const MarkKindCase& c, std::ostream* out) { *out << c.what; }

class BothApplies : public FullSizeApply, public testing::WithParamInterface<MarkKindCase> {};

TEST_P(BothApplies, AgreeAtEveryPixelAtOneHundredPercent)
{
    if (GetParam().ownAlpha) {
        Mark().LoadMark(WriteLogo());
        ASSERT_TRUE(Mark().MarkImage->SourceBitmap().HasAlphaChannel());
        PlaceMark({100, 150});
    }
    ASSERT_EQ(Mark().MarkImage->Picture().Width(), Mark().MarkImage->SourceBitmap().Width())
        << "the mark is shown at its own size";
    MainWindow().ApplyMarkToImage();
    const QImage fromScreen = Result();
    MainWindow().Undo();
    ASSERT_EQ(WorstChannelDifference(Result(), original), 0);
    ASSERT_EQ(MainWindow().UndoStore.Count(), 0);

    MainWindow().ApplyMarkAtFullSize();
    const QImage computed = Result();
    EXPECT_EQ(MainWindow().UndoStore.Count(), 1) << "one undo entry";
    EXPECT_GT(ChangedPixels(computed, original), 5000) << "the mark is in the picture";
    QPoint where;
    EXPECT_LE(WorstChannelDifference(computed, fromScreen, &where), 2) << "at " << where.x() << "," << where.y();
}

INSTANTIATE_TEST_SUITE_P(Marks, BothApplies,
                         testing::Values(MarkKindCase{"the built-in mark, keyed and blended", false},
                                         MarkKindCase{"a mark with its own alpha", true}));

TEST_F(FullSizeApply, KeepsThePictureAndTheViewAtAnyZoomAndUndoesInOneStep)
{
    UseRedBlockMark({120, 60});
    View().SetZoomPercent(150);
    View().ScrollHorz(-40);
    View().ScrollVert(25);
    PlaceMark({60, 90});
    const TRect viewRect = View().ViewRect();
    MainWindow().ApplyMarkAtFullSize();
    EXPECT_EQ(Result().size(), QSize(700, 500));
    EXPECT_EQ(View().ZoomPercent(), 150);
    EXPECT_EQ(View().ViewRect(), viewRect) << "the offsets stay: the mark lies over the same place";
    EXPECT_EQ(MainWindow().UndoStore.Count(), 1);
    // A view pixel is two thirds of a picture pixel, counted from the
    // picture's corner where the view shows it.
    const double scale = 700.0 / viewRect.Width();
    const QRectF exact(QPointF(60 - viewRect.Left, 90 - viewRect.Top) * scale, QSizeF(120, 60) * scale);
    ExpectWithinHalfAViewPixel(RedBox(Result()), exact, scale);
    MainWindow().Undo();
    EXPECT_EQ(WorstChannelDifference(Result(), original), 0);
    EXPECT_EQ(MainWindow().UndoStore.Count(), 0);
}

TEST_F(FullSizeApply, MarkBesideThePictureSaysSoAndChangesNothing)
{
    // Right of the view, beside the main window.
    PlaceMark({View().width() + 20, 0});
    ASSERT_GE(View().mapFromGlobal(Mark().MarkScreenRect().topLeft()).x(), View().width()) << "the mark lies beside";
    MainWindow().ApplyMarkAtFullSize();
    EXPECT_EQ(messages->messages, QStringList{QStringLiteral("The mark does not lie over the picture.")});
    EXPECT_EQ(MainWindow().UndoStore.Count(), 0);
    EXPECT_EQ(WorstChannelDifference(Result(), original), 0);
}

// A 1600 x 1200 picture at 100 % in the 800 x 600 view: its middle shows,
// the rest lies beside the window and under the status line, unseen.
class LargePictureAtFullView : public FullSizeApply {
protected:
    void SetUp() override
    {
        FullSizeApply::SetUp();
        file = WritePictureFile(dir.filePath(QStringLiteral("large.png")), SolidImage(1600, 1200, Qt::darkGray));
        ASSERT_TRUE(DropFiles(MainWindow(), {file}));
        ASSERT_EQ(View().ViewRect(), (TRect{-400, -300, 1200, 900}));
        unmarked = Result().convertToFormat(QImage::Format_RGB32);
        UseRedBlockMark({100, 50});
    }
    QString file;
    QImage unmarked;
};

TEST_F(LargePictureAtFullView, AMarkBesideTheWindowOverThePictureOutOfViewIsNotBurntIn)
{
    // Right of the view, where the picture goes on unseen.
    PlaceMark({830, 200});
    MainWindow().ApplyMarkAtFullSize();
    EXPECT_EQ(messages->messages, QStringList{QStringLiteral("The mark does not lie over the picture.")});
    EXPECT_EQ(MainWindow().UndoStore.Count(), 0);
    EXPECT_EQ(ChangedPixels(Result(), unmarked), 0);
    MainWindow().PrepareMenu();
    EXPECT_FALSE(MainWindow().ApplyMarkToAllFilesItem->isEnabled()) << "no placement to carry to the files";
}

TEST_F(LargePictureAtFullView, OnlyThePartOfTheMarkSeenOverThePictureIsBurntIn)
{
    // 30 of its 50 rows hang below the view, over the status line.
    PlaceMark({300, 580});
    MainWindow().PrepareMenu();
    EXPECT_TRUE(MainWindow().ApplyMarkToAllFilesItem->isEnabled());
    MainWindow().ApplyMarkAtFullSize();
    EXPECT_TRUE(messages->messages.isEmpty()) << messages->messages.join(u' ').toStdString();
    // View (300, 580) is picture (700, 880); the view ends at picture row 900.
    EXPECT_EQ(RedBox(Result()), QRect(700, 880, 100, 20));
    EXPECT_EQ(ChangedPixels(Result(), unmarked), 100 * 20);
}

TEST_F(FullSizeApply, AMarkThatItsKeyEmptiesIsRefusedByEveryApply)
{
    // A solid red block keyed by its own colour: nothing of it would show.
    QImage block(120, 60, QImage::Format_RGB32);
    block.fill(qRgb(255, 0, 0));
    TBitmap red;
    red.SetImage(block);
    Mark().SetMarkBitmap(red);
    ASSERT_TRUE(Mark().TransparencyItem->isChecked());
    PlaceMark({100, 150});
    const QString refusal = QStringLiteral(
        "The key colour #FF0000 leaves nothing of the mark; switch off \"Transparency\" in the mark's menu");
    MainWindow().ApplyMarkAtFullSize();
    MainWindow().ApplyMarkToImage();
    EXPECT_EQ(messages->messages, (QStringList{refusal, refusal}));
    EXPECT_EQ(MainWindow().UndoStore.Count(), 0);
    EXPECT_EQ(WorstChannelDifference(Result(), original), 0);
}

TEST_F(FullSizeApply, TheStatusLineSaysWhatEachApplyDid)
{
    UseRedBlockMark({120, 60});
    PlaceMark({100, 150});
    MainWindow().ApplyMarkAtFullSize();
    EXPECT_EQ(MainWindow().StatusText(), QStringLiteral("Mark applied at full size")) << "shown at its own size";
    MainWindow().Undo();

    // At 20 % the 120-pixel mark covers 600 picture pixels: five times its own.
    View().SetZoomPercent(20);
    PlaceMark({View().ViewRect().Left + 10, View().ViewRect().Top + 10});
    MainWindow().ApplyMarkAtFullSize();
    EXPECT_EQ(MainWindow().StatusText(),
              QStringLiteral("Mark applied at full size. The mark is enlarged 5.0x; load a larger mark for a sharper "
                             "result"));
    MainWindow().Undo();

    View().SetZoomPercent(100);
    PlaceMark({100, 150});
    MainWindow().ApplyMarkToImage();
    EXPECT_EQ(MainWindow().StatusText(), QStringLiteral("Mark applied at screen size: the picture is now 700x500"));
    MainWindow().CaptureWindow();
    EXPECT_EQ(MainWindow().StatusText(), QStringLiteral("Window captured: the picture is now 800x600"));
}

TEST_F(FullSizeApply, FollowsApplyInTheMenuWithShiftAAndTheSameRule)
{
    QStringList captions;
    for (QAction* item : MainWindow().CommandMenu->actions())
        captions << item->text();
    const qsizetype apply = captions.indexOf(QStringLiteral("Apply mark to image"));
    ASSERT_GE(apply, 0);
    EXPECT_EQ(captions.value(apply + 1), QStringLiteral("Apply mark at full size"));
    EXPECT_EQ(MainWindow().ApplyMarkAtFullSizeItem->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_A));
    MainWindow().PrepareMenu();
    EXPECT_TRUE(MainWindow().ApplyMarkAtFullSizeItem->isEnabled());
    MainWindow().ShowOrHideMark();
    MainWindow().PrepareMenu();
    EXPECT_FALSE(MainWindow().ApplyMarkAtFullSizeItem->isEnabled()) << "a hidden mark disables both applies";
    EXPECT_FALSE(MainWindow().ApplyMarkToImageItem->isEnabled());
}

TEST_F(FullSizeApply, InTheFittedViewMarksTheWholePictureWhereTheMarkWasSeenAndSavesIt)
{
    // A 4000 x 3000 picture file, fitted into the 800 x 600 view: five
    // picture pixels to a view pixel. The mark is an opaque red block.
    const QString file = WritePictureFile(dir.filePath(QStringLiteral("photo.png")),
                                          SolidImage(4000, 3000, QColor(90, 110, 130)));
    ASSERT_TRUE(DropFiles(MainWindow(), {file}));
    ASSERT_EQ(MainWindow().CurrentFileName(), file);
    UseRedBlockMark({200, 80});
    ShowActive();
    XKey("p");
    ASSERT_TRUE(WaitUntil([&] { return View().Proportional(); }));
    ASSERT_EQ(View().ViewWidth(), 800);
    PlaceMark({237, 181});
    XKey("shift+a");
    ASSERT_TRUE(WaitUntil([&] { return MainWindow().UndoStore.Count() == 1; }, 10000));
    EXPECT_TRUE(View().Proportional());
    XKey("ctrl+s");
    const QString saved = QFileInfo(file).absoluteDir().filePath(QStringLiteral("photo[1].png"));
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo(saved).size() > 0; }, 20000)) << messages->messages.join(' ').toStdString();

    const QImage onDisk(saved);
    ASSERT_EQ(onDisk.size(), QSize(4000, 3000));
    const QRect marked = RedBox(onDisk);
    // Where the X server shows the mark, in the view, then in the picture.
    const QPoint seen = View().mapFromGlobal(ScreenPositionOf(Mark())) - QPoint(View().ViewRect().Left, View().ViewRect().Top);
    ExpectWithinHalfAViewPixel(marked, QRectF(QPointF(seen) * 5, QSizeF(200, 80) * 5), 5);
}

TEST_F(FullSizeApply, KeysPressedInTheMarkWindowActOnTheMainWindow)
{
    const QString first = WritePictureFile(dir.filePath(QStringLiteral("a.png")), SolidImage(700, 500, Qt::darkCyan));
    const QString second = WritePictureFile(dir.filePath(QStringLiteral("b.png")), SolidImage(700, 500, Qt::darkRed));
    ASSERT_TRUE(DropFiles(MainWindow(), {first, second}));
    ASSERT_EQ(MainWindow().FileIndex(), 0);
    const QImage unmarked = Result().convertToFormat(QImage::Format_RGB32);
    PlaceMark({100, 150});
    MainWindow().SwitchToMarkWindow();
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &Mark(); }));

    XKey("shift+a");
    ASSERT_TRUE(WaitUntil([&] { return MainWindow().UndoStore.Count() == 1; }));
    EXPECT_GT(ChangedPixels(Result(), unmarked), 1000);
    XKey("ctrl+z");
    ASSERT_TRUE(WaitUntil([&] { return MainWindow().UndoStore.Count() == 0; }));
    EXPECT_EQ(ChangedPixels(Result(), unmarked), 0);
    XKey("a");
    ASSERT_TRUE(WaitUntil([&] { return MainWindow().UndoStore.Count() == 1; }, 5000));
    XKey("ctrl+s");
    EXPECT_TRUE(WaitUntil([&] { return QFile::exists(dir.filePath(QStringLiteral("a[1].png"))); }, 10000));
    XKey("Next");
    EXPECT_TRUE(WaitUntil([&] { return MainWindow().FileIndex() == 1; }));
    XKey("Home");
    EXPECT_TRUE(WaitUntil([&] { return MainWindow().FileIndex() == 0; }));
    XKey("End");
    EXPECT_TRUE(WaitUntil([&] { return MainWindow().FileIndex() == 1; }));
    XKey("Prior");
    EXPECT_TRUE(WaitUntil([&] { return MainWindow().FileIndex() == 0; }));
    EXPECT_EQ(QApplication::activeWindow(), &Mark()) << "the mark window keeps the focus for the next placement";
}


// The batch from the keyboard: every file of the list gets the mark where it
// lies over the picture on show, relative to each picture's size, in copies
// beside them; a damaged file is listed and skipped; the picture on show, the
// undo store and the list stay.
TEST_F(FullSizeApply, CtrlShiftAMarksEveryFileOfTheListInCopiesAndLeavesThePictureOnShow)
{
    const QString folder = dir.filePath(QStringLiteral("shoot"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString a = WritePictureFile(folder + QStringLiteral("/a.png"), SolidImage(600, 400, QColor(90, 110, 130)));
    const QString b = folder + QStringLiteral("/b.jpg"); // 96 x 64 lying on its side: 64 x 96 upright
    ASSERT_TRUE(QFile::copy(TestData(QStringLiteral("photo/photo.jpg")), b));
    const QString damaged = folder + QStringLiteral("/damaged.png");
    {
        QFile out(damaged);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_GT(out.write(QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)), 0);
    }
    const QByteArray aBytes = FileBytes(a);
    const QByteArray bBytes = FileBytes(b);
    ASSERT_TRUE(DropFiles(MainWindow(), {a, b, damaged}));
    ASSERT_EQ(MainWindow().CurrentFileName(), a);
    const QImage shown = Result();
    UseRedBlockMark({100, 50});
    ShowActive();
    // 600 x 400 at 100 % lies at (100, 100) in the view: the mark at (400, 280)
    // of the picture, 100 x 50, a quarter of the shorter side wide, 25 % and
    // 17.5 % of it from the right and bottom edges.
    PlaceMark({500, 380});
    XKey("ctrl+shift+a");
    ASSERT_TRUE(WaitUntil([&] { return !messages->messages.isEmpty(); }, 60000)) << "no summary";
    const QString summary = messages->messages.last();
    EXPECT_TRUE(summary.startsWith(QStringLiteral("Marked 2 of 3 files"))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(damaged + QStringLiteral(": "))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral(
        "quillopix --mark MARK --anchor bottom-right --margin 25.00,17.50 --size 25.00 --opacity 255 --key none")))
        << summary.toStdString();

    const QImage aCopy(folder + QStringLiteral("/a[1].png"));
    ASSERT_EQ(aCopy.size(), QSize(600, 400));
    EXPECT_EQ(RedBox(aCopy), QRect(400, 280, 100, 50));
    // On 64 x 96: 16 x 8, 16 and 11 pixels from the right and bottom edges.
    const QImage bCopy = UprightImage(folder + QStringLiteral("/b[1].jpg"));
    ASSERT_EQ(bCopy.size(), QSize(64, 96));
    const QRect bMark = RedBox(bCopy);
    EXPECT_LE(std::abs(bMark.left() - 32), 1);
    EXPECT_LE(std::abs(bMark.top() - 77), 1);
    EXPECT_LE(std::abs(bMark.right() - 47), 1);
    EXPECT_LE(std::abs(bMark.bottom() - 84), 1);
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/damaged[1].png")));
    EXPECT_EQ(FileBytes(a), aBytes);
    EXPECT_EQ(FileBytes(b), bBytes);

    EXPECT_EQ(MainWindow().CurrentFileName(), a);
    EXPECT_EQ(MainWindow().FileList(), (QStringList{a, b, damaged}));
    EXPECT_EQ(MainWindow().UndoStore.Count(), 0);
    EXPECT_EQ(Result(), shown);
}

// The batch publishes by the window's publish settings: into their folder,
// at their size with the mark's share of the shorter side kept, with their
// metadata policy; and the summary's command line says so.
TEST_F(FullSizeApply, CtrlShiftAPublishesByThePublishSettings)
{
    const QString folder = dir.filePath(QStringLiteral("shoot"));
    const QString web = dir.filePath(QStringLiteral("web copies")); // quoted on the command line
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString a = WritePictureFile(folder + QStringLiteral("/a.png"), SolidImage(600, 400, QColor(90, 110, 130)));
    const QString b = folder + QStringLiteral("/b.jpg"); // 64 x 96 upright, with a photographer's metadata
    ASSERT_TRUE(QFile::copy(TestData(QStringLiteral("photo/photo-private.jpg")), b));
    ASSERT_TRUE(DropFiles(MainWindow(), {a, b}));
    AnswerNextDialog<TPublishDialog>([&](TPublishDialog* dialog) {
        dialog->findChild<QComboBox*>(QStringLiteral("Where"))->setCurrentIndex(1);
        dialog->findChild<QLineEdit*>(QStringLiteral("Folder"))->setText(web);
        dialog->findChild<QComboBox*>(QStringLiteral("Size"))->setCurrentIndex(1); // the longer side
        dialog->findChild<QSpinBox*>(QStringLiteral("Side"))->setValue(300);
        dialog->findChild<QComboBox*>(QStringLiteral("Metadata"))->setCurrentText(
            QStringLiteral("Copyright and credits only"));
        dialog->accept();
    });
    MainWindow().PublishSettingsItem->trigger();
    UseRedBlockMark({100, 50});
    ShowActive();
    PlaceMark({500, 380}); // at (400, 280) of the 600 x 400 picture
    XKey("ctrl+shift+a");
    ASSERT_TRUE(WaitUntil([&] { return !messages->messages.isEmpty(); }, 60000)) << "no summary";
    const QString summary = messages->messages.last();
    EXPECT_TRUE(summary.startsWith(QStringLiteral("Marked 2 of 2 files"))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral(" --key none --out '") + web +
                                 QStringLiteral("' --long-side 300 --metadata credits FILES")))
        << summary.toStdString();

    const QImage aCopy(web + QStringLiteral("/a[1].png"));
    ASSERT_EQ(aCopy.size(), QSize(300, 200));
    const QRect aMark = RedBox(aCopy);
    EXPECT_LE(std::abs(aMark.left() - 200), 1);
    EXPECT_LE(std::abs(aMark.top() - 140), 1);
    EXPECT_LE(std::abs(aMark.width() - 50), 1);
    EXPECT_LE(std::abs(aMark.height() - 25), 1);
    const QString bCopy = web + QStringLiteral("/b[1].jpg");
    EXPECT_EQ(UprightImage(bCopy).size(), QSize(64, 96)) << "never made larger";
    const QJsonObject tags = ExifToolTags(bCopy);
    EXPECT_EQ(tags[u"IFD0:Copyright"].toString(), QStringLiteral("(c) Jane Roe"));
    EXPECT_FALSE(tags.contains(u"IFD0:Make"));
    EXPECT_FALSE(HasGroup(tags, QStringLiteral("GPS")));
    EXPECT_FALSE(tags.contains(u"ExifIFD:SerialNumber"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{"a.png", "b.jpg"})) << "nothing beside the originals";
}

// Cancel in the batch's progress window: the window stays and says that the
// files in flight are being finished, the main window shows that it takes no
// input, and the summary comes once the batch has stopped.
TEST_F(FullSizeApply, CancelSaysThatTheFilesInProgressAreFinishedAndThenSumsUp)
{
    const QString folder = dir.filePath(QStringLiteral("shoot"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString first = WritePictureFile(folder + QStringLiteral("/p00.png"), PhotoLikeImage(1200, 900));
    QStringList files{first};
    for (int i = 1; i < 40; ++i) {
        files << folder + QStringLiteral("/p%1.png").arg(i, 2, 10, QLatin1Char('0'));
        ASSERT_TRUE(QFile::copy(first, files.last()));
    }
    ASSERT_TRUE(DropFiles(MainWindow(), files));
    UseRedBlockMark({100, 50});
    ShowActive();
    PlaceMark({300, 300});

    struct Seen {
        bool cancelled = false;
        bool stayed = false;
        QString text;
        bool buttonOff = false;
        Qt::CursorShape mainCursor = Qt::ArrowCursor;
    } seen;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* progress = MainWindow().findChild<TBatchProgress*>();
        if (seen.cancelled || !progress || !progress->isVisible())
            return;
        seen.mainCursor = MainWindow().cursor().shape();
        progress->CancelButton()->click();
        seen.cancelled = true;
        seen.stayed = progress->isVisible();
        seen.text = progress->Text();
        seen.buttonOff = !progress->CancelButton()->isEnabled();
    });
    watch.start(20);
    XKey("ctrl+shift+a");
    ASSERT_TRUE(WaitUntil([&] { return !messages->messages.isEmpty(); }, 120000)) << "no summary";
    watch.stop();
    ASSERT_TRUE(seen.cancelled) << "the progress window never showed";
    EXPECT_TRUE(seen.stayed) << "the progress window stays after Cancel";
    EXPECT_EQ(seen.text, QStringLiteral("Finishing the files in progress..."));
    EXPECT_TRUE(seen.buttonOff);
    EXPECT_EQ(seen.mainCursor, Qt::BusyCursor) << "the main window shows that it takes no input";
    EXPECT_EQ(MainWindow().findChild<TBatchProgress*>(), nullptr) << "closed once the batch stopped";
    EXPECT_EQ(MainWindow().cursor().shape(), Qt::ArrowCursor);
    const QString summary = messages->messages.last();
    EXPECT_TRUE(summary.contains(QStringLiteral("(cancelled)"))) << summary.toStdString();
    // Every copy written is whole.
    const QStringList copies = QDir(folder).entryList({QStringLiteral("*[[]1[]].png")}, QDir::Files);
    EXPECT_LT(copies.size(), files.size());
    for (const QString& copy : copies)
        EXPECT_EQ(QImage(folder + u'/' + copy).size(), QSize(1200, 900)) << copy.toStdString();
}

// After Page Down to a picture of another shape the mark lies there at the
// same anchor and margins, at the same size relative to the shorter side,
// and Shift+A gives what the batch gives that file.
TEST_F(FullSizeApply, AfterPageDownToAPortraitTheMarkKeepsItsPlaceAndShiftAGivesTheBatchsCopy)
{
    const QString folder = dir.filePath(QStringLiteral("shoot"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString landscape = WritePictureFile(folder + QStringLiteral("/a.png"), PhotoLikeImage(600, 400));
    const QString portrait = WritePictureFile(folder + QStringLiteral("/b.png"), PhotoLikeImage(300, 450));
    ASSERT_TRUE(DropFiles(MainWindow(), {landscape, portrait}));
    ASSERT_TRUE(MainWindow().KeepMarksPlaceItem->isChecked()) << "on at start";
    UseRedBlockMark({100, 50});
    ShowActive();
    // 600 x 400 at 100 % lies at (100, 100) in the view: the mark 30 from the
    // right edge and 20 from the bottom.
    PlaceMark({570, 430});
    const TPlacement placement = PlacementOf({470, 330, 570, 380}, {600, 400});
    ASSERT_EQ(placement.anchor, TAnchor::BottomRight);

    QTest::keyClick(&MainWindow(), Qt::Key_PageDown);
    ASSERT_TRUE(WaitUntil([&] { return MainWindow().CurrentFileName() == portrait; }));
    const TRect expected = PlacedRect(placement, {100, 50}, {300, 450});
    const TRect view = View().ViewRect();
    const QPoint onScreen = View().mapToGlobal(QPoint(view.Left + expected.Left, view.Top + expected.Top));
    // The X server has the window there, and the window has heard so.
    EXPECT_TRUE(WaitUntil([&] {
        return ScreenPositionOf(Mark()) == onScreen && Mark().MarkScreenRect().topLeft() == onScreen;
    }))
        << "the mark moves with the picture, to " << onScreen.x() << "," << onScreen.y();
    const QRect shown = Mark().MarkScreenRect();
    const QRect inView(View().mapFromGlobal(shown.topLeft()), shown.size());
    EXPECT_EQ(ViewRectToPicture(TRect::FromQRect(inView), view, 300, 450), expected);

    MainWindow().ApplyMarkAtFullSize();
    ASSERT_EQ(MainWindow().UndoStore.Count(), 1);
    TMarkJob job{Mark().MarkForComposing(), placement, {}};
    const std::optional<QString> copy = WriteMarkedCopy(portrait, job);
    ASSERT_TRUE(copy);
    QPoint where;
    EXPECT_LE(WorstChannelDifference(Result(), QImage(*copy), &where), 2) << "at " << where.x() << "," << where.y();
}

TEST_F(FullSizeApply, OfATextMarkFillsItsFieldsFromThePictureOnShowAndDrawsItAtFullSize)
{
    // A 4000 x 3000 photo whose EXIF names its artist, fitted into the view:
    // five picture pixels to a view pixel.
    const QString file = WritePictureFile(dir.filePath(QStringLiteral("photo.png")),
                                          SolidImage(4000, 3000, QColor(90, 110, 130)));
    QProcess exiv2;
    exiv2.start(QStringLiteral("exiv2"), {QStringLiteral("-Mset Exif.Image.Artist Alexandra Rivera-Quill"),
                                          QStringLiteral("mo"), file});
    ASSERT_TRUE(exiv2.waitForFinished(30000) && exiv2.exitCode() == 0);
    ASSERT_TRUE(DropFiles(MainWindow(), {file}));
    TTextMark text;
    text.text = QStringLiteral("{artist}");
    text.family = QStringLiteral("DejaVu Sans");
    text.colour = QColor(255, 0, 0);
    Mark().SetTextMark(text);
    Mark().AlphaBlendItem->trigger();
    ASSERT_FALSE(Mark().AlphaBlend());
    ShowActive();
    XKey("p");
    ASSERT_TRUE(WaitUntil([&] { return View().Proportional(); }));
    PlaceMark({150, 200});
    const int shownWidth = Mark().MarkScreenRect().width();
    XKey("shift+a");
    ASSERT_TRUE(WaitUntil([&] { return MainWindow().UndoStore.Count() == 1; }, 10000));

    // The artist's name, as wide as the mark was seen, its height that of
    // the name (far longer than "{artist}"), drawn at full size: red to the
    // full where the letters are solid.
    const QRect box = RedBox(Result());
    ASSERT_FALSE(box.isEmpty());
    EXPECT_NEAR(box.width(), shownWidth * 5, 5 * 8);
    const QImage filled = TextPicture({QStringLiteral("Alexandra Rivera-Quill"), text.family, {}, text.colour, {}, {},
                                       TTextAlignment::Centre},
                                      64);
    const QImage typed = TextPicture(text, 64);
    const double filledShape = double(filled.height()) / filled.width();
    const double typedShape = double(typed.height()) / typed.width();
    EXPECT_NEAR(double(box.height()) / box.width(), filledShape, filledShape * 0.15);
    EXPECT_GT(std::abs(double(box.height()) / box.width() - typedShape), typedShape * 0.3);
}
