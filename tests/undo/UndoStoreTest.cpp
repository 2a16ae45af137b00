/*
 * Checks TUndoStore, which keeps copies of bitmaps, each with a name. Push adds a copy, optionally
 * shrunk to a longest side. Undo writes the latest copy into a graphic and can remove it, Restore
 * and Delete work by index with 0 the oldest, and SetMaxImages bounds how many copies are kept.
 * Each test bitmap is filled with one colour whose red value is its tag, so TagOf tells which push
 * a copy came from, and DrainTags empties a store oldest first to show the order it kept.
 */
#include "undo/UndoStore.h"

#include <gtest/gtest.h>

namespace {
// A bitmap whose single colour tells which one it is.
std::unique_ptr<TBitmap> TaggedPtr(int tag, int w = 4, int h = 3)
{
    // The tag goes into the red channel, so it must stay within 0 to 255 to come back unchanged.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(qRgb(tag, 0, 0));
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetImage(image);
    return bitmap;
}
int TagOf(const TBitmap& b) { return qRed(b.Image().pixel(0, 0)); }

std::vector<int> DrainTags(TUndoStore& list)
{
    std::vector<int> tags;
    TBitmap out;
    QString name;
    // Restore(0) then Delete(0) repeats until the store is empty; FullStoreDropsTheOldest shows
    // that index 0 holds the oldest entry left.
    while (list.Count() > 0) {
        list.Restore(0, out, name);
        tags.push_back(TagOf(out));
        list.Delete(0);
    }
    return tags;
}
} // namespace

TEST(UndoStore, StartsUnboundedAtFifteenAndEmpty)
{
    TUndoStore list;
    EXPECT_EQ(list.MaxImages(), 15);
    EXPECT_EQ(list.Count(), 0);
}

TEST(UndoStore, FullStoreDropsTheOldest)
{
    TUndoStore list;
    // With a bound of 4, the fifth push drops tag 1, leaving 2 to 5.
    list.SetMaxImages(4);
    for (int tag = 1; tag <= 5; ++tag)
        list.Push(*TaggedPtr(tag), QStringLiteral("UnNamed"), 0);
    EXPECT_EQ(DrainTags(list), (std::vector<int>{2, 3, 4, 5}));
}

TEST(UndoStore, UndoWithRemoveTakesBackLatestFirstThenNothing)
{
    TUndoStore list;
    list.Push(*TaggedPtr(1), QStringLiteral("A"), 0);
    list.Push(*TaggedPtr(2), QStringLiteral("B"), 0);
    list.Push(*TaggedPtr(3), QStringLiteral("C"), 0);
    auto targetPtr = TaggedPtr(99);
    TBitmap& target = *targetPtr;
    QString name;
    for (const auto& [tag, expectedName] : {std::pair{3, "C"}, {2, "B"}, {1, "A"}}) {
        // With remove true, each Undo hands back the latest entry and its name and takes it out:
        // 3, then 2, then 1.
        list.Undo(target, true, name);
        EXPECT_EQ(TagOf(target), tag);
        EXPECT_EQ(name, QString::fromLatin1(expectedName));
    }
    name = QStringLiteral("kept");
    // On an empty store, Undo leaves both the name and the target as they were.
    list.Undo(target, true, name);
    EXPECT_EQ(name, QStringLiteral("kept"));
    EXPECT_EQ(TagOf(target), 1);
}

TEST(UndoStore, UndoWithoutRemoveRestoresTheSameCopyAgain)
{
    TUndoStore list;
    list.Push(*TaggedPtr(7), QStringLiteral("X"), 0);
    auto targetPtr = TaggedPtr(0);
    TBitmap& target = *targetPtr;
    QString name;
    list.Undo(target, false, name);
    // The target is changed between the two Undo calls. The second call still gives tag 7 and the
    // count stays 1, so remove false keeps the entry.
    target.Canvas().SetPixel(0, 0, clWhite);
    list.Undo(target, false, name);
    EXPECT_EQ(TagOf(target), 7);
    EXPECT_EQ(list.Count(), 1);
}

TEST(UndoStore, CopiesAreIndependentOfThePictureBothWays)
{
    TUndoStore list;
    auto picturePtr = TaggedPtr(5);
    TBitmap& picture = *picturePtr;
    list.Push(picture, QStringLiteral("UnNamed"), 0);
    // Changing the picture after Push must not reach the stored copy.
    picture.Canvas().SetPixel(0, 0, clWhite);
    QString name;
    list.Undo(picture, false, name);
    EXPECT_EQ(TagOf(picture), 5);
    // Changing the picture after an Undo must not reach the copy either; check then receives that
    // copy.
    picture.Canvas().SetPixel(0, 0, clWhite);
    TBitmap check;
    list.Undo(check, false, name);
    EXPECT_EQ(TagOf(check), 5);
}

