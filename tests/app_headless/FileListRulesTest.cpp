// The file list without a window: what a drop takes, where the page keys step,
// and the status line's text through loads, pastes and clears.
#include "common/TestSupport.h"

#include "app/FileList.h"
#include "app/GivenFiles.h"
#include "app/NaturalOrder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Names that need not exist: only a dropped folder is looked at on disk.
[[nodiscard]] QStringList Names(int count)
{
    QStringList names;
    // Numbered from 1, so Names(3) gives /pictures/1.png, /pictures/2.png and /pictures/3.png, and
    // Names(0) gives an empty list.
    for (int i = 1; i <= count; ++i)
        names << QStringLiteral("/pictures/%1.png").arg(i);
    return names;
}
} // namespace

// One drop: what is dropped and the names the list must hold afterwards, both with "@" swapped for
// the test folder by InFolder.
struct DropCase {
    const char* name;
    QStringList dropped; // "@" stands for the test folder
    QStringList taken;   // in the list's order; "@" likewise
};
// gtest prints a parameter with this overload, so a failing case shows its name.
void PrintTo(const DropCase& c, std::ostream* out) { *out << c.name; }

class DropRules : public testing::TestWithParam<DropCase> {
protected:
    // Empty picture files, one with an upper-case extension and one hidden, a text file, and a
    // folder named like a picture. The cases expect a folder listing to keep a.jpg, b.PNG and
    // inner.png and to leave out c.txt and .d.bmp.
    void SetUp() override
    {
        for (const char* name : {"a.jpg", "b.PNG", "c.txt", ".d.bmp"})
            QFile(dir.filePath(QString::fromUtf8(name))).open(QIODevice::WriteOnly);
        QDir(dir.path()).mkdir(QStringLiteral("inner.png"));
    }
    [[nodiscard]] QStringList InFolder(QStringList names) const
    {
        // Every "@" in each name is replaced; the list is taken by value, so the case's own lists
        // stay as written.
        for (QString& name : names)
            name.replace(u'@', dir.path());
        return names;
    }
    QTemporaryDir dir;
};

TEST_P(DropRules, TakesAFolderFirstOrElseTheNamesThatPassInDropOrder)
{
    const DropCase& c = GetParam();
    TFileList list;
    // Something on show before the drop, at a later position.
    ASSERT_TRUE(list.Drop(Names(3)));
    ASSERT_TRUE(list.Step(Qt::Key_End, Qt::NoModifier));
    list.LoadSucceeded(Names(3).last());
    const QString statusBefore = list.StatusText();

    const std::optional<QString> first = list.Drop(InFolder(c.dropped));
    EXPECT_EQ(list.Names(), InFolder(c.taken)) << "a folder lists in natural name order";
    // Even a drop that finds nothing leaves an empty list at index 0, while the name and status on
    // show stay, as checked below.
    EXPECT_EQ(list.Index(), 0);
    if (c.taken.isEmpty()) {
        EXPECT_FALSE(first);
        EXPECT_EQ(list.CurrentName(), Names(3).last()) << "a drop that finds nothing keeps the name on show";
        EXPECT_EQ(list.StatusText(), statusBefore) << "and the status text";
    } else {
        ASSERT_TRUE(first);
        EXPECT_EQ(*first, list.Names().first());
    }
}

// A folder is opened only as the first thing dropped; in the fourth case, coming after a file,
// @/inner.png is taken by its name and the test folder @ is not. By extension, /x/x.jpeg fails
// while /x/y.gif passes.
INSTANTIATE_TEST_SUITE_P(
    Cases, DropRules,
    testing::Values(
        DropCase{"FolderGivesItsVisiblePictures", {"@"}, {"@/a.jpg", "@/b.PNG", "@/inner.png"}},
        DropCase{"FolderFirstIgnoresTheRest", {"@", "/x/y.png"}, {"@/a.jpg", "@/b.PNG", "@/inner.png"}},
        DropCase{"FilesFilteredByExtension", {"/x/x.jpeg", "/x/y.gif", "/x/z.bmp"}, {"/x/y.gif", "/x/z.bmp"}},
        DropCase{"AFolderAfterAFileIsTakenByItsName", {"/x/y.gif", "@/inner.png", "@"}, {"/x/y.gif", "@/inner.png"}},
        DropCase{"NothingThatPasses", {"/x/notes.txt", "/x/photo.tif"}, {}},
        DropCase{"NothingDropped", {}, {}}),
    [](const testing::TestParamInfo<DropCase>& info) { return info.param.name; });

