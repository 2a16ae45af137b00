#pragma once
#include "gui/MessageService.h"

class QWidget;

// Message boxes titled with the application title, modal to the active window.
class TMessageBoxes : public IMessageService {
public:
    void ShowMessage(const QString& text) override;
    void ShowError(const QString& text) override;
    // A box over the active window that stays until the user closes it,
    // while the program goes on.
    void ShowNotice(const QString& text) override;
};

// Asks whether an existing file may be replaced; true only for "Yes".
[[nodiscard]] bool AskToReplace(QWidget* parent, const QString& fileName);
