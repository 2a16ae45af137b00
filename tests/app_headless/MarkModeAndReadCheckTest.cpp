// Where the mark is shown at start, and whether a screen read shows what the
// view drew: pure decisions, no window.
#include "app/MarkMode.h"
#include "app/ScreenGrab.h"
#include "common/TestSupport.h"

#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The three inputs of StartMarkMode and the mode it must give for them.
struct ModeCase {
    const char* name;
    bool floatingOffered;
    bool waylandSession;
    std::optional<TMarkMode> remembered;
    TMarkMode mode;
};
void PrintTo(const ModeCase& c, std::ostream* out) { *out << c.name; }

class StartMode : public testing::TestWithParam<ModeCase> {};

TEST_P(StartMode, RememberedWhereOfferedInsideTheViewOnWayland)
{
    const ModeCase& c = GetParam();
    EXPECT_EQ(StartMarkMode(c.floatingOffered, c.waylandSession, c.remembered), c.mode);
}

// A remembered choice wins wherever floating is offered; without one, the mark floats on X11 and
// sits in the view under XWayland; where floating is not offered, it is in the view whatever was
// remembered.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartMode,
    testing::Values(ModeCase{"X11FirstRun", true, false, std::nullopt, TMarkMode::Floating},
                    ModeCase{"X11Remembered", true, false, TMarkMode::InView, TMarkMode::InView},
                    ModeCase{"XWaylandFirstRun", true, true, std::nullopt, TMarkMode::InView},
                    ModeCase{"XWaylandFloatingChosen", true, true, TMarkMode::Floating, TMarkMode::Floating},
                    ModeCase{"NativeWaylandAlwaysInside", false, true, TMarkMode::Floating, TMarkMode::InView}),
    [](const testing::TestParamInfo<ModeCase>& info) { return info.param.name; });

// The platform name decides: xcb and minimal offer a floating mark, wayland and wayland-egl do
// not.
TEST(FloatingMark, NotOfferedOnWayland)
{
    EXPECT_TRUE(FloatingMarkOffered(u"xcb"));
    EXPECT_TRUE(FloatingMarkOffered(u"minimal"));
    EXPECT_FALSE(FloatingMarkOffered(u"wayland"));
    EXPECT_FALSE(FloatingMarkOffered(u"wayland-egl"));
}

// Each TMarkModeSetting is a new object over the same file, so a choice is seen only if it was
// written to the file.
TEST(MarkModeSetting, RemembersTheChoiceInItsFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("quillopix.conf"));
    EXPECT_EQ(TMarkModeSetting(file).Remembered(), std::nullopt) << "nothing before the first choice";
    TMarkModeSetting(file).Remember(TMarkMode::InView);
    EXPECT_EQ(TMarkModeSetting(file).Remembered(), TMarkMode::InView);
    // A later choice replaces the earlier one.
    TMarkModeSetting(file).Remember(TMarkMode::Floating);
    EXPECT_EQ(TMarkModeSetting(file).Remembered(), TMarkMode::Floating);
}

namespace {
// What a view drew: a photo-like picture.
[[nodiscard]] QImage Drawn() { return PhotoLikeImage(300, 200); }

// The picture is taken by value, so the caller's image is left as it was.
[[nodiscard]] QImage WithWindowOver(QImage picture, QRect window, QColor colour = Qt::magenta)
{
    QPainter painter(&picture);
    painter.fillRect(window, colour);
    return picture;
}
} // namespace

// read is what the screen gave, and leaveOut is an area the check must ignore, such as the mark's
// own window.
struct ReadCase {
    const char* name;
    QImage read;
    QRect leaveOut;
    bool showsTheView;
};
void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

class ScreenRead : public testing::TestWithParam<ReadCase> {};

TEST_P(ScreenRead, ShowsTheViewUnlessBlackOrAnotherPicture)
{
    EXPECT_EQ(ReadShowsTheView(GetParam().read, Drawn(), GetParam().leaveOut), GetParam().showsTheView);
}

// A 60 by 40 window covers 4 percent of the 300 by 200 picture and still passes; a 260 by 200 one
// covers about 87 percent and fails unless that area is left out.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenRead,
    testing::Values(ReadCase{"TheSame", Drawn(), QRect(), true},
                    ReadCase{"AllBlack", WithWindowOver(Drawn(), QRect(0, 0, 300, 200), Qt::black), QRect(), false},
                    ReadCase{"AnotherPicture", PhotoLikeImage(300, 200).mirrored(true, true), QRect(), false},
                    ReadCase{"ASmallWindowOver", WithWindowOver(Drawn(), QRect(50, 50, 60, 40)), QRect(), true},
                    ReadCase{"TheMarkLeftOut", WithWindowOver(Drawn(), QRect(0, 0, 260, 200)),
                             QRect(0, 0, 260, 200), true},
                    ReadCase{"AWindowOverMostOfIt", WithWindowOver(Drawn(), QRect(0, 0, 260, 200)), QRect(), false}),
    [](const testing::TestParamInfo<ReadCase>& info) { return info.param.name; });
