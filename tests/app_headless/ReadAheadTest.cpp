// The next file of the list, read ahead while a picture is on show: Page Down
// shows it as a load would, and nothing read ahead reaches the picture once
// a drop, a clear, a step elsewhere or a change of the file on disk has made
// it stale.
#include "app/AppPictures.h"
#include "app/AppTestSupport.h"
#include "common/TestSupport.h"

#include "app/ReadAhead.h"
#include "picture/io/photo.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

class ReadAheadInTheWindow : public ProgramFixtureBase, public testing::Test {
protected:
    void SetUp() override
    {
        MainWindow().show();
        first = WritePictureFile(dir.filePath(QStringLiteral("a.png")), SolidImage(40, 30, Qt::red));
        // A photo turned by its orientation tag, with metadata: the read
        // ahead must give it upright, metadata and all, as a load does.
        photo = dir.filePath(QStringLiteral("b.jpg"));
        ASSERT_TRUE(QFile::copy(TestData(QStringLiteral("photo/photo.jpg")), photo));
        last = WritePictureFile(dir.filePath(QStringLiteral("c.png")), SolidImage(50, 20, Qt::blue));
        MainWindow().DropFiles({first, photo, last});
        ASSERT_EQ(MainWindow().CurrentFileName(), first);
        ASSERT_TRUE(WaitUntil([this] { return ReadAhead().Holds(photo); }, 30000)) << "the photo was not read ahead";
    }
    [[nodiscard]] const TReadAhead& ReadAhead() { return MainWindow().ReadAhead(); }
    [[nodiscard]] QImage Shown()
    {
        const TGraphic* graphic = MainWindow().View->Picture().Graphic();
        return graphic ? graphic->RasterImage().convertToFormat(QImage::Format_RGB32) : QImage();
    }
    // What a load of the file gives, as the window holds it.
    [[nodiscard]] static TPhoto Loaded(const QString& file)
    {
        return LoadPhoto(file, TBitmapRules::GraphicToBitmap);
    }

    QTemporaryDir dir;
    QString first, photo, last;
};

TEST_F(ReadAheadInTheWindow, PageDownShowsThePhotoReadAheadUprightWithItsMetadata)
{
    MainWindow().StepThroughFiles(Qt::Key_PageDown, Qt::NoModifier);
    EXPECT_EQ(ReadAhead().TakenCount(), 1) << "Page Down read the file again";
    EXPECT_EQ(MainWindow().CurrentFileName(), photo);
    EXPECT_EQ(MainWindow().StatusText(), QStringLiteral("[2/3] Loaded file: %1").arg(photo));
    const TPhoto loaded = Loaded(photo);
    EXPECT_EQ(Shown(), loaded.bitmap->Image().convertToFormat(QImage::Format_RGB32));
    const QSize size = Shown().size();
    const EmbeddedMetadata shown = MainWindow().PhotoMetadata().ForCopy(size.width(), size.height());
    const EmbeddedMetadata expected = loaded.metadata.ForCopy(size.width(), size.height());
    EXPECT_FALSE(expected.exif.isEmpty()) << "the fixture has lost its metadata";
    EXPECT_EQ(shown.exif, expected.exif);
    EXPECT_EQ(shown.xmp, expected.xmp);
    EXPECT_EQ(shown.iptc, expected.iptc);
    EXPECT_EQ(shown.icc, expected.icc);
    // And the next one is read ahead in its turn.
    EXPECT_TRUE(WaitUntil([this] { return ReadAhead().Holds(last); }, 30000));
}

// What happens once the photo has been read ahead, and what shows after it.
struct StaleCase {
    const char* name;
    void (*between)(TMainWindow& window, const QString& first, const QString& photo, const QString& last);
    bool dropsItAtOnce;   // or else only when Page Down finds the file changed
    int key;              // then this key, or 0 for none
    int taken;            // pictures taken from read ahead by then: only those read after the change
    const char* shows;    // "a", "c", "new" (a picture written over the photo), "" (none)
};
void PrintTo(const StaleCase& c, std::ostream* out) { *out << c.name; }

class ReadAheadMadeStale : public ReadAheadInTheWindow, public testing::WithParamInterface<StaleCase> {};

