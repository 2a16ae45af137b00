// The platform the program starts on: X11 whenever an X display answers, even
// when the environment asks for Wayland.
#include "app/StartPlatform.h"

#include <QDir>
#include <gtest/gtest.h>

struct PlatformCase {
    const char* name;
    const char* requested; // QT_QPA_PLATFORM
    bool xReachable;
    bool useX11;
};
void PrintTo(const PlatformCase& c, std::ostream* out) { *out << c.name; }

class StartPlatformChoice : public testing::TestWithParam<PlatformCase> {};

TEST_P(StartPlatformChoice, X11WheneverItAnswersUnlessAnotherPlatformWasNamed)
{
    EXPECT_EQ(ShouldUseX11(GetParam().requested, GetParam().xReachable), GetParam().useX11);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartPlatformChoice,
    testing::Values(PlatformCase{"NothingRequested", "", true, true},
                    PlatformCase{"WaylandRequested", "wayland", true, true},
                    PlatformCase{"WaylandEglRequested", "wayland-egl", true, true},
                    PlatformCase{"WaylandFirstInAList", "wayland;xcb", true, true},
                    PlatformCase{"XcbFirstInAList", "xcb;wayland", true, false},
                    PlatformCase{"XcbRequested", "xcb", true, false},
                    PlatformCase{"OffscreenRequested", "offscreen", true, false},
                    PlatformCase{"WaylandWithoutAnXDisplay", "wayland", false, false},
                    PlatformCase{"NothingWithoutAnXDisplay", "", false, false}),
    [](const testing::TestParamInfo<PlatformCase>& info) { return info.param.name; });

TEST(XDisplayReachable, AnswersForTheTestDisplayAndNotForAMissingOne)
{
    const QByteArray display = qgetenv("DISPLAY");
    ASSERT_FALSE(display.isEmpty()) << "the window tests run on a private X server";
    EXPECT_TRUE(XDisplayReachable(display));
    // A display number with neither a socket nor a lock file has no server.
    int free = 400;
    while (QDir(QStringLiteral("/tmp/.X11-unix")).exists(QStringLiteral("X%1").arg(free)) ||
           QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(free)))
        ++free;
    EXPECT_FALSE(XDisplayReachable(":" + QByteArray::number(free)));
    EXPECT_FALSE(XDisplayReachable(QByteArray()));
}
