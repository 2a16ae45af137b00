// The platform the program starts on: natively on Wayland in a Wayland
// session, X11 elsewhere whenever an X display answers, and whatever the user
// named.
#include "app/StartPlatform.h"

#include <QDir>
#include <gtest/gtest.h>

// Each row feeds StartPlatform one combination of the requested platform, whether the session is
// Wayland and whether an X display answers, with the platform string it must return.
struct PlatformCase {
    const char* name;
    const char* requested; // QT_QPA_PLATFORM
    bool waylandSession;
    bool xReachable;
    const char* chosen; // "" leaves the choice as it is
};
// Googletest finds this overload by argument lookup and prints a failing parameter by its name
// instead of its raw bytes.
void PrintTo(const PlatformCase& c, std::ostream* out) { *out << c.name; }

class StartPlatformChoice : public testing::TestWithParam<PlatformCase> {};

TEST_P(StartPlatformChoice, WaylandNativelyInAWaylandSessionX11ElsewhereANamedPlatformKept)
{
    // Wrapping the expected text in QByteArray makes the comparison by content, where two const
    // char* would be compared as pointers.
    EXPECT_EQ(StartPlatform(GetParam().requested, GetParam().waylandSession, GetParam().xReachable),
              QByteArray(GetParam().chosen));
}

// Only an empty request is replaced: a Wayland session with X gives "wayland;xcb", one without X
// gives "wayland", an X11 session gives "xcb", while any named platform or no display at all
// yields "".
INSTANTIATE_TEST_SUITE_P(
    Cases, StartPlatformChoice,
    testing::Values(PlatformCase{"X11Session", "", false, true, "xcb"},
                    PlatformCase{"WaylandSessionWithXWayland", "", true, true, "wayland;xcb"},
                    PlatformCase{"WaylandSessionWithoutXWayland", "", true, false, "wayland"},
                    PlatformCase{"WaylandRequestedInAnX11Session", "wayland", false, true, ""},
                    PlatformCase{"XcbRequestedInAWaylandSession", "xcb", true, true, ""},
                    PlatformCase{"OffscreenRequested", "offscreen", true, true, ""},
                    PlatformCase{"NoDisplayAtAll", "", false, false, ""}),
    [](const testing::TestParamInfo<PlatformCase>& info) { return info.param.name; });

struct SessionCase {
    const char* name;
    const char* waylandDisplay;
    const char* sessionType;
    bool wayland;
};
void PrintTo(const SessionCase& c, std::ostream* out) { *out << c.name; }

class WaylandSessionTest : public testing::TestWithParam<SessionCase> {};

TEST_P(WaylandSessionTest, ByTheDisplayOrTheSessionType)
{
    // Either a non-empty display name or the session type "wayland" is enough; "x11", "tty" and an
    // empty type with no display all give false.
    EXPECT_EQ(IsWaylandSession(GetParam().waylandDisplay, GetParam().sessionType), GetParam().wayland);
}

INSTANTIATE_TEST_SUITE_P(Cases, WaylandSessionTest,
                         testing::Values(SessionCase{"DisplaySet", "wayland-0", "", true},
                                         SessionCase{"SessionTypeWayland", "", "wayland", true},
                                         SessionCase{"SessionTypeX11", "", "x11", false},
                                         SessionCase{"Neither", "", "", false},
                                         SessionCase{"TtySession", "", "tty", false}),
                         [](const testing::TestParamInfo<SessionCase>& info) { return info.param.name; });

TEST(XDisplayReachable, AnswersForTheTestDisplayAndNotForAMissingOne)
{
    // The reachable case needs a live server, so an empty DISPLAY stops the test here.
    const QByteArray display = qgetenv("DISPLAY");
    ASSERT_FALSE(display.isEmpty()) << "the window tests run on a private X server";
    EXPECT_TRUE(XDisplayReachable(display));
    // A display number with neither a socket nor a lock file has no server.
    int free = 400;
    // Counts up from 400 past each number whose socket or lock file exists, so the first free
    // number gives a display name such as ":400" that no server holds.
    while (QDir(QStringLiteral("/tmp/.X11-unix")).exists(QStringLiteral("X%1").arg(free)) ||
           QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(free)))
        ++free;
    EXPECT_FALSE(XDisplayReachable(":" + QByteArray::number(free)));
    EXPECT_FALSE(XDisplayReachable(QByteArray()));
}