TEST_P(ReadAheadMadeStale, NeverReachesThePicture)
{
    const StaleCase& c = GetParam();
    c.between(MainWindow(), first, photo, last);
    if (c.dropsItAtOnce) {
        EXPECT_FALSE(ReadAhead().Holds(photo)) << "the photo read ahead was kept";
    }
    if (c.key)
        MainWindow().StepThroughFiles(c.key, Qt::NoModifier);
    EXPECT_EQ(ReadAhead().TakenCount(), c.taken);

    const QString shows = QString::fromLatin1(c.shows);
    if (shows.isEmpty()) {
        EXPECT_TRUE(MainWindow().CurrentFileName().isEmpty());
        return;
    }
    const QString file = shows == u"a" ? first : shows == u"c" ? last : photo;
    EXPECT_EQ(MainWindow().CurrentFileName(), file);
    const QImage expected = Loaded(file).bitmap->Image().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(Shown(), expected);
    if (shows == u"new") {
        EXPECT_EQ(expected.size(), QSize(30, 30)) << "the file was not read anew";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadAheadMadeStale,
    testing::Values(StaleCase{"DropOfOtherFiles",
                              [](TMainWindow& window, const QString& first, const QString&, const QString& last) {
                                  window.DropFiles({last, first});
                              },
                              true, Qt::Key_PageDown, 1, "a"},
                    StaleCase{"DropThatFindsNothing",
                              [](TMainWindow& window, const QString&, const QString&, const QString&) {
                                  window.DropFiles({QStringLiteral("/nowhere/notes.txt")});
                              },
                              true, 0, 0, "a"},
                    StaleCase{"Clear",
                              [](TMainWindow& window, const QString&, const QString&, const QString&) {
                                  window.ClearImages();
                              },
                              true, 0, 0, ""},
                    StaleCase{"EndStepsPastIt",
                              [](TMainWindow& window, const QString&, const QString&, const QString&) {
                                  window.StepThroughFiles(Qt::Key_End, Qt::NoModifier);
                              },
                              true, 0, 0, "c"},
                    StaleCase{"PhotoWrittenOverOnDisk",
                              [](TMainWindow&, const QString&, const QString& photo, const QString&) {
                                  ASSERT_TRUE(QFile::remove(photo));
                                  WritePictureFile(photo, SolidImage(30, 30, Qt::green));
                              },
                              false, Qt::Key_PageDown, 0, "new"}),
    [](const testing::TestParamInfo<StaleCase>& info) { return info.param.name; });

// Page Up from the photo drops the last file read ahead and reads the photo
// ahead again; Page Down then shows the photo from it.
TEST_F(ReadAheadInTheWindow, PageUpTurnsTheReadAheadToTheFileAfterTheOneOnShow)
{
    MainWindow().StepThroughFiles(Qt::Key_PageDown, Qt::NoModifier);
    ASSERT_TRUE(WaitUntil([this] { return ReadAhead().Holds(last); }, 30000));
    MainWindow().StepThroughFiles(Qt::Key_PageUp, Qt::NoModifier);
    EXPECT_FALSE(ReadAhead().Holds(last));
    EXPECT_EQ(MainWindow().CurrentFileName(), first);
    ASSERT_TRUE(WaitUntil([this] { return ReadAhead().Holds(photo); }, 30000));
    MainWindow().StepThroughFiles(Qt::Key_PageDown, Qt::NoModifier);
    EXPECT_EQ(ReadAhead().TakenCount(), 2);
    EXPECT_EQ(Shown(), Loaded(photo).bitmap->Image().convertToFormat(QImage::Format_RGB32));
}

// The read ahead on its own, with a loader that the test holds up: what was
// read before a Cancel or a later Start never comes out, and nothing is read
// when memory is short.
namespace {
class HeldLoader {
public:
    // Loads a picture whose width is the name's length, once let go.
    TPhoto operator()(const QString& fileName)
    {
        std::unique_lock lock(mutex_);
        ++started_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
        TPhoto photo;
        photo.bitmap = std::make_unique<TBitmap>();
        photo.bitmap->SetImage(QImage(static_cast<int>(fileName.size()), 1, QImage::Format_RGB32));
        return photo;
    }
    void Release()
    {
        const std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    [[nodiscard]] int Started()
    {
        const std::lock_guard lock(mutex_);
        return started_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int started_ = 0;
    bool released_ = false;
};

constexpr std::uint64_t kPlenty = std::uint64_t{64} << 30;
} // namespace

TEST(ReadAheadAlone, AReadCancelledWhileItRunsIsDroppedAndALaterStartWins)
{
    QTemporaryDir dir;
    const QString early = WritePictureFile(dir.filePath(QStringLiteral("e.png")), SolidImage(4, 4, Qt::red));
    const QString later = WritePictureFile(dir.filePath(QStringLiteral("later.png")), SolidImage(4, 4, Qt::red));
    HeldLoader loader;
    TReadAhead readAhead([&loader](const QString& name) { return loader(name); }, [] { return kPlenty; });

    readAhead.Start(early, 0);
    ASSERT_TRUE(WaitUntil([&] { return loader.Started() == 1; }));
    readAhead.Cancel();
    readAhead.Start(later, 0);
    loader.Release();
    const std::optional<TPhoto> taken = readAhead.Take(later);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->bitmap->Width(), later.size()) << "the cancelled read came out";
    EXPECT_FALSE(readAhead.Take(early)) << "the cancelled read was kept";
    EXPECT_EQ(loader.Started(), 2);
}

TEST(ReadAheadAlone, NothingIsReadWhenMemoryIsShortOrUnknown)
{
    QTemporaryDir dir;
    const QString file = WritePictureFile(dir.filePath(QStringLiteral("big.png")), SolidImage(4, 4, Qt::red));
    for (const std::optional<std::uint64_t> available :
         {std::optional<std::uint64_t>(std::uint64_t{300} << 20), std::optional<std::uint64_t>()}) {
        HeldLoader loader;
        loader.Release();
        TReadAhead readAhead([&loader](const QString& name) { return loader(name); },
                             [available] { return available; });
        // A picture on show of 100 MB: the next may well be as large.
        readAhead.Start(file, std::uint64_t{100} << 20);
        ASSERT_TRUE(WaitUntil([&] { return readAhead.Idle(); }));
        EXPECT_FALSE(readAhead.Take(file));
        EXPECT_EQ(loader.Started(), 0);
    }
}