// A pair the natural order must put strictly one way, with before ahead of after.
struct OrderCase {
    const char* before;
    const char* after;
};
void PrintTo(const OrderCase& c, std::ostream* out) { *out << c.before << " < " << c.after; }

class NaturalOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(NaturalOrder, PutsNamesAsAFileManagerDoes)
{
    const QString before = QString::fromUtf8(GetParam().before);
    const QString after = QString::fromUtf8(GetParam().after);
    // Checking both directions rules out a pair that compares equal.
    EXPECT_TRUE(NaturallyBefore(before, after));
    EXPECT_FALSE(NaturallyBefore(after, before));
}

// 2 comes before 10, and el_2 before el_08, because digit runs compare as numbers; a comes before
// B without regard to case; 01 and 1 tie, so the a and b after them decide. The twenty-digit run
// is past the 64-bit range yet still orders by value.
INSTANTIATE_TEST_SUITE_P(
    Pairs, NaturalOrder,
    testing::Values(OrderCase{"2.jpg", "10.jpg"}, OrderCase{"el_2.jpg", "el_08.jpg"}, OrderCase{"el_08.jpg", "el_10.jpg"},
                    OrderCase{"a.jpg", "B.jpg"}, OrderCase{"IMG_9.JPG", "img_10.jpg"},
                    OrderCase{"shot 01 a.png", "shot 1 b.png"}, OrderCase{"photo.jpg", "photo[1].jpg"},
                    OrderCase{"x99999999999999999999.png", "x100000000000000000000.png"},
                    // Equal but for case or leading zeros: a plain comparison decides.
                    OrderCase{"B.jpg", "b.jpg"}, OrderCase{"07.png", "7.png"}),
    [](const testing::TestParamInfo<OrderCase>& info) { return "Case" + std::to_string(info.index); });

TEST(NaturalOrderOfAFolder, IsWhatADropAndTheCommandLineBothList)
{
    QTemporaryDir dir;
    for (const char* name : {"el_10.jpg", "El_08.jpg", "el_2.jpg", "el_1.png", "notes.txt"})
        ASSERT_TRUE(QFile(dir.filePath(QString::fromUtf8(name))).open(QIODevice::WriteOnly));
    QStringList expected;
    for (const char* name : {"el_1.png", "el_2.jpg", "El_08.jpg", "el_10.jpg"})
        expected << dir.filePath(QString::fromUtf8(name));
    TFileList list;
    ASSERT_TRUE(list.Drop({dir.path()}));
    EXPECT_EQ(list.Names(), expected);
    EXPECT_EQ(PicturesOf({dir.path()}).pictures, expected);
}

// One key press: a list of count names, stepped to index from, then key with modifiers.
struct StepCase {
    const char* name;
    int count;
    int from;
    int key;
    Qt::KeyboardModifiers modifiers;
    int to; // -1: the key does not step
};
void PrintTo(const StepCase& c, std::ostream* out) { *out << c.name; }

class StepRules : public testing::TestWithParam<StepCase> {};

TEST_P(StepRules, PageKeysMoveTheIndexAndHandOutTheEntry)
{
    const StepCase& c = GetParam();
    TFileList list;
    // A drop hands out a name only when something passes, so zero names give none.
    ASSERT_EQ(list.Drop(Names(c.count)).has_value(), c.count > 0);
    // PageDown from index 0 reaches from; with from 0 the loop does not run, which lets the empty
    // NoNames list start.
    while (list.Index() < c.from)
        ASSERT_TRUE(list.Step(Qt::Key_PageDown, Qt::NoModifier));
    const std::optional<QString> next = list.Step(c.key, c.modifiers);
    if (c.to < 0) {
        EXPECT_FALSE(next);
        EXPECT_EQ(list.Index(), c.from);
    } else {
        ASSERT_TRUE(next);
        EXPECT_EQ(list.Index(), c.to);
        EXPECT_EQ(*next, Names(c.count).at(c.to));
    }
}