TEST(UndoStore, UndoNotifiesTheTargetBitmap)
{
    TUndoStore list;
    list.Push(*TaggedPtr(1), QStringLiteral("UnNamed"), 0);
    TBitmap target;
    int changes = 0;
    // OnChange counts how often the target reports a change.
    target.OnChange = [&] { ++changes; };
    QString name;
    list.Undo(target, true, name);
    EXPECT_GE(changes, 1);
}

TEST(UndoStore, LoweredBoundKeepsEntriesAndDropsOnePerPush)
{
    TUndoStore list;
    for (int tag = 1; tag <= 10; ++tag)
        list.Push(*TaggedPtr(tag), QString(), 0);
    // Lowering the bound to 4 removes nothing yet. The next push drops one entry, tag 1, so the
    // count stays at 10 and the oldest left is 2.
    list.SetMaxImages(4);
    EXPECT_EQ(list.Count(), 10);
    list.Push(*TaggedPtr(11), QString(), 0);
    EXPECT_EQ(list.Count(), 10);
    EXPECT_EQ(DrainTags(list).front(), 2);
}

TEST(UndoStore, NegativeBoundNeverDropsAndZeroKeepsOne)
{
    TUndoStore unbounded;
    // A negative bound keeps all 20 pushes.
    unbounded.SetMaxImages(-1);
    for (int tag = 1; tag <= 20; ++tag)
        unbounded.Push(*TaggedPtr(tag), QString(), 0);
    EXPECT_EQ(unbounded.Count(), 20);

    TUndoStore single;
    // A bound of 0 still keeps one entry, the latest.
    single.SetMaxImages(0);
    single.Push(*TaggedPtr(1), QString(), 0);
    single.Push(*TaggedPtr(2), QString(), 0);
    EXPECT_EQ(DrainTags(single), (std::vector<int>{2}));
}

TEST(UndoStore, OutOfRangeIndexesAndEmptyClearDoNothing)
{
    TUndoStore list;
    list.Clear();
    list.Push(*TaggedPtr(1), QStringLiteral("A"), 0);
    auto targetPtr = TaggedPtr(9);
    TBitmap& target = *targetPtr;
    QString name = QStringLiteral("n");
    // With one entry, index 1 is past the end and -1 before the start; neither these Restore calls
    // nor Delete(5) changes the target, the name or the count.
    list.Restore(1, target, name);
    list.Restore(-1, target, name);
    list.Delete(5);
    EXPECT_EQ(TagOf(target), 9);
    EXPECT_EQ(name, QStringLiteral("n"));
    EXPECT_EQ(list.Count(), 1);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

// A bitmap size, the longest side passed to Push, and the size Undo must give back.
struct MaxSideCase {
    int w, h, maxSide, expectedW, expectedH;
};
class UndoStoreMaxSide : public testing::TestWithParam<MaxSideCase> { };

TEST_P(UndoStoreMaxSide, ScalesTheLongerSide)
{
    const MaxSideCase& t = GetParam();
    TUndoStore list;
    list.Push(*TaggedPtr(1, t.w, t.h), QString(), t.maxSide);
    TBitmap out;
    QString name;
    list.Undo(out, true, name);
    EXPECT_EQ(out.Width(), t.expectedW);
    EXPECT_EQ(out.Height(), t.expectedH);
}

// For 400 x 300 at 100, the longer side 400 becomes 100, a quarter, so 300 becomes 75. 333 x 200
// gives 200 x 100 / 333 = 60.06, stored as 60. 50 x 50 is enlarged to 100 x 100, while 0 or -5
// keeps the size.
INSTANTIATE_TEST_SUITE_P(Table, UndoStoreMaxSide,
                         testing::Values(MaxSideCase{400, 300, 100, 100, 75}, MaxSideCase{300, 400, 100, 75, 100},
                                         MaxSideCase{333, 200, 100, 100, 60}, MaxSideCase{50, 50, 100, 100, 100},
                                         MaxSideCase{40, 30, 0, 40, 30}, MaxSideCase{40, 30, -5, 40, 30}));

TEST(UndoStore, RestoreIntoAKindThatRefusesBitmapsFailsAfterHandingBackTheName)
{
    // Restoring into a graphic of another kind fails after the name was
    // handed back, and the entry stays.
    class Refusing : public TGraphic {
    public:
        int Width() const override { return 1; }
        int Height() const override { return 1; }
        void Draw(QPainter&, const QRect&) const override { }
        std::unique_ptr<TGraphic> Clone() const override { return nullptr; }
        void LoadFromStream(QIODevice&) override { }
        const char* ClassName() const override { return "TRefusing"; }
    } refusing;
    TUndoStore list;
    list.Push(*TaggedPtr(1), QStringLiteral("UnNamed"), 0);
    QString name;
    // Refusing's Clone gives nullptr. Undo throws, yet the name is already set, and although
    // remove was true the entry stays.
    EXPECT_ANY_THROW(list.Undo(refusing, true, name));
    EXPECT_EQ(name, QStringLiteral("UnNamed"));
    EXPECT_EQ(list.Count(), 1);
}
