// A shortcut runs its command exactly when the menu's enabling rule says so
// at the moment of the key, not as the menu was when it last opened.
#include "AppPictures.h"
#include "AppTestSupport.h"
#include "common/TestSupport.h"

#include "mark/MarkWindow.h"

#include <QAction>
#include <QClipboard>
#include <QFileDialog>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <vector>

namespace {
// What happened since the menu last opened.
enum class Since {
    EmblemMenuThenADrop,     // opened on the start-up emblem, then a photo dropped
    HiddenMarkMenuThenShown, // opened with a photo while the mark was hidden, then M
    PhotoMenuThenClear,      // opened with a photo and an undo entry, then X
};

struct ShortcutCase {
    const char* name;
    Since since;
    QAction* TMainWindow::*item;
    QKeyCombination key;
    bool runs;
};
void PrintTo(const ShortcutCase& c, std::ostream* out) { *out << c.name; }
} // namespace

class ShortcutRules : public ProgramFixtureBase, public testing::TestWithParam<ShortcutCase> {
protected:
    void SetUp() override
    {
        ShowActive();
        photo = WritePictureFile(dir.filePath(QStringLiteral("photo.png")), SolidImage(64, 48, Qt::darkGreen));
    }
    void TearDown() override { QApplication::clipboard()->clear(); }

    void Reach(Since since)
    {
        switch (since) {
        case Since::EmblemMenuThenADrop:
            MainWindow().PrepareMenu();
            ASSERT_TRUE(DropFiles(MainWindow(), {photo}));
            break;
        case Since::HiddenMarkMenuThenShown:
            ASSERT_TRUE(DropFiles(MainWindow(), {photo}));
            MainWindow().PrepareMenu();
            QTest::keyClick(&MainWindow(), Qt::Key_M);
            ASSERT_TRUE(program->MarkWindow().isVisible());
            MainWindow().activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&MainWindow()));
            break;
        case Since::PhotoMenuThenClear:
            ASSERT_TRUE(DropFiles(MainWindow(), {photo}));
            MainWindow().ResizeImage();
            MainWindow().PrepareMenu();
            QTest::keyClick(&MainWindow(), Qt::Key_X);
            ASSERT_STREQ(MainWindow().View->Picture().Graphic()->ClassName(), "TGIFImage");
            break;
        }
    }

    QTemporaryDir dir;
    QString photo;
};

