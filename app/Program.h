#pragma once
// The program's two windows and the services they share, created in start-up
// order: the main window first, then the hidden mark window.

#include "MarkMode.h"
#include "MessageBoxes.h"
#include "mark/DefaultMark.h"

#include <memory>

class TMainWindow;
class TMarkWindow;

inline constexpr const char* kApplicationTitle = "Tarvik quillopix+";

class TProgram {
public:
    // The mark window looks for its default mark in the given folders; the
    // choice of showing the mark inside the view and the publish settings
    // are kept in the settings file.
    explicit TProgram(std::unique_ptr<IMessageService> messages = std::make_unique<TMessageBoxes>(),
                      TMarkFolders markFolders = DefaultMarkFolders(),
                      const QString& settingsFile = UserSettingsFile());
    ~TProgram();
    [[nodiscard]] TMainWindow& MainWindow() { return *mainWindow_; }
    [[nodiscard]] TMarkWindow& MarkWindow() { return *markWindow_; }
    [[nodiscard]] IMessageService& Messages() { return *messages_; }

private:
    std::unique_ptr<IMessageService> messages_;
    std::unique_ptr<TMainWindow> mainWindow_;
    std::unique_ptr<TMarkWindow> markWindow_;
};