// Home and End give a name to load even when the index does not move, while PageUp and PageDown at
// an end give none. Shift and Alt are ignored, Ctrl stops the step, and with one name or none no
// key steps.
INSTANTIATE_TEST_SUITE_P(
    Cases, StepRules,
    testing::Values(StepCase{"PageDown", 3, 0, Qt::Key_PageDown, Qt::NoModifier, 1},
                    StepCase{"PageDownOnTheLast", 3, 2, Qt::Key_PageDown, Qt::NoModifier, -1},
                    StepCase{"PageUp", 3, 2, Qt::Key_PageUp, Qt::NoModifier, 1},
                    StepCase{"PageUpOnTheFirst", 3, 0, Qt::Key_PageUp, Qt::NoModifier, -1},
                    StepCase{"HomeOnTheFirstReloads", 3, 0, Qt::Key_Home, Qt::NoModifier, 0},
                    StepCase{"Home", 3, 2, Qt::Key_Home, Qt::NoModifier, 0},
                    StepCase{"EndOnTheLastReloads", 3, 2, Qt::Key_End, Qt::NoModifier, 2},
                    StepCase{"End", 3, 0, Qt::Key_End, Qt::NoModifier, 2},
                    StepCase{"ShiftAndAltDoNotMatter", 3, 0, Qt::Key_PageDown,
                             Qt::ShiftModifier | Qt::AltModifier, 1},
                    StepCase{"CtrlStopsIt", 3, 0, Qt::Key_PageDown, Qt::ControlModifier, -1},
                    StepCase{"OneNameStopsEveryKey", 1, 0, Qt::Key_End, Qt::NoModifier, -1},
                    StepCase{"NoNames", 0, 0, Qt::Key_Home, Qt::NoModifier, -1},
                    StepCase{"OtherKeys", 3, 1, Qt::Key_Down, Qt::NoModifier, -1}),
    [](const testing::TestParamInfo<StepCase>& info) { return info.param.name; });

TEST(FileListStatus, FollowsLoadsPastesAndClears)
{
    TFileList list;
    EXPECT_EQ(list.StatusText(), QStringLiteral("[0/0] Loaded file: "));
    const QStringList names = Names(5);
    ASSERT_TRUE(list.Drop(names));
    EXPECT_EQ(list.StatusText(), QStringLiteral("[0/0] Loaded file: ")) << "the drop itself sets no text";
    list.LoadStarted();
    // LoadStarted alone shows the index and count, [0/5], with no name yet.
    EXPECT_EQ(list.StatusText(), QStringLiteral("[0/5] Loaded file: "));
    list.LoadSucceeded(names[0]);
    // After a successful load the position reads 1-based, so index 0 shows as 1.
    EXPECT_EQ(list.StatusText(), QStringLiteral("[1/5] Loaded file: ") + names[0]);
    ASSERT_TRUE(list.Step(Qt::Key_PageDown, Qt::NoModifier));
    ASSERT_TRUE(list.Step(Qt::Key_PageDown, Qt::NoModifier));
    list.LoadStarted(); // and the load fails: nothing more is said
    EXPECT_EQ(list.StatusText(), QStringLiteral("[2/5] Loaded file: ")) << "the 0-based position, no name";
    EXPECT_TRUE(list.CurrentName().isEmpty());

    list.TakeClipboardPicture();
    // Pasting empties the list and resets the index, so the counter falls to [0/0] while the
    // clipboard's name is shown.
    EXPECT_EQ(list.StatusText(), QStringLiteral("[0/0] Loaded file: Clipboard image"));
    EXPECT_EQ(list.CurrentName(), kClipboardImageName);
    EXPECT_TRUE(list.Names().isEmpty());
    EXPECT_EQ(list.Index(), 0);

    ASSERT_TRUE(list.Drop(names));
    ASSERT_TRUE(list.Step(Qt::Key_End, Qt::NoModifier));
    // Clear, even after stepping to the end, resets the status, the name, the names and the index.
    list.Clear();
    EXPECT_EQ(list.StatusText(), QStringLiteral("[0/0] Loaded file: "));
    EXPECT_TRUE(list.CurrentName().isEmpty());
    EXPECT_TRUE(list.Names().isEmpty());
    EXPECT_EQ(list.Index(), 0);
}
