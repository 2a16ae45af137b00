/*
 * Builds the program's two windows and wires them together. The message service is made first,
 * because both windows keep a reference to it; the main window comes next, then the mark window.
 * The mark window's callbacks pass its key presses, mark changes, closing and moves on to the main
 * window. The destructor clears those callbacks and the main window's link before it destroys the
 * mark window.
 */
#include "Program.h"

#include "mark/MarkWindow.h"
#include "MainWindow.h"
#include "StartPlatform.h"

#include <QGuiApplication>

TProgram::TProgram(std::unique_ptr<IMessageService> messages, TMarkFolders markFolders, const QString& settingsFile)
    : messages_(std::move(messages)), mainWindow_(std::make_unique<TMainWindow>(*messages_)),
      markWindow_(std::make_unique<TMarkWindow>(*messages_, std::move(markFolders)))
{
    markWindow_->SetMainWindow(mainWindow_.get());
    markWindow_->OnMainWindowKey = [mainWindow = mainWindow_.get()](int key, Qt::KeyboardModifiers modifiers) {
        mainWindow->KeyFromMarkWindow(key, modifiers);
    };
    mainWindow_->SetMarkWindow(markWindow_.get());
    markWindow_->OnMarkChanged = [mainWindow = mainWindow_.get()] { mainWindow->MarkChanged(); };
    markWindow_->OnMarkClosed = [mainWindow = mainWindow_.get()] {
        // Closing the mark window hides the view's mark layer only while the mark is shown inside
        // the view.
        if (mainWindow->MarkMode() == TMarkMode::InView)
            mainWindow->View->HideMarkLayer();
    };
    markWindow_->OnMarkMoved = [mainWindow = mainWindow_.get()] { mainWindow->FloatingMarkMoved(); };
    // Runs once after the wiring, so the main window takes up the mark the mark window starts
    // with. The publish settings and the mark mode are read from the settings file after that.
    mainWindow_->MarkChanged();
    mainWindow_->KeepPublishSettingsIn(settingsFile);
    // The platform name decides whether a floating mark is offered. A Wayland session is told from
    // the two environment variables.
    mainWindow_->StartMarkMode(TMarkModeSetting(settingsFile), FloatingMarkOffered(QGuiApplication::platformName()),
                               IsWaylandSession(qgetenv("WAYLAND_DISPLAY"), qgetenv("XDG_SESSION_TYPE")));
}

TProgram::~TProgram()
{
    // The mark window goes first: the main window refers to it.
    mainWindow_->SetMarkWindow(nullptr);
    // Each callback holds a bare pointer to the main window. Clearing them leaves nothing in the
    // mark window that can reach the main window while it is torn down.
    markWindow_->OnMainWindowKey = nullptr;
    markWindow_->OnMarkChanged = nullptr;
    markWindow_->OnMarkClosed = nullptr;
    markWindow_->OnMarkMoved = nullptr;
    markWindow_.reset();
    mainWindow_.reset();
}
