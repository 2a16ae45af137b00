#pragma once
// The real program for window tests, with a message service that records
// every box instead of waiting for a user to close it.

#include "app/Program.h"
#include "app/MainWindow.h"
#include "common/RecordingMessages.h"
#include "mark/MarkWindow.h"
#include "view/Zoomer.h"

#include <QPoint>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class QWidget;
class TPublishDialog;

class ProgramFixtureBase {
protected:
    ProgramFixtureBase()
    {
        auto recorder = std::make_unique<RecordingMessages>();
        messages = recorder.get();
        // Each program starts with nothing remembered from earlier tests.
        program = std::make_unique<TProgram>(std::move(recorder), DefaultMarkFolders(), SettingsFile());
    }
    // Ends the program and starts a new one on the same settings file, as
    // the user's next run does.
    void Restart()
    {
        program.reset();
        auto recorder = std::make_unique<RecordingMessages>();
        messages = recorder.get();
        program = std::make_unique<TProgram>(std::move(recorder), DefaultMarkFolders(), SettingsFile());
    }
    // The settings file of this test's program.
    [[nodiscard]] QString SettingsFile() const { return settings.filePath(QStringLiteral("quillopix.conf")); }
    TMainWindow& MainWindow() { return program->MainWindow(); }
    TZoomer& View() { return *MainWindow().View; }
    TMarkWindow& Mark() { return program->MarkWindow(); }
    // The picture on show, as the applies leave it.
    [[nodiscard]] QImage Result() { return View().Picture().Bitmap().Image(); }
    // Shows the main window and waits until the window manager made it
    // active; the test fails when it never does.
    void ShowActive();
    // A real mouse click through the X server (xdotool), at a point of a widget.
    static void RealClick(QWidget* widget, QPoint at, int xButton);
    // An opaque red block of that size as the mark, neither keyed nor
    // blended: its pixels show exactly where it was laid.
    void UseRedBlockMark(QSize size);
    // The picture on show in the view, from no file.
    void ShowInView(const QImage& image);
    // Opens "Publish settings...", lets the callback fill the dialog in, and
    // accepts it (or cancels).
    void ChoosePublishSettings(const std::function<void(TPublishDialog*)>& fill, bool accept = true);
    // The title that the X server holds for the main window (_NET_WM_NAME).
    [[nodiscard]] QString XWindowTitle();

    QTemporaryDir settings;
    RecordingMessages* messages = nullptr;
    std::unique_ptr<TProgram> program;
};
