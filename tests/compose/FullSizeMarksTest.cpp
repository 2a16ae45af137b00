// What "Save" knows of the picture on show: the loaded file's picture with
// only full-size applies on it, and which marks in their order, as long as
// neither the pixels nor the file have changed otherwise.
#include "common/TestSupport.h"
#include "compose/FullSizeMarks.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {
[[nodiscard]] TLaidMark MarkAt(int left)
{
    QImage source(10, 10, QImage::Format_RGB32);
    source.fill(qRgb(200, 0, 0));
    return {{source, {}, 255}, {left, 5, left + 10, 15}, {left, 5, left + 10, 15}};
}

// A picture as an apply gives it: a new one, drawn from the one before.
[[nodiscard]] QImage MarkedFrom(const QImage& picture, int left)
{
    return ComposedPicture(picture, MarkAt(left).mark, MarkAt(left).target);
}

// The window's part: what is on show, and what it told the record.
struct Shown {
    QString file;
    QImage picture;
    TFullSizeMarks record;

    void Load(const QString& name)
    {
        file = name;
        picture = QImage(FileBytes(name).isEmpty() ? QString() : name);
        record.Loaded(name, picture);
    }
    void ApplyAt(int left)
    {
        const qint64 before = picture.cacheKey();
        picture = MarkedFrom(picture, left);
        record.Applied(before, MarkAt(left), picture);
    }
};

struct AfterCase {
    const char* what;
    std::function<void(Shown&)> then; // after two applies at 5 and 30
    int marks;                        // how many the record still stands for; -1: none
};
void PrintTo(const AfterCase& c, std::ostream* out) { *out << c.what; }

class FullSizeMarksAfter : public testing::TestWithParam<AfterCase> {};
} // namespace

TEST_P(FullSizeMarksAfter, StandForThePictureOnlyWhileNothingElseChangedIt)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(PhotoLikeImage(80, 60).save(name));
    Shown shown;
    shown.Load(name);
    shown.ApplyAt(5);
    shown.ApplyAt(30);
    GetParam().then(shown);

    const auto marks = shown.record.OnlyMarksOn(shown.picture, shown.file);
    if (GetParam().marks < 0) {
        EXPECT_FALSE(marks.has_value());
        return;
    }
    ASSERT_TRUE(marks.has_value());
    ASSERT_EQ(static_cast<int>(marks->size()), GetParam().marks);
    for (std::size_t i = 0; i < marks->size(); ++i)
        EXPECT_EQ((*marks)[i].target.Left, i == 0 ? 5 : i == 1 ? 30 : 55) << "in the order applied";
}

INSTANTIATE_TEST_SUITE_P(
    Steps, FullSizeMarksAfter,
    testing::Values(
        AfterCase{"nothing more", [](Shown&) {}, 2},
        AfterCase{"a third apply", [](Shown& s) { s.ApplyAt(55); }, 3},
        AfterCase{"pixels changed in place", [](Shown& s) { s.picture.setPixel(0, 0, qRgb(1, 2, 3)); }, -1},
        AfterCase{"another picture of the same pixels (a resize, a turn, a paste)",
                  [](Shown& s) { s.picture = s.picture.copy(); }, -1},
        AfterCase{"an undo of the last apply",
                  [](Shown& s) { s.picture = MarkedFrom(QImage(s.file), 5); }, -1},
        AfterCase{"an apply to another picture, then one to this",
                  [](Shown& s) {
                      const QImage other = s.picture.copy();
                      s.record.Applied(other.cacheKey(), MarkAt(55), MarkedFrom(other, 55));
                      s.ApplyAt(55);
                  },
                  -1},
        AfterCase{"the file written over since it was loaded",
                  [](Shown& s) {
                      QFile file(s.file);
                      ASSERT_TRUE(file.open(QIODevice::Append));
                      file.write("more");
                  },
                  -1},
        AfterCase{"another file's name", [](Shown& s) { s.file += QStringLiteral(".other"); }, -1},
        AfterCase{"another file loaded", [](Shown& s) { s.Load(s.file); }, -1}),
    [](const testing::TestParamInfo<AfterCase>& info) { return "Case" + std::to_string(info.index); });
