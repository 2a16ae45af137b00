// "Show/hide mark" and "Switch" between the two windows, on the real X
// server with a window manager.
#include "AppTestSupport.h"
#include "common/TestSupport.h"
#include "common/XInput.h"

#include "mark/MarkWindow.h"

#include <QDir>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// The program with the mark window's default-mark folders in a temporary folder.
class MarkProgramFixture {
protected:
    MarkProgramFixture()
    {
        const TMarkFolders folders{temp.filePath(QStringLiteral("program")), temp.filePath(QStringLiteral("data"))};
        QDir().mkpath(folders.program);
        auto recorder = std::make_unique<RecordingMessages>();
        messages = recorder.get();
        program = std::make_unique<TProgram>(std::move(recorder), folders);
    }
    TMainWindow& MainWindow() { return program->MainWindow(); }
    TMarkWindow& Mark() { return program->MarkWindow(); }
    // Shows the main window (it places itself) and waits until it is active.
    // The tests read its bounds afterwards without running events in
    // between, so the bounds they compare with are the ones the command saw.
    void ShowMain()
    {
        MainWindow().show();
        MainWindow().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&MainWindow()));
    }

    QTemporaryDir temp;
    RecordingMessages* messages = nullptr;
    std::unique_ptr<TProgram> program;
};

} // namespace

class ShowHideMark : public MarkProgramFixture, public testing::Test {};

TEST_F(ShowHideMark, FirstShowingIsCentredOverTheMainWindowThenToggles)
{
    ShowMain();
    MainWindow().ShowOrHideMarkItem->trigger();
    ASSERT_TRUE(Mark().isVisible());
    const QRect main = MainWindow().frameGeometry();
    EXPECT_EQ(Mark().pos(), QPoint(main.left() + (main.width() - 500) / 2, main.top() + (main.height() - 200) / 2));

    // Later showings leave the window where it was.
    Mark().move(main.topLeft() + QPoint(30, 40));
    MainWindow().ShowOrHideMarkItem->trigger();
    EXPECT_FALSE(Mark().isVisible());
    MainWindow().ShowOrHideMarkItem->trigger();
    EXPECT_TRUE(Mark().isVisible());
    EXPECT_EQ(Mark().pos(), main.topLeft() + QPoint(30, 40));
    EXPECT_TRUE(messages->errors.isEmpty());
}

// The windows that the window manager stacks, from the bottom up
// (_NET_CLIENT_LIST_STACKING of the root window).
[[nodiscard]] QList<WId> StackingOrder()
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    xprop.waitForFinished(10000);
    QList<WId> order;
    const QString text = QString::fromLatin1(xprop.readAllStandardOutput());
    for (const QString& id : text.section(u'#', 1).split(u',', Qt::SkipEmptyParts))
        order << id.trimmed().toULongLong(nullptr, 16);
    return order;
}

TEST_F(ShowHideMark, TheMarkStepsBelowAnOpenDialogAndAboveAgainAfterIt)
{
    ShowMain();
    MainWindow().ShowOrHideMarkItem->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Mark()));
    const auto above = [&] { return XProperty(Mark(), QStringLiteral("_NET_WM_STATE")).contains("_NET_WM_STATE_ABOVE"); };
    ASSERT_TRUE(WaitUntil(above));

    // A box over the main window, where the mark lies.
    QMessageBox box(QMessageBox::Information, QStringLiteral("Box"), QStringLiteral("Saving"), QMessageBox::Ok,
                    &MainWindow());
    box.setWindowModality(Qt::WindowModal); // a box that waits for an answer
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    EXPECT_TRUE(WaitUntil([&] { return !above(); })) << "the mark gives up its place above";
    EXPECT_TRUE(WaitUntil([&] {
        const QList<WId> order = StackingOrder();
        return order.contains(box.winId()) && order.indexOf(box.winId()) > order.indexOf(Mark().winId());
    })) << "the box lies above the mark";
    box.close();
    EXPECT_TRUE(WaitUntil(above)) << "and takes it again once the box is gone";
}

struct CornerCase {
    const char* name;
    QPoint offset; // of the mark's corner from the main window's corner
    bool fromRight; // offset.x counts from the main window's right edge
    bool fromBottom;
    bool moves;
};
void PrintTo(const CornerCase& c, std::ostream* os) { *os << c.name; }

class ShowHideMarkCorner : public MarkProgramFixture, public testing::TestWithParam<CornerCase> {};

TEST_P(ShowHideMarkCorner, MovesTheMarkNearTheMainWindowOnlyWhenItsCornerIsOutside)
{
    const CornerCase c = GetParam();
    ShowMain();
    MainWindow().ShowOrHideMarkItem->trigger(); // first showing, centred
    const QRect main = MainWindow().frameGeometry();
    const QPoint corner(c.fromRight ? main.left() + main.width() + c.offset.x() : main.left() + c.offset.x(),
                        c.fromBottom ? main.top() + main.height() + c.offset.y() : main.top() + c.offset.y());
    Mark().move(corner);
    // On hiding as well as on showing.
    for (const bool shown : {false, true}) {
        MainWindow().ShowOrHideMarkItem->trigger();
        EXPECT_EQ(Mark().isVisible(), shown);
        EXPECT_EQ(Mark().pos(), c.moves ? main.topLeft() + QPoint(50, 50) : corner) << c.name;
        Mark().move(corner);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ShowHideMarkCorner,
    testing::Values(CornerCase{"Inside", {10, 10}, false, false, false},
                    CornerCase{"OnTheTopLeftCorner", {0, 0}, false, false, false},
                    CornerCase{"LeftOfTheWindow", {-1, 10}, false, false, true},
                    CornerCase{"AboveTheWindow", {10, -1}, false, false, true},
                    CornerCase{"OnTheRightEdge", {0, 10}, true, false, true},
                    CornerCase{"JustInsideTheRightEdge", {-1, 10}, true, false, false},
                    CornerCase{"OnTheBottomEdge", {10, 0}, false, true, true},
                    CornerCase{"FarAway", {900, 700}, true, true, true}),
    [](const testing::TestParamInfo<CornerCase>& info) { return info.param.name; });

class SwitchBetweenWindows : public MarkProgramFixture, public testing::Test {};

TEST_F(SwitchBetweenWindows, DoesNothingWhileTheMarkIsHidden)
{
    ShowMain();
    MainWindow().SwitchItem->trigger();
    QTest::qWait(100);
    EXPECT_FALSE(Mark().isVisible());
    EXPECT_TRUE(MainWindow().isActiveWindow());
}

TEST_F(SwitchBetweenWindows, BackspacePassesTheFocusBackAndForth)
{
    ShowMain();
    MainWindow().ShowOrHideMarkItem->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Mark()));
    MainWindow().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&MainWindow()));

    XKeys(QStringLiteral("BackSpace"));
    EXPECT_TRUE(WaitUntil([&] { return Mark().isActiveWindow(); }));
    XKeys(QStringLiteral("BackSpace"));
    EXPECT_TRUE(WaitUntil([&] { return MainWindow().isActiveWindow(); }));
    XKeys(QStringLiteral("BackSpace"));
    EXPECT_TRUE(WaitUntil([&] { return Mark().isActiveWindow(); }));
    // Esc in the mark window hides it; the main window's Backspace then does nothing.
    XKeys(QStringLiteral("Escape"));
    EXPECT_TRUE(WaitUntil([&] { return !Mark().isVisible(); }));
    EXPECT_TRUE(messages->errors.isEmpty());
}
