#include "Program.h"

#include "mark/MarkWindow.h"
#include "MainWindow.h"

TProgram::TProgram(std::unique_ptr<IMessageService> messages, TMarkFolders markFolders)
    : messages_(std::move(messages)), mainWindow_(std::make_unique<TMainWindow>(*messages_)),
      markWindow_(std::make_unique<TMarkWindow>(*messages_, std::move(markFolders)))
{
    markWindow_->SetMainWindow(mainWindow_.get());
    markWindow_->OnMainWindowKey = [mainWindow = mainWindow_.get()](int key, Qt::KeyboardModifiers modifiers) {
        mainWindow->KeyFromMarkWindow(key, modifiers);
    };
    mainWindow_->SetMarkWindow(markWindow_.get());
}

TProgram::~TProgram()
{
    // The mark window goes first: the main window refers to it.
    mainWindow_->SetMarkWindow(nullptr);
    markWindow_->OnMainWindowKey = nullptr;
    markWindow_.reset();
    mainWindow_.reset();
}