TEST_P(ShortcutRules, AShortcutRunsExactlyWhenItsRuleSaysSoNow)
{
    const ShortcutCase& c = GetParam();
    Reach(c.since);
    if (HasFailure())
        return;
    // "Save As..." opens its dialog when it runs: cancel it.
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    cancel.start(20);
    QSignalSpy triggered(MainWindow().*c.item, &QAction::triggered);
    QTest::keyClick(&MainWindow(), c.key.key(), c.key.keyboardModifiers());
    EXPECT_EQ(triggered.count(), c.runs ? 1 : 0);
    EXPECT_TRUE(messages->errors.isEmpty()) << messages->errors.join(u'\n').toStdString();
    if (c.since == Since::PhotoMenuThenClear) {
        EXPECT_STREQ(MainWindow().View->Picture().Graphic()->ClassName(), "TGIFImage")
            << "a key leaves the emblem in place";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShortcutRules,
    testing::Values(
        ShortcutCase{"ResizeAfterADrop", Since::EmblemMenuThenADrop, &TMainWindow::ResizeImageItem, Qt::Key_R, true},
        ShortcutCase{"CopyAfterADrop", Since::EmblemMenuThenADrop, &TMainWindow::CopyImageItem, Qt::CTRL | Qt::Key_C, true},
        ShortcutCase{"SaveAfterADrop", Since::EmblemMenuThenADrop, &TMainWindow::SaveItem, Qt::CTRL | Qt::Key_S, true},
        ShortcutCase{"SaveAsAfterADrop", Since::EmblemMenuThenADrop, &TMainWindow::SaveAsItem, Qt::Key_S, true},
        ShortcutCase{"ApplyAfterADropWithTheMarkHidden", Since::EmblemMenuThenADrop, &TMainWindow::ApplyMarkToImageItem, Qt::Key_A, false},
        ShortcutCase{"UndoAfterADropEmptiedTheStore", Since::EmblemMenuThenADrop, &TMainWindow::UndoItem, Qt::CTRL | Qt::Key_Z, false},
        ShortcutCase{"ApplyOnceTheMarkShows", Since::HiddenMarkMenuThenShown, &TMainWindow::ApplyMarkToImageItem, Qt::Key_A, true},
        ShortcutCase{"ResizeOnTheEmblem", Since::PhotoMenuThenClear, &TMainWindow::ResizeImageItem, Qt::Key_R, false},
        ShortcutCase{"CopyOnTheEmblem", Since::PhotoMenuThenClear, &TMainWindow::CopyImageItem, Qt::CTRL | Qt::Key_C, false},
        ShortcutCase{"SaveOnTheEmblem", Since::PhotoMenuThenClear, &TMainWindow::SaveItem, Qt::CTRL | Qt::Key_S, false},
        ShortcutCase{"SaveAsOnTheEmblem", Since::PhotoMenuThenClear, &TMainWindow::SaveAsItem, Qt::Key_S, false},
        ShortcutCase{"UndoAfterClearEmptiedTheStore", Since::PhotoMenuThenClear, &TMainWindow::UndoItem, Qt::CTRL | Qt::Key_Z, false},
        ShortcutCase{"ZoomOnTheEmblem", Since::PhotoMenuThenClear, &TMainWindow::ZoomInItem, Qt::Key_Down, true}),
    [](const testing::TestParamInfo<ShortcutCase>& info) { return info.param.name; });

namespace {
// A key pressed in the mark window after a key of the main window.
struct MarkKeyCase {
    const char* name;
    Qt::Key mainKey;                      // the last key the main window saw, after M
    std::vector<QKeyCombination> inMark;  // the keys then pressed in the mark window
    QAction* TMainWindow::*item;          // the command of the last of them
    bool runs;
};
void PrintTo(const MarkKeyCase& c, std::ostream* out) { *out << c.name; }
} // namespace

class KeysFromTheMarkWindow : public ProgramFixtureBase, public testing::TestWithParam<MarkKeyCase> {
protected:
    void SetUp() override
    {
        ShowActive();
        photo = WritePictureFile(dir.filePath(QStringLiteral("photo.png")), SolidImage(64, 48, Qt::darkGreen));
        ASSERT_TRUE(DropFiles(MainWindow(), {photo}));
    }

    QTemporaryDir dir;
    QString photo;
};

TEST_P(KeysFromTheMarkWindow, RunTheirCommandExactlyWhenItsRuleSaysSoNow)
{
    const MarkKeyCase& c = GetParam();
    TMarkWindow& mark = program->MarkWindow();
    // M shows the mark over the picture; the rules of that key saw it hidden.
    QTest::keyClick(&MainWindow(), Qt::Key_M);
    ASSERT_TRUE(mark.isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mark));
    // Over the picture, so that an apply has something to do.
    const TRect shown = MainWindow().View->ViewRect();
    const QPoint over = MainWindow().View->mapToGlobal(QPoint(shown.Left, shown.Top));
    mark.move(over);
    ASSERT_TRUE(WaitUntil([&] { return mark.pos() == over; }));
    if (c.mainKey != Qt::Key_M) {
        // The main window's keys act while it is the active window.
        MainWindow().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&MainWindow()));
        QTest::keyClick(&MainWindow(), c.mainKey);
        if (c.mainKey == Qt::Key_X) {
            ASSERT_STREQ(MainWindow().View->Picture().Graphic()->ClassName(), "TGIFImage") << "X cleared the picture";
        }
    }
    // The keys go to the mark window as the active window, as the user's do.
    mark.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mark));
    QSignalSpy triggered(MainWindow().*c.item, &QAction::triggered);
    for (const QKeyCombination key : c.inMark)
        QTest::keyClick(&mark, key.key(), key.keyboardModifiers());
    EXPECT_EQ(triggered.count(), c.runs ? 1 : 0);
    EXPECT_TRUE(messages->errors.isEmpty()) << messages->errors.join(u'\n').toStdString();
    if (c.item == &TMainWindow::UndoItem) {
        EXPECT_EQ(MainWindow().UndoStore.Count(), 0) << "the full-size apply was taken back";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeysFromTheMarkWindow,
    testing::Values(
        MarkKeyCase{"ApplyAfterM", Qt::Key_M, {Qt::Key_A}, &TMainWindow::ApplyMarkToImageItem, true},
        MarkKeyCase{"ApplyAtFullSizeAfterM", Qt::Key_M, {Qt::SHIFT | Qt::Key_A}, &TMainWindow::ApplyMarkAtFullSizeItem,
                    true},
        MarkKeyCase{"UndoOfAFullSizeApplyAfterBackspaceOnAnEmptyStore", Qt::Key_Backspace,
                    {Qt::SHIFT | Qt::Key_A, Qt::CTRL | Qt::Key_Z}, &TMainWindow::UndoItem, true},
        MarkKeyCase{"ApplyAfterTheImagesWereCleared", Qt::Key_X, {Qt::Key_A}, &TMainWindow::ApplyMarkToImageItem,
                    false}),
    [](const testing::TestParamInfo<MarkKeyCase>& info) { return info.param.name; });
